// Runs one command under an address-space limit, in a process of its own so
// that running out of memory cannot take the test with it. LIMIT is a number
// of bytes, or "+N": N bytes more than the program uses when the limit is set.
//   load_child open|import PROGRAM_DIR PREVIOUS_RAD FILE LIMIT
// Opens PREVIOUS_RAD, sets the limit, then opens or imports FILE. Prints what
// became of the command ("loaded N" or the exception box's text after
// "box "), then "intact" or "changed" for the previous table when the
// command failed. A table that loaded is then saved under the same limit
// ("saved" or the box's text); one that did not is saved once the limit is
// lifted ("saved" when Save wrote the table back).
//   load_child save PROGRAM_DIR RAD_FILE - LIMIT
// Opens the file, sets the limit, then saves: prints "saved", or the box's
// text after "box ".
// The command is followed by "needed BYTES": the most memory the process held
// at any time beyond what it held when the limit was set. Under the limit the
// window is then painted and closed with File > Exit: "closed" once it is gone.

#include "modal.h"

#include "editor/main.h"
#include "widgets/guard.h"
#include "widgets/paintthread.h"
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

// A size from /proc/self/status ("VmSize:", "VmRSS:", ...), in bytes.
rlim_t statusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;) {
        if (word == field) {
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

// Paints the whole window, as when it shows on screen.
void paint(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        say(QStringLiteral("not shown"));
    window->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    startPaintThread();
    application::setTitle(QStringLiteral("CV Varrow"));
    const QByteArray command = argv[1];
    const bool load = command == "open" || command == "import";
    setProgramDirForTesting(QFile::decodeName(argv[2]));
    const QString previous = QFile::decodeName(argv[3]);
    const QString path = QFile::decodeName(argv[4]);

    // The program too opens its file before the window first paints.
    auto *window = new TformMain();
    formMain = window;
    window->resize(640, 480);
    window->show();
    window->OpenRadFile(previous);
    StringGrid *grid = window->findChild<StringGrid *>(QStringLiteral("gridMain"));
    QAction *saveAction = window->findChild<QAction *>(QStringLiteral("itemFileSave"));
    QAction *exitAction = window->findChild<QAction *>(QStringLiteral("itemFileExit"));
    const QList<QByteArray> before = load ? tableCells(grid) : QList<QByteArray>();
    const QString caption = window->windowTitle();

    const bool more = argv[5][0] == '+';
    const rlim_t limit = std::strtoull(argv[5] + more, nullptr, 10) + (more ? statusBytes("VmSize:") : 0);
    const struct rlimit rl = {limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0)
        return 3;
    // From here VmHWM is the most the process holds at any time.
    std::ofstream("/proc/self/clear_refs") << "5";
    const rlim_t resident = statusBytes("VmRSS:");
    const auto needed = [&] { say(QStringLiteral("needed ") + QString::number(statusBytes("VmHWM:") - resident)); };

    modal::BoxCatcher boxes;
    const auto save = [&] {
        const qsizetype seen = boxes.boxes.size();
        guard([&] { saveAction->trigger(); });
        return boxes.boxes.size() == seen ? QStringLiteral("saved") : QStringLiteral("box ") + boxes.boxes.last().text;
    };
    bool failed = false;
    if (load) {
        guard([&] {
            if (command == "import")
                window->importDump(path);
            else
                window->OpenRadFile(path);
        });
        failed = !boxes.boxes.isEmpty();
        if (failed) {
            say(QStringLiteral("box ") + boxes.boxes.first().text);
            const bool intact = tableCells(grid) == before && window->windowTitle() == caption
                                && window->state().currentFile == previous;
            say(intact ? QStringLiteral("intact") : QStringLiteral("changed"));
            needed();
        } else {
            say(QStringLiteral("loaded ") + QString::number(grid->RowCount() - 1));
            needed();
            paint(window);
            say(save());
        }
    } else {
        say(save());
        needed();
    }
    paint(window);
    if (failed) {
        // Save must write back the table the window now shows, whichever it is.
        const struct rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &none);
        if (window->state().currentFile == previous && save() == u"saved")
            say(QStringLiteral("saved"));
    }
    exitAction->trigger();
    if (!window->isVisible())
        say(QStringLiteral("closed"));
    delete window;
    return 0;
}
