/*
 * Saves files with writeFileSafely into real temporary folders, then compares the bytes, the
 * folder listing, the mode or the owner with what is expected. Failing and partial writes come
 * from small replacement write functions, installed through safesave::setWriteFunctionForTesting.
 * Two of them share a call counter, so cleanup has to put back both the function and the counter
 * between tests. Comparing the whole folder listing is how the tests notice a helper file left
 * behind. Tests that need root or a mount of their own skip themselves where that is not possible.
 */
#include "files.h"
#include "tmpfs.h"
#include "platform/exceptions.h"
#include "platform/safesave.h"
#include "nobody.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link is described itself and not its target. If the call fails, the zeroed
// struct is returned, with mode and owner 0.
struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

mode_t modeOf(const QString &path)
{
    // The mask drops the file type bits, so a regular file of mode 0644 compares equal to 0644 and
    // not to 0100644.
    return statOf(path).st_mode & 07777;
}

mode_t currentUmask()
{
    // The umask can only be read by setting it, so it is 0 for a moment and the second call puts
    // it back. It belongs to the whole process.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void chmodPath(const QString &path, mode_t mode)
{
    // A failing QCOMPARE returns from this helper only; the calling test is marked as failed but
    // runs on.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Counts the calls of failAfterHalf and onePieceAtATime. Both choose what to do from it, so it
// must be 0 when a test starts.
int calls = 0;

ssize_t failAfterHalf(int fd, const void *data, size_t size)
{
    // The first call really writes, so a partial file exists when the next call reports the full
    // disk. A buffer of 100000 bytes leaves 50000 written.
    if (calls++ == 0)
        return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
}

ssize_t failAtOnce(int, const void *, size_t)
{
    errno = EIO;
    return -1;
}

// Returns 0 and leaves errno alone. A loop that only adds up the results would never end on this.
ssize_t writeNothing(int, const void *, size_t)
{
    return 0;
}

ssize_t onePieceAtATime(int fd, const void *data, size_t size)
{
    // Calls 0, 3, 6 and so on are interrupted, the others take at most 7 bytes. Twenty bytes need
    // five calls: EINTR, 7, 7, EINTR, 6.
    if (calls++ % 3 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, std::min<size_t>(size, 7));
}

} // namespace

class TestSafeSave : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void newFile_data();
    void newFile();
    void replace();
    void refused_data();
    void refused();
    void symlinkKept_data();
    void symlinkKept();
    void permissionsKept_data();
    void permissionsKept();
    void ownerKept();
    void writeFailure_data();
    void writeFailure();
    void writeInPieces();
    void fullDisk();
};

// Qt Test runs this after every data row, also after a failed one, so a replaced write function
// does not reach the next test.
void TestSafeSave::cleanup()
{
    safesave::setWriteFunctionForTesting(nullptr);
    calls = 0;
}

void TestSafeSave::newFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // The lone byte E9 is not valid UTF-8, so a detour through decoded text would change it.
    QTest::newRow("lines") << QByteArray("tex\t\t255 128 0 300\r\n\xe9\r\n");
    // The length is given because the text would otherwise end at the NUL, as just "a".
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3);
    QTest::newRow("large") << QByteArray(3 * 1024 * 1024 + 5, 'x');
}

void TestSafeSave::newFile()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("new.rad");

    writeFileSafely(path, bytes);
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(entries(dir.path()), QStringList{"new.rad"});
    // With a umask of 022 this expects 0644, the mode an ordinary newly created file would get.
    QCOMPARE(modeOf(path), mode_t(0666 & ~currentUmask()));
}

void TestSafeSave::replace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.rad");
    // Longer than the new content, so overwriting without truncating would leave a visible tail.
    writeBytes(path, "a long old content, longer than the new one\r\n");

    writeFileSafely(path, "new\r\n");
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    QCOMPARE(entries(dir.path()), QStringList{"old.rad"});

    // Names the same file from the working directory, to cover a path without a leading slash.
    const QString relative = QDir::current().relativeFilePath(path);
    writeFileSafely(relative, "again\r\n");
    QCOMPARE(readBytes(path), QByteArray("again\r\n"));
    QCOMPARE(entries(dir.path()), QStringList{"old.rad"});
}

enum class Refusal { MissingFolder, Directory, LinkToDirectory, LinkLoop, ReadOnlyFile, ReadOnlyFolder, ReadOnlyFileSystem };

void TestSafeSave::refused_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::newRow("missing folder") << Refusal::MissingFolder;
    QTest::newRow("directory") << Refusal::Directory;
    QTest::newRow("link to a directory") << Refusal::LinkToDirectory;
    QTest::newRow("link loop") << Refusal::LinkLoop;
    QTest::newRow("read-only file") << Refusal::ReadOnlyFile;
    QTest::newRow("read-only folder") << Refusal::ReadOnlyFolder;
    QTest::newRow("read-only file system") << Refusal::ReadOnlyFileSystem;
}

void TestSafeSave::refused()
{
    QFETCH(Refusal, refusal);
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    QVERIFY(QDir().mkdir(folder));
    const QString existing = folder + "/file.rad";
    const QByteArray old = "tex\t\t1 2 3 4\r\n";
    writeBytes(existing, old);

    QString path = existing;
    // Declared after dir and so destroyed before it, because the mount point lies inside that
    // folder.
    std::optional<TmpfsMount> mount;
    bool asUser = false;
    switch (refusal) {
    case Refusal::MissingFolder:
        path = dir.filePath("missing/file.rad");
        break;
    case Refusal::Directory:
        path = folder;
        break;
    case Refusal::LinkToDirectory:
        path = dir.filePath("link");
        QVERIFY(QFile::link(folder, path));
        break;
    case Refusal::LinkLoop:
        path = dir.filePath("loop");
        QVERIFY(QFile::link(dir.filePath("loop2"), path));
        // The two links point at each other, so following them never reaches a file.
        QVERIFY(QFile::link(path, dir.filePath("loop2")));
        break;
    case Refusal::ReadOnlyFile:
        // The folder is writable, so only a check of the file itself refuses.
        AsNobody::own(folder);
        AsNobody::own(existing);
        chmodPath(existing, 0444);
        asUser = true;
        break;
    case Refusal::ReadOnlyFolder:
        AsNobody::own(folder);
        AsNobody::own(existing);
        // The file itself stays writable for its owner here; only adding, renaming or removing
        // entries in the folder is denied.
        chmodPath(folder, 0555);
        asUser = true;
        break;
    case Refusal::ReadOnlyFileSystem:
        // The mount hides what the folder held, so the file is written again inside it, and that
        // must happen before it turns read-only.
        QVERIFY(QFile::remove(existing));
        mount.emplace(folder, "size=1m");
        if (!mount->mounted())
            QSKIP("cannot mount a file system here");
        writeBytes(existing, old);
        QVERIFY(mount->makeReadOnly());
        break;
    }
    // QTemporaryDir makes its folder with access for its owner only. Without this, the other user
    // would be stopped here and not by the case under test.
    chmodPath(dir.path(), 0755);
    const QStringList before = entries(folder);

    try {
        // Lives inside the try block, so it is destroyed before the handler and the checks below
        // run.
        std::optional<AsNobody> nobody;
        if (asUser)
            nobody.emplace();
        writeFileSafely(path, "new\r\n");
        QFAIL("no exception");
    } catch (const EFCreateError &e) {
        QCOMPARE(e.message(), "Cannot create file " + path);
    }
    QCOMPARE(readBytes(existing), old);
    QCOMPARE(entries(folder), before);
    // Without write permission on the folder, its file could not be removed with the temporary
    // directory when not running as root.
    if (refusal == Refusal::ReadOnlyFolder)
        chmodPath(folder, 0755);
}

// The temporary path is not known yet, so the absolute row carries a "<dir>" mark that symlinkKept
// replaces. Relative targets count from the folder of the link, hence the "../".
void TestSafeSave::symlinkKept_data()
{
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<QString>("finalFile");
    QTest::addColumn<bool>("exists");
    QTest::newRow("absolute") << "<dir>/files/target.rad" << "files/target.rad" << true;
    QTest::newRow("relative, other folder") << "../files/target.rad" << "files/target.rad" << true;
    QTest::newRow("chain of links") << "../files/link2" << "files/target.rad" << true;
    QTest::newRow("dangling") << "../files/missing.rad" << "files/missing.rad" << false;
}

void TestSafeSave::symlinkKept()
{
    QFETCH(QString, linkTarget);
    QFETCH(QString, finalFile);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("links"));
    QVERIFY(QDir(dir.path()).mkpath("files"));
    if (exists)
        writeBytes(dir.filePath(finalFile), "old content\r\n");
    // Made in every row, also where unused, so the listing taken below includes it.
    QCOMPARE(::symlink("target.rad", QFile::encodeName(dir.filePath("files/link2")).constData()), 0);
    linkTarget.replace("<dir>", dir.path());
    const QString link = dir.filePath("links/link.rad");
    QCOMPARE(::symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(link).constData()), 0);
    const QStringList filesBefore = entries(dir.filePath("files"));

    writeFileSafely(link, "new\r\n");
    QVERIFY(QFileInfo(link).isSymLink());
    char buffer[4096];
    // readlink adds no terminating NUL, so the text must be cut at the returned size.
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
    QCOMPARE(QFile::decodeName(QByteArray(buffer, int(size))), linkTarget);
    QVERIFY(QFileInfo(dir.filePath("files/link2")).isSymLink());
    QCOMPARE(readBytes(dir.filePath(finalFile)), QByteArray("new\r\n"));
    QCOMPARE(entries(dir.filePath("links")), QStringList{"link.rad"});
    QStringList filesAfter = filesBefore;
    // Saving through a dangling link creates its target, so the listing gains missing.rad.
    if (!exists)
        filesAfter << QFileInfo(finalFile).fileName();
    filesAfter.sort();
    QCOMPARE(entries(dir.filePath("files")), filesAfter);
}

void TestSafeSave::permissionsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0604") << 0604;
    // A file created with this mode under a umask of 022 would end up as 0755, so the mode has to
    // be set explicitly.
    QTest::newRow("0777") << 0777;
    QTest::newRow("0700") << 0700;
}

void TestSafeSave::permissionsKept()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("file.rad");
    writeBytes(path, "old\r\n");
    chmodPath(path, mode_t(mode));

    writeFileSafely(path, "new\r\n");
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    QCOMPARE(modeOf(path), mode_t(mode));
}

// A replacement file created by root would belong to root, so the old owner and group must be
// carried over.
void TestSafeSave::ownerKept()
{
    if (::geteuid() != 0)
        QSKIP("only root may keep another user's ownership");
    QTemporaryDir dir;
    const QString path = dir.filePath("file.rad");
    writeBytes(path, "old\r\n");
    AsNobody::own(path);

    writeFileSafely(path, "new\r\n");
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    QCOMPARE(statOf(path).st_uid, AsNobody::id);
    QCOMPARE(statOf(path).st_gid, AsNobody::id);
}

// The number is an index into the failures array of writeFailure, so both must keep the same
// order.
void TestSafeSave::writeFailure_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("exists");
    QTest::newRow("disk full half-way") << 0 << true;
    QTest::newRow("error at once") << 1 << true;
    QTest::newRow("nothing written") << 2 << true;
    QTest::newRow("new file, disk full") << 0 << false;
}

void TestSafeSave::writeFailure()
{
    QFETCH(int, failure);
    QFETCH(bool, exists);
    const safesave::WriteFunction failures[] = {&failAfterHalf, &failAtOnce, &writeNothing};
    QTemporaryDir dir;
    const QString path = dir.filePath("file.rad");
    const QByteArray old = "old content\r\n";
    if (exists)
        writeBytes(path, old);
    const QStringList before = entries(dir.path());

    safesave::setWriteFunctionForTesting(failures[failure]);
    try {
        writeFileSafely(path, QByteArray(100000, 'n'));
        QFAIL("no exception");
    } catch (const EWriteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Stream write error"));
    }
    if (exists)
        QCOMPARE(readBytes(path), old);
    // For a new file the earlier listing is empty, so the half-written file has to be gone.
    QCOMPARE(entries(dir.path()), before);
}

void TestSafeSave::writeInPieces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file.rad");
    QByteArray bytes;
    // Gives 4890 bytes, at least 699 writes of up to 7 bytes. The counting text shows a lost,
    // repeated or swapped piece.
    for (int i = 0; i < 1000; ++i)
        bytes += QByteArray::number(i) + "\r\n";

    safesave::setWriteFunctionForTesting(&onePieceAtATime);
    writeFileSafely(path, bytes);
    QCOMPARE(readBytes(path), bytes);
}

void TestSafeSave::fullDisk()
{
    QTemporaryDir dir;
    TmpfsMount mount(dir.path(), "size=64k");
    if (!mount.mounted())
        QSKIP("cannot mount a file system here");
    const QString path = dir.filePath("file.rad");
    const QByteArray old(10000, 'o');
    writeBytes(path, old);

    try {
        writeFileSafely(path, QByteArray(1024 * 1024, 'n'));
        QFAIL("no exception");
    } catch (const EWriteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Stream write error"));
    }
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entries(dir.path()), QStringList{"file.rad"});

    // The old content plus these few bytes fit into 64k only if the failed save has given its
    // space back.
    writeFileSafely(path, "fits\r\n");
    QCOMPARE(readBytes(path), QByteArray("fits\r\n"));
}

QTEST_APPLESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
