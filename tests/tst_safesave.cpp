#include "files.h"
#include "tmpfs.h"
#include "core/exceptions.h"
#include "core/safesave.h"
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

ino_t inodeOf(const QString &path)
{
    return statOf(path).st_ino;
}

// Saves; an error fails the check that asks, rather than ending the run.
bool saved(const QString &path, QByteArrayView bytes)
{
    try {
        writeFileSafely(path, bytes);
        return true;
    } catch (const Exception &e) {
        qWarning("%s", qPrintable(e.message()));
        return false;
    }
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

int noSpaceToReserve(int, off_t, off_t)
{
    return ENOSPC;
}

// Reserves half of the length, which the file takes on, then runs out.
int reserveHalf(int fd, off_t offset, off_t length)
{
    const int error = ::posix_fallocate(fd, offset, length / 2);
    return error ? error : ENOSPC;
}

// Where a file is saved over: alone in a folder of the user's (replaced), or
// in place of one of the kind that must be written where it stands.
enum class Place { Alone, HardLink, ReadOnlyFolder, OtherOwner, OtherGroup };

// A group that neither root nor nobody is a member of.
constexpr gid_t foreignGroup = 4321;

// folder/file.rad holding old bytes for the place; the second name of a
// hard link is folder/other.rad. Runs as the user nobody where it says so.
struct SavedFile {
    SavedFile(const QString &folder, Place place, const QByteArray &old)
        : folder(folder)
        , path(folder + "/file.rad")
        , asUser(place != Place::Alone && place != Place::HardLink)
    {
        writeBytes(path, old);
        AsNobody::own(folder);
        if (asUser)
            AsNobody::own(path);
        const QByteArray name = QFile::encodeName(path);
        bool done = true;
        switch (place) {
        case Place::Alone:
            break;
        case Place::HardLink:
            other = folder + "/other.rad";
            done = ::link(name.constData(), QFile::encodeName(other).constData()) == 0;
            break;
        case Place::ReadOnlyFolder:
            done = closedFolder = ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
            break;
        case Place::OtherOwner:
            done = ::chown(name.constData(), 0, 0) == 0 && ::chmod(name.constData(), 0666) == 0;
            break;
        case Place::OtherGroup:
            done = ::chown(name.constData(), AsNobody::id, foreignGroup) == 0 && ::chmod(name.constData(), 0660) == 0;
            break;
        }
        if (!done)
            qFatal("cannot set up %s", name.constData());
        before = statOf(path);
        entriesBefore = entries(folder);
    }
    ~SavedFile()
    {
        if (closedFolder)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    QString folder, path, other;
    bool asUser;
    bool closedFolder = false;
    struct stat before;
    QStringList entriesBefore;
};

// Whether a place needs root to be set up (another user's file).
bool needsRoot(Place place)
{
    return place == Place::OtherOwner || place == Place::OtherGroup;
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
    void inPlace_data();
    void inPlace();
    void writeFailure_data();
    void writeFailure();
    void writeInPieces();
    void fullDisk_data();
    void fullDisk();
    void reserveFailure_data();
    void reserveFailure();
};

void TestSafeSave::cleanup()
{
    safesave::setWriteFunctionForTesting(nullptr);
    safesave::setReserveFunctionForTesting(nullptr);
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

enum class Refusal {
    MissingFolder,
    Directory,
    LinkToDirectory,
    LinkLoop,
    Fifo,
    Device,
    ReadOnlyFile,
    ReadOnlyFileAndFolder,
    NewFileInReadOnlyFolder,
    ReadOnlyFileSystem
};

void TestSafeSave::refused_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::newRow("missing folder") << Refusal::MissingFolder;
    QTest::newRow("directory") << Refusal::Directory;
    QTest::newRow("link to a directory") << Refusal::LinkToDirectory;
    QTest::newRow("link loop") << Refusal::LinkLoop;
    QTest::newRow("FIFO") << Refusal::Fifo;
    QTest::newRow("link to a device") << Refusal::Device;
    QTest::newRow("read-only file") << Refusal::ReadOnlyFile;
    QTest::newRow("read-only file in read-only folder") << Refusal::ReadOnlyFileAndFolder;
    QTest::newRow("new file in read-only folder") << Refusal::NewFileInReadOnlyFolder;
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
        QVERIFY(QFile::link(path, dir.filePath("loop2")));
        break;
    case Refusal::Fifo:
        // Opened for writing, it would wait for a reader.
        path = folder + "/fifo";
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        break;
    case Refusal::Device:
        path = dir.filePath("null");
        QVERIFY(QFile::link("/dev/null", path));
        break;
    case Refusal::ReadOnlyFile:
        // The folder is writable, so only a check of the file itself refuses.
        AsNobody::own(folder);
        AsNobody::own(existing);
        chmodPath(existing, 0444);
        asUser = true;
        break;
    case Refusal::ReadOnlyFileAndFolder:
    case Refusal::NewFileInReadOnlyFolder:
        AsNobody::own(folder);
        AsNobody::own(existing);
        if (refusal == Refusal::ReadOnlyFileAndFolder)
            chmodPath(existing, 0444);
        else
            path = folder + "/new.rad";
        chmodPath(folder, 0555);
        asUser = true;
        break;
    case Refusal::ReadOnlyFileSystem:
        QVERIFY(QFile::remove(existing));
        mount.emplace(folder, "size=1m");
        if (!mount->mounted())
            QSKIP("cannot mount a file system here");
        writeBytes(existing, old);
        QVERIFY(mount->makeReadOnly());
        break;
    }
    chmodPath(dir.path(), 0755);
    const QStringList before = entries(folder);

    try {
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
    if (refusal == Refusal::ReadOnlyFileAndFolder || refusal == Refusal::NewFileInReadOnlyFolder)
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

void TestSafeSave::inPlace_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray longer = "tex\t\t1 2 3 4\r\n" + QByteArray(100000, 'n') + "\r\n";
    QTest::newRow("hard link, shorter") << Place::HardLink << QByteArray("new\r\n");
    QTest::newRow("hard link, longer") << Place::HardLink << longer;
    QTest::newRow("hard link, emptied") << Place::HardLink << QByteArray();
    QTest::newRow("writable file in read-only folder, shorter") << Place::ReadOnlyFolder << QByteArray("new\r\n");
    QTest::newRow("writable file in read-only folder, longer") << Place::ReadOnlyFolder << longer;
    QTest::newRow("another user's file") << Place::OtherOwner << QByteArray("new\r\n");
    QTest::newRow("file of a group not ours") << Place::OtherGroup << QByteArray("new\r\n");
}

// Files that a new file beside them could not replace whole are written where
// they stand: same inode, links, owner, group and mode, nothing left beside.
void TestSafeSave::inPlace()
{
    QFETCH(Place, place);
    QFETCH(QByteArray, bytes);
    if (needsRoot(place) && ::geteuid() != 0)
        QSKIP("only root can set up another user's file");
    QTemporaryDir dir;
    chmodPath(dir.path(), 0755);
    const QString folder = dir.filePath("folder");
    QVERIFY(QDir().mkdir(folder));
    SavedFile file(folder, place, "old content of some length\r\n");

    {
        std::optional<AsNobody> nobody;
        if (file.asUser)
            nobody.emplace();
        QVERIFY(saved(file.path, bytes));
    }
    QCOMPARE(readBytes(file.path), bytes);
    if (!file.other.isEmpty())
        QCOMPARE(readBytes(file.other), bytes);
    const struct stat after = statOf(file.path);
    QCOMPARE(after.st_uid, file.before.st_uid);
    QCOMPARE(after.st_gid, file.before.st_gid);
    QCOMPARE(after.st_mode, file.before.st_mode);
    QCOMPARE(after.st_nlink, file.before.st_nlink);
    QCOMPARE(after.st_ino, file.before.st_ino);
    QCOMPARE(entries(folder), file.entriesBefore);
}

void TestSafeSave::writeFailure_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("disk full half-way") << 0 << true << false;
    QTest::newRow("error at once") << 1 << true << false;
    QTest::newRow("nothing written") << 2 << true << false;
    QTest::newRow("new file, disk full") << 0 << false << false;
    QTest::newRow("in place, error at once") << 1 << true << true;
    QTest::newRow("in place, nothing written") << 2 << true << true;
}

void TestSafeSave::writeFailure()
{
    QFETCH(int, failure);
    QFETCH(bool, exists);
    QFETCH(bool, inPlace);
    const safesave::WriteFunction failures[] = {&failAfterHalf, &failAtOnce, &writeNothing};
    QTemporaryDir dir;
    chmodPath(dir.path(), 0755);
    const QString folder = dir.filePath("folder");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/file.rad";
    const QByteArray old = "old content\r\n";
    std::optional<SavedFile> file;
    if (exists)
        file.emplace(folder, inPlace ? Place::ReadOnlyFolder : Place::Alone, old);
    const QStringList before = entries(folder);

    safesave::setWriteFunctionForTesting(failures[failure]);
    try {
        std::optional<AsNobody> nobody;
        if (file && file->asUser)
            nobody.emplace();
        writeFileSafely(path, QByteArray(100000, 'n'));
        QFAIL("no exception");
    } catch (const EWriteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Stream write error"));
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
    // In place, the length reserved for the new bytes is given back.
    if (exists)
        QCOMPARE(readBytes(path), old);
    QCOMPARE(entries(folder), before);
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

void TestSafeSave::fullDisk_data()
{
    QTest::addColumn<Place>("place");
    QTest::newRow("replaced") << Place::Alone;
    QTest::newRow("in place, hard link") << Place::HardLink;
    QTest::newRow("in place, read-only folder") << Place::ReadOnlyFolder;
}

void TestSafeSave::fullDisk()
{
    QFETCH(Place, place);
    QTemporaryDir dir;
    chmodPath(dir.path(), 0755);
    const QString folder = dir.filePath("disk");
    QVERIFY(QDir().mkdir(folder));
    TmpfsMount mount(folder, "size=64k,mode=0755");
    if (!mount.mounted())
        QSKIP("cannot mount a file system here");
    const QByteArray old = "tex\t\t1 2 3 4\r\n" + QByteArray(10000, 'o');
    SavedFile file(folder, place, old);

    std::optional<AsNobody> nobody;
    if (file.asUser)
        nobody.emplace();
    try {
        writeFileSafely(file.path, QByteArray(1024 * 1024, 'n'));
        QFAIL("no exception");
    } catch (const EWriteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Stream write error"));
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(readBytes(file.path), old);
    if (!file.other.isEmpty())
        QCOMPARE(readBytes(file.other), old);
    QCOMPARE(entries(folder), file.entriesBefore);

    QVERIFY(saved(file.path, "fits\r\n"));
    QCOMPARE(readBytes(file.path), QByteArray("fits\r\n"));
    if (!file.other.isEmpty())
        QCOMPARE(readBytes(file.other), QByteArray("fits\r\n"));
    if (place != Place::Alone)
        QCOMPARE(inodeOf(file.path), file.before.st_ino);
    QCOMPARE(entries(folder), file.entriesBefore);
}

void TestSafeSave::reserveFailure_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<int>("reserve");
    QTest::newRow("hard link, nothing reserved") << Place::HardLink << 0;
    QTest::newRow("hard link, half reserved") << Place::HardLink << 1;
    QTest::newRow("read-only folder, nothing reserved") << Place::ReadOnlyFolder << 0;
    QTest::newRow("read-only folder, half reserved") << Place::ReadOnlyFolder << 1;
}

// A disk that runs out while the space is reserved (also where no small file
// system can be mounted): the old bytes stay, length included.
void TestSafeSave::reserveFailure()
{
    QFETCH(Place, place);
    QFETCH(int, reserve);
    const safesave::ReserveFunction failures[] = {&noSpaceToReserve, &reserveHalf};
    QTemporaryDir dir;
    chmodPath(dir.path(), 0755);
    const QString folder = dir.filePath("folder");
    QVERIFY(QDir().mkdir(folder));
    const QByteArray old = "tex\t\t1 2 3 4\r\n" + QByteArray(10000, 'o');
    SavedFile file(folder, place, old);

    safesave::setReserveFunctionForTesting(failures[reserve]);
    try {
        std::optional<AsNobody> nobody;
        if (file.asUser)
            nobody.emplace();
        writeFileSafely(file.path, QByteArray(1024 * 1024, 'n'));
        QFAIL("no exception");
    } catch (const EWriteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Stream write error"));
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(readBytes(file.path), old);
    if (!file.other.isEmpty())
        QCOMPARE(readBytes(file.other), old);
    QCOMPARE(inodeOf(file.path), file.before.st_ino);
    QCOMPARE(entries(folder), file.entriesBefore);
}

QTEST_APPLESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
