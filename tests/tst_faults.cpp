// Files the program did not write and disks that fail under it: none may
// crash it, hang it or cost a file on disk.

#include "mainwindow.h"
#include "files.h"
#include "modal.h"
#include "nobody.h"
#include "tmpfs.h"

#include "core/inifile.h"
#include "core/radfile.h"
#include "core/safesave.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "widgets/maskedit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <cerrno>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace {

// A failed QCOMPARE returns from this helper only; the test is marked as failed but the caller
// goes on.
void chmodPath(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Behaves like a write on a full disk: it reports failure through -1 and errno, as the system call
// does, and takes no bytes.
ssize_t noSpaceLeft(int, const void *, size_t)
{
    errno = ENOSPC;
    return -1;
}

QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray bytes;
    bytes.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += line;
    return bytes;
}

// Bytes 1 to 255 at random, a NUL, then bytes of any value.
QByteArray binaryBytes()
{
    // The fixed seed gives the same megabyte on every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(1 + random.bounded(255));
    // bounded(255) yields 0 to 254 and the 1 added above keeps NUL out, so this byte at index
    // 524288 is the only one.
    bytes[bytes.size() / 2] = '\0';
    return bytes;
}

// What loading the file at path gives by the load rule, the sort, the suffix
// a dump's names get and the side panel's conversion of the first entry: the
// exception box's text, or nothing. Open refuses text after a NUL byte.
QString loadOutcome(const QString &path, const QByteArray &bytes, const QByteArray &suffix)
{
    StringList lines = StringList::fromBytes(bytes);
    if (suffix.isEmpty() && lines.textAfterNul())
        return QStringLiteral("Cannot open file %1: it has text after a NUL byte, which saving would lose.").arg(path);
    lines.sort();
    if (lines.count() == 0)
        return {};
    RadFields fields;
    const QByteArray first = lines.at(0).toByteArray() + suffix;
    fields.cut(first);
    for (int c = 1; c < 4; ++c) {
        int32_t value = 0;
        if (!tryStrToInt(fields.cells()[size_t(c)], value))
            return u'\'' + displayText(fields.cells()[size_t(c)]) + QStringLiteral("' is not a valid integer value.");
    }
    return {};
}

} // namespace

enum class Hostile { HugeTexture, HugeWord, Binary, InvalidUtf8, MillionEmptyLines, MillionEntries };
enum class ReadOnly { Permissions, FileSystem };
enum class Unwritable { ReadOnlyFolder, FullFileSystem, ReadOnlyFileSystem };
enum class Outcome { Saved, OutOfMemory, Either };

class TestFaults : public QObject
{
    Q_OBJECT
    MainWindowFixture f;
    std::unique_ptr<QTemporaryDir> m_files;

private slots:
    void initTestCase() { initTestApplication(); }
    void init();
    void cleanup();

    void save_fullFileSystem_keepsOldFile();
    void save_folderTurnsReadOnly_keepsOldFile_data();
    void save_folderTurnsReadOnly_keepsOldFile();
    void save_readOnlyFolder_writesWritableFile();
    void close_settingsNotWritable_showsErrorAndCloses_data();
    void close_settingsNotWritable_showsErrorAndCloses();
    void close_settingsInReadOnlyFolder_written();
    void open_hostileFile_data();
    void open_hostileFile();
    void load_addressSpaceLimit_openOrClearMessage_data();
    void load_addressSpaceLimit_openOrClearMessage();
    void load_addressSpaceLimit_someRowGivesMessage();
    void save_addressSpaceLimit_savedOrClearMessage_data();
    void save_addressSpaceLimit_savedOrClearMessage();
    void save_addressSpaceLimit_someRowGivesMessage();

private:
    // Rows of an address-space sweep that ran, and those of them that ran
    // out of memory and said so.
    struct Sweep {
        int rows = 0;
        int outOfMemory = 0;
    };
    Sweep m_loadSweep;
    Sweep m_saveSweep;
    // What a failed load must leave untouched: table, caption, current file and row, and side
    // panel. The defaulted comparison covers all members, so a field added here is compared at
    // once.
    struct State {
        QList<QByteArray> cells;
        QString caption, file, rowField, totalField, label;
        QByteArray intensity;
        int32_t row;
        bool operator==(const State &) const = default;
    };
    State state() const;
    QString file(const QString &name) const { return m_files->filePath(name); }
};

void TestFaults::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    // The user nobody must reach the files of a test that takes it on.
    chmodPath(m_files->path(), 0755);
}

void TestFaults::cleanup()
{
    // Undone first, so nothing written during the rest of the teardown meets the injected failure.
    safesave::setWriteFunctionForTesting(nullptr);
    modal::closeAll();
    f.close();
    m_files.reset();
}

TestFaults::State TestFaults::state() const
{
    State s;
    for (int r = 0; r < f.grid()->RowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            s.cells << f.cell(c, r);
    s.caption = f.window->windowTitle();
    s.file = f.state().currentFile;
    s.rowField = f.rowField();
    s.totalField = f.totalField();
    s.label = f.lblRGB()->text();
    s.intensity = f.edIntensity()->Text();
    s.row = f.state().curRow;
    return s;
}

void TestFaults::save_fullFileSystem_keepsOldFile()
{
    f.open();
    const QString folder = file(QStringLiteral("disk"));
    QVERIFY(QDir().mkdir(folder));
    TmpfsMount disk(folder, "size=64k");
    if (!disk.mounted()) {
        qInfo("cannot mount a file system here: the full disk is an injected write failure");
        safesave::setWriteFunctionForTesting(noSpaceLeft);
    }
    const QString path = folder + QStringLiteral("/lights.rad");
    const QByteArray old = "old\t\t1 2 3 4\r\n";
    writeBytes(path, old);
    f.window->OpenRadFile(path);
    // Far more than the 64 KiB file system holds.
    QList<QList<QByteArray>> rows;
    for (int i = 0; i < 4000; ++i)
        rows.append({"texture_" + QByteArray::number(i), "1", "2", "3", "300      "});
    f.fill(rows);
    const QStringList before = entries(folder);

    modal::BoxRecord box;
    modal::acceptBox(&box);
    f.action(u"itemFileSave"_s)->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("CV Varrow"));
    QCOMPARE(box.text, QStringLiteral("Stream write error."));
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entries(folder), before);
    QCOMPARE(f.state().currentFile, path);
    QCOMPARE(f.cell(0, 4000), QByteArray("texture_3999"));
}

void TestFaults::save_folderTurnsReadOnly_keepsOldFile_data()
{
    QTest::addColumn<ReadOnly>("how");
    QTest::newRow("folder and file permissions") << ReadOnly::Permissions;
    QTest::newRow("read-only file system") << ReadOnly::FileSystem;
}

void TestFaults::save_folderTurnsReadOnly_keepsOldFile()
{
    QFETCH(ReadOnly, how);
    f.open();
    const QString folder = file(QStringLiteral("maps"));
    QVERIFY(QDir().mkdir(folder));
    std::optional<TmpfsMount> mount;
    if (how == ReadOnly::FileSystem) {
        mount.emplace(folder, "size=1m");
        if (!mount->mounted())
            QSKIP("cannot mount a file system here");
    }
    const QString path = folder + QStringLiteral("/lights.rad");
    const QByteArray old = "old\t\t1 2 3 4\r\n";
    writeBytes(path, old);
    f.window->OpenRadFile(path);
    f.fill({{"new", "9", "9", "9", "9"}});

    if (how == ReadOnly::Permissions) {
        AsNobody::own(folder);
        AsNobody::own(path);
        chmodPath(path, 0444);
        chmodPath(folder, 0555);
    } else {
        QVERIFY(mount->makeReadOnly());
    }
    const QStringList before = entries(folder);
    modal::BoxRecord box;
    modal::acceptBox(&box);
    {
        std::optional<AsNobody> nobody;
        if (how == ReadOnly::Permissions)
            nobody.emplace();
        f.action(u"itemFileSave"_s)->trigger();
    }
    QVERIFY(box.seen);
    QCOMPARE(box.text, "Cannot create file " + path + u'.');
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entries(folder), before);
    if (how == ReadOnly::Permissions)
        chmodPath(folder, 0755);
}

// A writable file in a folder the user cannot write is saved.
void TestFaults::save_readOnlyFolder_writesWritableFile()
{
    f.open();
    const QString folder = file(QStringLiteral("maps"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/lights.rad");
    writeBytes(path, "old\t\t1 2 3 4\r\n");
    f.window->OpenRadFile(path);
    f.fill({{"new", "9", "9", "9", "9"}});
    AsNobody::own(folder);
    AsNobody::own(path);
    chmodPath(folder, 0555);

    modal::BoxCatcher boxes;
    {
        AsNobody nobody;
        f.action(u"itemFileSave"_s)->trigger();
    }
    chmodPath(folder, 0755);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(readBytes(path), QByteArray("new\t\t9 9 9 9\r\n"));
    QCOMPARE(entries(folder), QStringList{QStringLiteral("lights.rad")});
}

void TestFaults::close_settingsNotWritable_showsErrorAndCloses_data()
{
    QTest::addColumn<Unwritable>("how");
    QTest::newRow("read-only folder and file") << Unwritable::ReadOnlyFolder;
    QTest::newRow("full file system") << Unwritable::FullFileSystem;
    QTest::newRow("read-only file system") << Unwritable::ReadOnlyFileSystem;
}

void TestFaults::close_settingsNotWritable_showsErrorAndCloses()
{
    QFETCH(Unwritable, how);
    const QByteArray old = "[defaults]\r\nraddir=/old/\r\ncurfile=/old/gone.rad\r\n";
    std::optional<TmpfsMount> mount;
    f.open([&](const QString &dir) {
        if (how != Unwritable::ReadOnlyFolder)
            mount.emplace(dir, "size=64k");
        writeBytes(dir + QStringLiteral("varrow.ini"), "[defaults]\r\nraddir=/new/\r\ncurfile=/old/gone.rad\r\n");
    });
    if (mount && !mount->mounted())
        QSKIP("cannot mount a file system here");
    const QString ini = f.programPath() + QStringLiteral("varrow.ini");
    QCOMPARE(f.state().radDir, QStringLiteral("/new/"));
    // The file changes while the program runs: closing would write /new/ back.
    writeBytes(ini, old);

    switch (how) {
    case Unwritable::ReadOnlyFolder:
        AsNobody::own(f.programPath());
        AsNobody::own(ini);
        chmodPath(ini, 0444);
        chmodPath(f.programPath(), 0555);
        break;
    case Unwritable::FullFileSystem:
        QVERIFY(mount->fill());
        break;
    case Unwritable::ReadOnlyFileSystem:
        QVERIFY(mount->makeReadOnly());
        break;
    }

    modal::BoxRecord box;
    modal::acceptBox(&box);
    QSignalSpy destroyed(f.window, &QObject::destroyed);
    f.window->setAttribute(Qt::WA_DeleteOnClose);
    {
        std::optional<AsNobody> nobody;
        if (how == Unwritable::ReadOnlyFolder)
            nobody.emplace();
        f.action(u"itemFileExit"_s)->trigger();
    }
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("CV Varrow"));
    QCOMPARE(box.text, "Unable to write to " + ini + u'.');
    QTRY_COMPARE(destroyed.size(), 1);
    f.window = nullptr;
    QCOMPARE(readBytes(ini), old);
    if (how == Unwritable::ReadOnlyFolder)
        chmodPath(f.programPath(), 0755);
}

// A program folder that only an administrator may write, with a settings
// file that the user may: the settings are kept.
void TestFaults::close_settingsInReadOnlyFolder_written()
{
    f.open([&](const QString &dir) {
        writeBytes(dir + QStringLiteral("varrow.ini"), "[defaults]\r\nraddir=/new/\r\ncurfile=/old/gone.rad\r\n");
    });
    const QString ini = f.programPath() + QStringLiteral("varrow.ini");
    // The file changes while the program runs: closing writes /new/ back.
    writeBytes(ini, "[defaults]\r\nraddir=/old/\r\ncurfile=/old/gone.rad\r\n");
    AsNobody::own(f.programPath());
    AsNobody::own(ini);
    chmodPath(f.programPath(), 0555);
    const QStringList before = entries(f.programPath());

    modal::BoxCatcher boxes;
    QSignalSpy destroyed(f.window, &QObject::destroyed);
    f.window->setAttribute(Qt::WA_DeleteOnClose);
    {
        AsNobody nobody;
        f.action(u"itemFileExit"_s)->trigger();
    }
    QTRY_COMPARE(destroyed.size(), 1);
    f.window = nullptr;
    chmodPath(f.programPath(), 0755);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(TIniFile(ini).ReadString(QStringLiteral("defaults"), QStringLiteral("raddir"), QString()), QStringLiteral("/new/"));
    QCOMPARE(entries(f.programPath()), before);
}

void TestFaults::open_hostileFile_data()
{
    QTest::addColumn<Hostile>("kind");
    QTest::addColumn<bool>("dump");
    for (const bool dump : {false, true}) {
        const char *how = dump ? "import, " : "open, ";
        QTest::addRow("%s50 MB texture", how) << Hostile::HugeTexture << dump;
        // An import appends a suffix with separators to each name, so this case exists for opening
        // only.
        if (!dump)
            QTest::addRow("%s50 MB line without separator", how) << Hostile::HugeWord << dump;
        QTest::addRow("%sbinary", how) << Hostile::Binary << dump;
        QTest::addRow("%sinvalid UTF-8", how) << Hostile::InvalidUtf8 << dump;
        QTest::addRow("%sa million empty lines", how) << Hostile::MillionEmptyLines << dump;
        QTest::addRow("%sa million entries", how) << Hostile::MillionEntries << dump;
    }
}

void TestFaults::open_hostileFile()
{
    QFETCH(Hostile, kind);
    QFETCH(bool, dump);
    constexpr qsizetype huge = 50 * 1024 * 1024;
    constexpr int million = 1000000;
    // A dump holds names only; the import gives each the suffix.
    const QByteArray entry = dump ? QByteArray() : QByteArray("\t\t1 2 3 4");
    const QByteArray suffix = dump ? QByteArray("\t\t0 0 0 0") : QByteArray();
    const QString path = file(dump ? QStringLiteral("hostile.txt") : QStringLiteral("hostile.rad"));
    QByteArray bytes;
    QString message; // the exception box's text when the load fails
    int rows = 0;    // the entries of a load that completes
    switch (kind) {
    case Hostile::HugeTexture:
        bytes = QByteArray(huge, 'x') + entry + "\r\n";
        rows = 1;
        break;
    case Hostile::HugeWord:
        bytes = QByteArray(huge, 'x');
        message = QStringLiteral("'' is not a valid integer value.");
        break;
    case Hostile::Binary:
        bytes = binaryBytes();
        message = loadOutcome(path, bytes, suffix);
        rows = message.isEmpty() ? StringList::fromBytes(bytes).count() : 0;
        break;
    case Hostile::InvalidUtf8:
        for (const char *name : {"a\xff\xfe", "b\xc3\x28", "c\xed\xa0\x80", "d\xc0\xaf"})
            bytes += name + entry + "\r\n";
        rows = 4;
        break;
    case Hostile::MillionEmptyLines:
        bytes = repeated("\r\n", million);
        message = QStringLiteral("'' is not a valid integer value.");
        break;
    case Hostile::MillionEntries:
        bytes = repeated("tex" + entry + "\r\n", million);
        rows = million;
        break;
    }

    f.open();
    const QString previous = file(QStringLiteral("previous.rad"));
    writeBytes(previous, "prev\t\t10 20 30 40\r\n");
    f.window->OpenRadFile(previous);
    const State before = state();
    const QString radFile = dump ? f.state().radDir + QStringLiteral("hostile.rad") : path;
    writeBytes(path, bytes);

    modal::BoxRecord box;
    if (!message.isEmpty())
        modal::acceptBox(&box);
    guard([&] {
        if (dump)
            f.window->importDump(path);
        else
            f.window->OpenRadFile(path);
    });
    if (!message.isEmpty()) {
        QVERIFY(box.seen);
        QCOMPARE(box.text, message);
        QVERIFY(state() == before);
        return;
    }
    QCOMPARE(f.state().currentFile, radFile);
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + radFile);
    QCOMPARE(f.grid()->RowCount(), rows + 1);
    QTest::qWait(50); // the table is painted with what it now holds

    const QByteArray red = dump ? "0" : "1";
    switch (kind) {
    case Hostile::HugeTexture:
        QCOMPARE(f.grid()->Cells(0, 1).size(), huge);
        QCOMPARE(f.cell(1, 1), red);
        QCOMPARE(f.lblRGB()->text(), dump ? QStringLiteral("0 , 0 , 0") : QStringLiteral("1 , 2 , 3"));
        break;
    case Hostile::InvalidUtf8: {
        // Bytes come back as they were read.
        f.action(u"itemFileSave"_s)->trigger();
        QByteArray written = bytes;
        written.replace("\r\n", suffix + "\r\n");
        QCOMPARE(readBytes(radFile), written);
        break;
    }
    case Hostile::MillionEntries:
        QCOMPARE(f.cell(0, million), QByteArray("tex"));
        QCOMPARE(f.cell(1, million), red);
        break;
    default:
        break;
    }
}

namespace {

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

// A RAD file and a texture dump of 200 MB each, made once for the run.
struct BigFiles {
    QTemporaryDir dir;
    QString rad = dir.filePath(QStringLiteral("big.rad"));
    QString dump = dir.filePath(QStringLiteral("big.txt"));
    int radLines = 0;
    int dumpLines = 0;
    QByteArray radHash;
    qint64 radSize = 0;
    // The RAD file an import of the dump saves: each name gets "\t\t0 0 0 0".
    qint64 importedSize = 0;

    BigFiles()
    {
        constexpr qsizetype size = 200 << 20;
        QByteArray radBytes;
        QByteArray dumpBytes;
        radBytes.reserve(size + 64);
        dumpBytes.reserve(size + 64);
        QRandomGenerator random(7);
        while (radBytes.size() < size) {
            const QByteArray name = "texture_" + QByteArray::number(random.bounded(100000000));
            radBytes += name + "\t\t" + QByteArray::number(random.bounded(256)) + ' ' + QByteArray::number(random.bounded(256))
                   + ' ' + QByteArray::number(random.bounded(256)) + ' ' + QByteArray::number(random.bounded(1000)) + "\r\n";
            ++radLines;
        }
        while (dumpBytes.size() < size) {
            dumpBytes += "texture_" + QByteArray::number(random.bounded(100000000)) + "\r\n";
            ++dumpLines;
        }
        writeBytes(rad, radBytes);
        writeBytes(dump, dumpBytes);
        radHash = QCryptographicHash::hash(radBytes, QCryptographicHash::Sha1);
        radSize = radBytes.size();
        importedSize = dumpBytes.size() + 9 * qint64(dumpLines);
    }
};

BigFiles &bigFiles()
{
    static BigFiles files;
    return files;
}

// A run of load_child that does not end by itself within this time hangs.
constexpr int childTimeoutMs = 60000;

// What one run of load_child printed. `fault` says why it did not end by
// itself with exit code 0; `needed` is the memory its command needed.
struct ChildRun {
    QStringList lines;
    qint64 needed = -1;
    QString fault;
};

ChildRun runChild(const QStringList &arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/load_child"), arguments);
    ChildRun run;
    if (!child.waitForStarted()) {
        run.fault = child.errorString();
        return run;
    }
    if (!child.waitForFinished(childTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        run.fault = QStringLiteral("no end within %1 s").arg(childTimeoutMs / 1000);
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        run.fault = QStringLiteral("ended with status %1, code %2").arg(child.exitStatus()).arg(child.exitCode());
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"needed "))
            run.needed = line.mid(7).toLongLong();
        else
            run.lines << line;
    }
    if (!run.fault.isEmpty())
        run.fault += QStringLiteral(" (") + arguments.join(u' ') + QStringLiteral("); it printed: ") + run.lines.join(u" | ")
                     + QStringLiteral("; errors: ") + QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
    return run;
}

#if !defined(__SANITIZE_ADDRESS__)
// What the open or the save of the big RAD file needs with nothing to limit it.
qint64 neededWithoutLimit(const QString &command)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.rad"));
    const QString previous = dir.filePath(QStringLiteral("previous.rad"));
    if (!QFile::copy(bigFiles().rad, path))
        return -1;
    writeBytes(previous, "alpha\t\t1 2 3 4\r\n");
    const QString none = QString::number(std::numeric_limits<quint64>::max());
    const QString program = dir.path() + u'/';
    const ChildRun run = command == u"save" ? runChild({command, program, path, u"-"_s, none})
                                            : runChild({command, program, previous, path, none});
    if (!run.fault.isEmpty())
        qWarning("%s", qPrintable(run.fault));
    return run.fault.isEmpty() ? run.needed : -1;
}

// Limits that step by 16 MiB over the band around what a command needs
// (the process's own figure): where it just fits and where it just fails.
void addBandRows(const QString &command, const std::function<void(const char *, qint64)> &addRow)
{
    const qint64 needed = neededWithoutLimit(command);
    if (needed <= 0)
        QFAIL("load_child could not measure what the command needs");
    for (int step = -4; step <= 4; ++step) {
        const QString name = step == 0 ? command + u", what it needs"_s
                                       : QStringLiteral("%1, %2 MiB %3 than it needs")
                                             .arg(command)
                                             .arg(16 * std::abs(step))
                                             .arg(step < 0 ? u"less"_s : u"more"_s);
        addRow(qPrintable(name), needed + qint64(step) * (16 << 20));
    }
}
#endif

} // namespace

// The limits are absolute, or "+N": N bytes more than the program uses once
// the previous table is open.
void TestFaults::load_addressSpaceLimit_openOrClearMessage_data()
{
    QTest::addColumn<bool>("dump");
    QTest::addColumn<QString>("limit");
    for (const bool dump : {false, true})
        for (int tenths = 4; tenths <= 20; tenths += 2)
            QTest::addRow("%s, %d.%d GiB", dump ? "import" : "open", tenths / 10, tenths % 10)
                << dump << QString::number((qint64(tenths) << 30) / 10);
#if !defined(__SANITIZE_ADDRESS__)
    addBandRows(u"open"_s, [](const char *name, qint64 extra) {
        QTest::newRow(name) << false << u'+' + QString::number(extra);
    });
#endif
}

// Running out of memory in any step of a load (reading, sorting, building the
// rows, the views taking them on) ends in the clear message with the previous
// table intact, or in the file open; never in a crash. A table that loaded
// is saved under the same limit: the file is written or the box says it is
// not. Either way the window then paints and closes: it never hangs.
void TestFaults::load_addressSpaceLimit_openOrClearMessage()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than any limit leaves");
#endif
    QFETCH(bool, dump);
    QFETCH(QString, limit);
    const BigFiles &big = bigFiles();
    // Save writes the table back: each row opens a copy of its own. An
    // import saves into the RAD directory, the program's own.
    const QString path = dump ? big.dump : file(QStringLiteral("big.rad"));
    if (!dump)
        QVERIFY(QFile::copy(big.rad, path));
    const QString radFile = file(QStringLiteral("big.rad"));
    const QString previous = file(QStringLiteral("previous.rad"));
    const QByteArray previousBytes = "alpha\t\t1 2 3 4\r\nbeta\t\t5 6 7 8\r\n";
    writeBytes(previous, previousBytes);

    const ChildRun run = runChild({dump ? u"import"_s : u"open"_s, m_files->path() + u'/', previous, path, limit});
    QVERIFY2(run.fault.isEmpty(), qPrintable(run.fault));
    ++m_loadSweep.rows;
    QVERIFY(!run.lines.isEmpty());
    if (run.lines[0].startsWith(u"loaded ")) {
        QCOMPARE(run.lines[0], u"loaded "_s + QString::number(dump ? big.dumpLines : big.radLines));
        QCOMPARE(run.lines.size(), 3);
        QCOMPARE(run.lines[2], u"closed"_s);
        if (run.lines[1] == u"saved") {
            QCOMPARE(QFileInfo(radFile).size(), dump ? big.importedSize : big.radSize);
            return;
        }
        QCOMPARE(run.lines[1], "box Not enough memory to save " + radFile + u'.');
        if (dump)
            QVERIFY(!QFile::exists(radFile));
        else
            QVERIFY(fileHash(radFile) == big.radHash);
        return;
    }
    ++m_loadSweep.outOfMemory;
    const QString message = dump ? u"Not enough memory to import "_s : u"Not enough memory to open "_s;
    QCOMPARE(run.lines, QStringList({u"box "_s + message + path + u'.', u"intact"_s, u"saved"_s, u"closed"_s}));
    QCOMPARE(readBytes(previous), previousBytes);
}

// A sweep whose every row fits would pass without the message ever shown.
void TestFaults::load_addressSpaceLimit_someRowGivesMessage()
{
    if (m_loadSweep.rows == 0)
        QSKIP("no row of the sweep ran");
    QVERIFY2(m_loadSweep.outOfMemory > 0, "no row of the sweep ran out of memory");
}

void TestFaults::save_addressSpaceLimit_savedOrClearMessage_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<qint64>("extra");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("128 MiB more") << true << (qint64(128) << 20) << Outcome::OutOfMemory;
    QTest::newRow("2 GiB more") << true << (qint64(2) << 30) << Outcome::Saved;
    // Room for a small file's text and for painting, not for the stack of one
    // more thread.
    QTest::newRow("small file, 4 MiB more") << false << (qint64(4) << 20) << Outcome::Saved;
#if !defined(__SANITIZE_ADDRESS__)
    addBandRows(u"save"_s, [](const char *name, qint64 extra) {
        QTest::newRow(name) << true << extra << Outcome::Either;
    });
#endif
}

// Save builds the whole text before it writes: without the room for it the
// file stays as it was and the box says what could not be done. Either way
// the window then paints and closes under the same limit.
void TestFaults::save_addressSpaceLimit_savedOrClearMessage()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than any limit leaves");
#endif
    QFETCH(bool, big);
    QFETCH(qint64, extra);
    QFETCH(Outcome, outcome);
    const QString path = file(QStringLiteral("lights.rad"));
    if (big)
        QVERIFY(QFile::copy(bigFiles().rad, path));
    else
        writeBytes(path, "alpha\t\t1 2 3 4\r\nbeta\t\t5 6 7 8\r\n");
    const qint64 size = QFileInfo(path).size();
    const QByteArray hash = fileHash(path);

    const ChildRun run = runChild({u"save"_s, m_files->path() + u'/', path, u"-"_s, u'+' + QString::number(extra)});
    QVERIFY2(run.fault.isEmpty(), qPrintable(run.fault));
    ++m_saveSweep.rows;
    if (run.lines.value(0) == u"saved") {
        QCOMPARE(run.lines, QStringList({u"saved"_s, u"closed"_s}));
        QVERIFY(outcome != Outcome::OutOfMemory);
        QCOMPARE(QFileInfo(path).size(), size);
        return;
    }
    ++m_saveSweep.outOfMemory;
    QCOMPARE(run.lines, QStringList({"box Not enough memory to save " + path + u'.', u"closed"_s}));
    QVERIFY(outcome != Outcome::Saved);
    QVERIFY(fileHash(path) == hash);
}

void TestFaults::save_addressSpaceLimit_someRowGivesMessage()
{
    if (m_saveSweep.rows == 0)
        QSKIP("no row of the sweep ran");
    QVERIFY2(m_saveSweep.outOfMemory > 0, "no row of the sweep ran out of memory");
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
