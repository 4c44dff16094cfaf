// Speed and memory of opening and saving RAD files, through the main
// window's own OpenRadFile and WriteRadFile.
//
//   varrow_bench generate COUNT FILE     writes a RAD file of COUNT entries
//   varrow_bench measure [-r N] FILE...  N fresh runs per file; prints medians
//   varrow_bench run FILE                one run (what measure starts)
//
// Every run is a process of its own, so the peak memory of an open is not
// hidden by what an earlier one left behind.

#include "core/exceptions.h"
#include "core/safesave.h"
#include "core/stringlist.h"
#include "editor/main.h"
#include "widgets/guard.h"
#include "widgets/stringgrid.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "varrow_bench: %s\n", message.c_str());
    std::exit(1);
}

// Deterministic, so every run and every machine gets the same files.
struct SplitMix
{
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    template <size_t N>
    const char *pick(const char *const (&choices)[N]) { return choices[below(int(N))]; }
};

// Every line is a complete entry with integer colours, so whichever line
// sorts first, the open succeeds.
void generate(long count, const char *path)
{
    static const char *const prefixes[] = {
        "WALL", "wall", "Wall", "FLOOR", "floor", "Floor", "CEIL", "ceil", "SKY", "sky", "DOOR", "door",
        "METAL", "metal", "BRICK", "brick", "STONE", "Stone", "TECH", "tech", "LAVA", "lava", "WATER", "water",
        "GRASS", "grass", "PANEL", "panel", "COMP", "comp", "SUPPORT", "support"};
    static const char *const joins[] = {"_", "", "-", "_"};
    static const char *const words[] = {
        "brick", "Stone", "TILE", "wood", "Rock", "MARBLE", "grey", "Blue", "RED", "rust",
        "Light", "dark", "pipe", "VENT", "crate", "Slime"};
    static const char *const afterTexture[] = {"\t\t", "\t\t  ", ",", "   ", "\t", " , ", "\t,\t", " "};
    static const char *const between[] = {" ", ",", "  ", "\t", ", ", " \t "};

    SplitMix random{uint64_t(count)};
    std::string text;
    text.reserve(size_t(count) * 40);
    char number[32];
    for (long i = 0; i < count; ++i) {
        text += random.pick(prefixes);
        text += random.pick(joins);
        text += random.pick(words);
        std::snprintf(number, sizeof number, "%d", random.below(1000));
        text += number;
        text += random.pick(afterTexture);
        for (int c = 0; c < 3; ++c) {
            std::snprintf(number, sizeof number, "%d", random.below(256));
            text += number;
            text += random.pick(between);
        }
        // Entries changed through the side panel carry an intensity padded to nine characters.
        const int intensity = random.below(10000);
        std::snprintf(number, sizeof number, random.below(4) == 0 ? "%-9d" : "%d", intensity);
        text += number;
        text += random.below(64) == 0 ? "\n" : "\r\n";
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
        fail(std::string("cannot write ") + path);
}

// VmRSS and VmHWM in kB.
long statusField(const char *name)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, name, n) == 0 && line[n] == ':')
            value = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(status);
    return value;
}

// Makes VmHWM start again from the present resident size, so the peak seen
// afterwards is the open's and not the start-up's.
bool resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

Clock::time_point firstWriteStart;
Clock::time_point lastWriteEnd;
bool writing = false;

ssize_t timedWrite(int fd, const void *data, size_t size)
{
    if (!writing) {
        writing = true;
        firstWriteStart = Clock::now();
    }
    const ssize_t written = ::write(fd, data, size);
    lastWriteEnd = Clock::now();
    return written;
}

// Qt's warnings of the headless platform are no figures.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

int runOnce(int argc, char **argv, const QString &path)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "");
    QStandardPaths::setTestModeEnabled(true);
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    application::setTitle(QStringLiteral("CV Varrow"));

    // The program's folder, and so its settings file, is a folder of our own.
    QTemporaryDir programFolder;
    if (!programFolder.isValid())
        fail("no temporary folder");
    setProgramDirForTesting(programFolder.path() + u'/');
    auto *window = new TformMain();
    formMain = window;
    window->resize(1024, 768);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        fail("the main window was not shown");
    settle();
    StringGrid *grid = window->findChild<StringGrid *>(QStringLiteral("gridMain"));

    std::map<std::string, double> figures;
    const bool peakReset = resetPeak();
    figures["peak_reset"] = peakReset ? 1 : 0;
    figures["base_kb"] = double(statusField("VmRSS"));

    const auto openStart = Clock::now();
    try {
        window->OpenRadFile(path);
    } catch (const Exception &e) {
        fail("open failed: " + e.message().toStdString());
    }
    const auto openEnd = Clock::now();
    figures["open_s"] = seconds(openStart, openEnd);
    figures["peak_kb"] = double(statusField("VmHWM"));
    figures["entries"] = grid->RowCount() - 1;
    figures["bytes"] = double(QFile(path).size());

    // The view lays itself out and paints after the model was reset.
    settle();
    grid->viewport()->repaint();
    figures["shown_s"] = seconds(openEnd, Clock::now());
    figures["peak_shown_kb"] = double(statusField("VmHWM"));

    // Moving the selection to the last entry, as End does, and painting it
    // there; then back to the first.
    {
        const auto start = Clock::now();
        QTest::keyClick(grid, Qt::Key_End);
        grid->viewport()->repaint();
        const auto middle = Clock::now();
        QTest::keyClick(grid, Qt::Key_Home);
        grid->viewport()->repaint();
        figures["select_last_s"] = seconds(start, middle);
        figures["select_first_s"] = seconds(middle, Clock::now());
        if (grid->Row() != 1)
            fail("Home did not reach the first entry");
    }

    // Saving: the text made from the table, its writing, then the flush to
    // disk (fsync, close, rename, folder sync).
    const QString saved = programFolder.path() + QStringLiteral("/saved.rad");
    safesave::setWriteFunctionForTesting(timedWrite);
    const auto saveStart = Clock::now();
    try {
        window->WriteRadFile(saved);
    } catch (const Exception &e) {
        fail("save failed: " + e.message().toStdString());
    }
    const auto saveEnd = Clock::now();
    safesave::setWriteFunctionForTesting(nullptr);
    figures["save_s"] = seconds(saveStart, saveEnd);
    figures["save_unflushed_s"] = seconds(saveStart, lastWriteEnd);
    figures["save_text_s"] = seconds(saveStart, firstWriteStart);
    figures["save_write_s"] = seconds(firstWriteStart, lastWriteEnd);
    figures["flush_s"] = seconds(lastWriteEnd, saveEnd);
    figures["saved_bytes"] = double(QFile(saved).size());

    // The same bytes with one plain write(2) to a new file, unflushed: what
    // writing alone costs on this machine.
    {
        QFile file(saved);
        if (!file.open(QIODevice::ReadOnly))
            fail("cannot read the saved file");
        const QByteArray bytes = file.readAll();
        const QByteArray plain = QFile::encodeName(programFolder.path() + QStringLiteral("/plain.rad"));
        const auto start = Clock::now();
        const int fd = ::open(plain.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            fail("plain write failed");
        ::close(fd);
        figures["plain_write_s"] = seconds(start, Clock::now());
    }

    // Where the time of an open goes, step by step, on a second open.
    {
        StringList lines;
        const auto t0 = Clock::now();
        lines.loadFromFile(path);
        const auto t1 = Clock::now();
        lines.sort();
        const auto t2 = Clock::now();
        window->ParseRadList(lines);
        const auto t3 = Clock::now();
        figures["load_s"] = seconds(t0, t1);
        figures["sort_s"] = seconds(t1, t2);
        figures["parse_s"] = seconds(t2, t3);
    }

    for (const auto &[key, value] : figures)
        std::printf("%s=%.6g\n", key.c_str(), value);
    std::fflush(stdout);
    window->close();
    delete window;
    formMain = nullptr;
    return 0;
}

std::map<std::string, double> runChild(const char *self, const char *path)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        fail("pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(self, self, "run", path, static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(std::string("run failed for ") + path);

    std::map<std::string, double> figures;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        if (const size_t eq = line.find('='); eq != std::string::npos)
            figures[line.substr(0, eq)] = std::strtod(line.c_str() + eq + 1, nullptr);
        start = end + 1;
    }
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int measure(const char *self, int repeat, const std::vector<const char *> &paths)
{
    for (const char *path : paths) {
        std::map<std::string, std::vector<double>> runs;
        for (int r = 0; r < repeat; ++r)
            for (const auto &[key, value] : runChild(self, path))
                runs[key].push_back(value);
        std::printf("file=%s runs=%d", path, repeat);
        for (const auto &[key, values] : runs)
            std::printf(" %s=%.6g", key.c_str(), median(values));
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

[[noreturn]] void usage()
{
    fail("usage: varrow_bench generate COUNT FILE | measure [-r N] FILE... | run FILE");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    const std::string command = argv[1];
    if (command == "generate" && argc == 4) {
        generate(std::atol(argv[2]), argv[3]);
        return 0;
    }
    if (command == "run" && argc == 3)
        return runOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (command == "measure") {
        int repeat = 3;
        int i = 2;
        if (i + 1 < argc && std::strcmp(argv[i], "-r") == 0) {
            repeat = std::max(1, std::atoi(argv[i + 1]));
            i += 2;
        }
        if (i >= argc)
            usage();
        std::vector<const char *> paths(argv + i, argv + argc);
        return measure("/proc/self/exe", repeat, paths);
    }
    usage();
}
