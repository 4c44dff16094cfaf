// Opens or imports one file under an address-space limit, in a process of
// its own so that running out of memory cannot take the test with it.
//   load_child open|import PROGRAM_DIR PREVIOUS_RAD FILE LIMIT_BYTES
// Prints what became of the command ("loaded N" or the exception box's
// text after "box "), then "intact" or "changed" for the previous table
// when the command failed, then "saved" once Save wrote the table back.
//   load_child save PROGRAM_DIR RAD_FILE - EXTRA_BYTES
// Opens the file, then saves it with only that much more address space
// than the program then uses: prints "saved", or the box's text after "box ".

#include "modal.h"

#include "editor/main.h"
#include "widgets/guard.h"
#include "widgets/stringgrid.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

QList<QByteArray> tableCells(const StringGrid *grid)
{
    QList<QByteArray> cells;
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            cells << grid->Cells(c, r).toByteArray();
    return cells;
}

rlim_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;) {
        if (word == "VmSize:") {
            rlim_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

void say(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    application::setTitle(QStringLiteral("CV Varrow"));
    const bool import = qstrcmp(argv[1], "import") == 0;
    setProgramDirForTesting(QFile::decodeName(argv[2]));
    const QString previous = QFile::decodeName(argv[3]);
    const QString path = QFile::decodeName(argv[4]);

    auto *window = new TformMain();
    formMain = window;
    window->resize(640, 480);
    window->show();
    window->OpenRadFile(previous);
    StringGrid *grid = window->findChild<StringGrid *>(QStringLiteral("gridMain"));
    QAction *saveAction = window->findChild<QAction *>(QStringLiteral("itemFileSave"));
    const QList<QByteArray> before = tableCells(grid);
    const QString caption = window->windowTitle();

    const bool save = qstrcmp(argv[1], "save") == 0;
    const rlim_t limit = std::strtoull(argv[5], nullptr, 10) + (save ? addressSpaceInUse() : 0);
    const struct rlimit rl = {limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0)
        return 3;
    if (save) {
        modal::BoxCatcher boxes;
        guard([&] { saveAction->trigger(); });
        say(boxes.boxes.isEmpty() ? QStringLiteral("saved") : QStringLiteral("box ") + boxes.boxes.first().text);
        std::_Exit(0);
    }
    {
        modal::BoxCatcher boxes;
        guard([&] {
            if (import)
                window->importDump(path);
            else
                window->OpenRadFile(path);
        });
        if (!boxes.boxes.isEmpty()) {
            say(QStringLiteral("box ") + boxes.boxes.first().text);
            const bool intact = tableCells(grid) == before && window->windowTitle() == caption
                                && window->state().currentFile == previous;
            say(intact ? QStringLiteral("intact") : QStringLiteral("changed"));
        } else {
            say(QStringLiteral("loaded ") + QString::number(grid->RowCount() - 1));
        }
    }
    // Save must write back the table the window now shows, whichever it is.
    const struct rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &none);
    if (window->state().currentFile == previous) {
        modal::BoxCatcher boxes;
        guard([&] { saveAction->trigger(); });
        if (boxes.boxes.isEmpty())
            say(QStringLiteral("saved"));
    }
    window->close();
    delete window;
    formMain = nullptr;
    return 0;
}
