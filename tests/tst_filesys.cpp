#include "core/filesys.h"
#include "specialfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestFileSys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void extractParts_data();
    void extractParts();
    void existence_data();
    void existence();
    void readRegularFile_data();
    void readRegularFile();
    void readRegularFile_specialFile_refused_data();
    void readRegularFile_specialFile_refused();
    void createDir_data();
    void createDir();
    void programDir_endsWithSeparator();
    void driveVolumes_data();
    void driveVolumes();
    void volumeOf_data();
    void volumeOf();
    void mountedVolumes_holdRootAndTempDir();

private:
    QString at(const QString &name) const { return m_base + u'/' + name; }
    QList<Volume> mounts(const QStringList &lines) const;

    // Deletes the tree when the test object is destroyed, which happens after cleanupTestCase has
    // moved the process out of it.
    QTemporaryDir m_dir;
    QString m_base;    // m_dir without symbolic links
    QString m_oldCwd;
};

void TestFileSys::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_base = QFileInfo(m_dir.path()).canonicalFilePath();
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("sub/inner")));
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("usb")));
    QFile file(at(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFile ten(at(QStringLiteral("ten.bin")));
    QVERIFY(ten.open(QIODevice::WriteOnly));
    QCOMPARE(ten.write("a\0b\r\nc\rd\n\xff", 10), qint64(10));
    ten.close();
    QVERIFY(QFile::link(at(QStringLiteral("ten.bin")), at(QStringLiteral("tenlink"))));
    QVERIFY(QFile::link(at(QStringLiteral("sub")), at(QStringLiteral("dirlink"))));
    QVERIFY(QFile::link(at(QStringLiteral("nothing")), at(QStringLiteral("dangling"))));
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_base));
}

void TestFileSys::cleanupTestCase()
{
    QDir::setCurrent(m_oldCwd);
}

void TestFileSys::extractParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");

    QTest::newRow("full path") << "/home/u/rad/a.rad" << "/home/u/rad/" << "a.rad";
    QTest::newRow("at root") << "/a.rad" << "/" << "a.rad";
    QTest::newRow("root") << "/" << "/" << "";
    QTest::newRow("trailing separator") << "/home/u/" << "/home/u/" << "";
    QTest::newRow("name only") << "a.rad" << "" << "a.rad";
    QTest::newRow("relative") << "rad/a.rad" << "rad/" << "a.rad";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("double separator") << "/x//a.rad" << "/x//" << "a.rad";
    QTest::newRow("dot in folder") << "/a.b/c" << "/a.b/" << "c";
    // With '/' as the delimiter, a backslash belongs to the name: the whole string comes back as
    // the file name and the folder is empty.
    QTest::newRow("backslash is a character") << "C:\\rad\\a.rad" << "" << "C:\\rad\\a.rad";
    QTest::newRow("blanks kept") << " /a b/ c " << " /a b/" << " c ";
}

void TestFileSys::extractParts()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QCOMPARE(ExtractFilePath(path), dir);
    QCOMPARE(ExtractFileName(path), name);
    QCOMPARE(pathDelim(), QChar(u'/'));
}

void TestFileSys::existence_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<bool>("isFile");

    QTest::newRow("directory") << at(QStringLiteral("sub")) << true << false;
    QTest::newRow("directory with separator") << at(QStringLiteral("sub/")) << true << false;
    QTest::newRow("directory with two separators") << at(QStringLiteral("sub//")) << true << false;
    QTest::newRow("root") << "/" << true << false;
    QTest::newRow("file") << at(QStringLiteral("file.txt")) << false << true;
    // A trailing separator asks for a directory, so an existing plain file counts as neither kind
    // here, unlike "sub/", which still names a directory.
    QTest::newRow("file with separator") << at(QStringLiteral("file.txt/")) << false << false;
    QTest::newRow("device file") << "/dev/null" << false << true;
    QTest::newRow("missing") << at(QStringLiteral("missing")) << false << false;
    QTest::newRow("below missing") << at(QStringLiteral("missing/sub")) << false << false;
    QTest::newRow("below a file") << at(QStringLiteral("file.txt/sub")) << false << false;
    QTest::newRow("relative directory") << "sub" << true << false;
    QTest::newRow("relative directory with separator") << "sub/" << true << false;
    QTest::newRow("relative nested") << "./sub/inner" << true << false;
    QTest::newRow("relative file") << "sub/../file.txt" << false << true;
    QTest::newRow("dot") << "." << true << false;
    QTest::newRow("dot dot") << ".." << true << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("link to directory") << at(QStringLiteral("dirlink")) << true << false;
    QTest::newRow("dangling link") << at(QStringLiteral("dangling")) << false << false;
    QTest::newRow("backslash separator") << "sub\\" << false << false;
    // The string is built from pieces so that the NUL stays inside it. A conversion that stopped
    // at the NUL would look up "sub", which exists, and wrongly report a directory.
    QTest::newRow("holds NUL") << QStringLiteral("sub") + QChar(0) + QStringLiteral("x") << false << false;
}

void TestFileSys::existence()
{
    QFETCH(QString, path);
    QFETCH(bool, isDirectory);
    QFETCH(bool, isFile);
    QCOMPARE(DirectoryExists(path), isDirectory);
    QCOMPARE(FileExists(path), isFile);
}

void TestFileSys::readRegularFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("maxSize"); // 0: no limit
    QTest::addColumn<FileRead>("result");
    QTest::addColumn<QByteArray>("bytes"); // "<kept>": left as they were

    const QByteArray ten("a\0b\r\nc\rd\n\xff", 10);
    const QByteArray kept("<kept>");
    QTest::newRow("file") << at(QStringLiteral("ten.bin")) << qint64(0) << FileRead::Done << ten;
    QTest::newRow("empty file") << at(QStringLiteral("file.txt")) << qint64(0) << FileRead::Done << QByteArray();
    QTest::newRow("relative") << QStringLiteral("sub/../ten.bin") << qint64(0) << FileRead::Done << ten;
    QTest::newRow("link to a file") << at(QStringLiteral("tenlink")) << qint64(0) << FileRead::Done << ten;
    QTest::newRow("size told as 0") << QStringLiteral("/proc/sys/kernel/ostype") << qint64(0) << FileRead::Done
                                    << QByteArray("Linux\n");
    QTest::newRow("at the limit") << at(QStringLiteral("ten.bin")) << qint64(10) << FileRead::Done << ten;
    QTest::newRow("over the limit") << at(QStringLiteral("ten.bin")) << qint64(9) << FileRead::TooLarge << kept;
    QTest::newRow("told 0, over the limit") << QStringLiteral("/proc/sys/kernel/ostype") << qint64(5)
                                            << FileRead::TooLarge << kept;
    QTest::newRow("missing") << at(QStringLiteral("missing")) << qint64(0) << FileRead::Missing << kept;
    QTest::newRow("dangling link") << at(QStringLiteral("dangling")) << qint64(0) << FileRead::Missing << kept;
    QTest::newRow("empty name") << QString() << qint64(0) << FileRead::Missing << kept;
    QTest::newRow("directory") << at(QStringLiteral("sub")) << qint64(0) << FileRead::CannotOpen << kept;
    QTest::newRow("below a file") << at(QStringLiteral("file.txt/x")) << qint64(0) << FileRead::CannotOpen << kept;
    QTest::newRow("holds NUL") << at(QStringLiteral("ten.bin")) + QChar(0) << qint64(0) << FileRead::CannotOpen << kept;
}

void TestFileSys::readRegularFile()
{
    QFETCH(QString, path);
    QFETCH(qint64, maxSize);
    QFETCH(FileRead, result);
    QFETCH(QByteArray, bytes);
    QByteArray got("<kept>");
    QCOMPARE(maxSize > 0 ? ::readRegularFile(path, got, maxSize) : ::readRegularFile(path, got), result);
    QCOMPARE(got, bytes);
}

void TestFileSys::readRegularFile_specialFile_refused_data()
{
    addSpecialRows();
}

void TestFileSys::readRegularFile_specialFile_refused()
{
    QFETCH(Special, kind);
    QTemporaryDir dir;
    const QString path = specialFileIn(kind, dir.path());
    if (path.isEmpty())
        QSKIP("cannot make one here");
    QByteArray got("<kept>");
    {
        const SpecialFileGuard safety(kind == Special::Fifo ? path : QString());
        QCOMPARE(::readRegularFile(path, got), FileRead::CannotOpen);
        QVERIFY2(!safety.released(), "the read waited for a writer");
    }
    QCOMPARE(got, QByteArray("<kept>"));
}

void TestFileSys::createDir_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("made"); // or, when nothing is created, what must not exist

    // Each successful row uses a name of its own, since nothing is removed between rows and a
    // second creation of the same folder would return false.
    QTest::newRow("absolute") << at(QStringLiteral("new1")) << true << at(QStringLiteral("new1"));
    QTest::newRow("relative") << "sub/new2" << true << at(QStringLiteral("sub/new2"));
    QTest::newRow("trailing separator") << "new3/" << true << at(QStringLiteral("new3"));
    QTest::newRow("double separator") << at(QStringLiteral("sub//new4")) << true << at(QStringLiteral("sub/new4"));
    QTest::newRow("blanks only") << "  " << true << at(QStringLiteral("  "));
    QTest::newRow("exists already") << "sub" << false << QString();
    // Expects that parents are not created along the way: new5 is absent beforehand and must still
    // be absent after the call fails.
    QTest::newRow("two levels") << "new5/child" << false << at(QStringLiteral("new5"));
    QTest::newRow("below a file") << "file.txt/child" << false << at(QStringLiteral("file.txt/child"));
    QTest::newRow("empty") << "" << false << QString();
}

void TestFileSys::createDir()
{
    QFETCH(QString, path);
    QFETCH(bool, created);
    QFETCH(QString, made);
    QCOMPARE(CreateDir(path), created);
    // An empty made means that the return value is the whole check. This is needed for "sub",
    // which is refused because it exists and so cannot be tested for absence.
    if (created)
        QVERIFY(QFileInfo(made).isDir());
    else if (!made.isEmpty())
        QVERIFY(!QFileInfo::exists(made));
}

void TestFileSys::programDir_endsWithSeparator()
{
    QCOMPARE(programDirectory(), QCoreApplication::applicationDirPath() + u'/');
    QVERIFY(DirectoryExists(programDirectory()));
    // Joins the directory and the executable's file name without adding a separator, which works
    // because programDirectory() already ends in one.
    QVERIFY(FileExists(programDirectory() + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

// One mount per line: "rootPath device fsType"; "$T" stands for the test folder.
QList<Volume> TestFileSys::mounts(const QStringList &lines) const
{
    QList<Volume> result;
    for (QString line : lines) {
        // The folder is inserted before the split at blanks, so m_base must hold no blank or the
        // fields would shift. Each line needs at least three fields, because f[0] to f[2] are read
        // unchecked.
        line.replace(QStringLiteral("$T"), m_base);
        const QStringList f = line.split(u' ');
        result.append({f[0], f[1], f[2], QString()});
    }
    return result;
}

void TestFileSys::driveVolumes_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected"); // "rootPath device"

    QTest::newRow("overlay root kept")
        << QStringList{"/ overlay overlay"} << QStringList{"/ overlay"};
    QTest::newRow("tmpfs root kept")
        << QStringList{"/ tmpfs tmpfs"} << QStringList{"/ tmpfs"};
    // The $T mount points all exist as directories, so these rows are dropped for their file
    // system type and not for a missing path.
    QTest::newRow("pseudo dropped")
        << QStringList{"/ /dev/sda1 ext4", "/proc proc proc", "/sys sysfs sysfs", "/dev devtmpfs devtmpfs",
                       "$T/usb tmpfs tmpfs", "$T/sub /dev/loop3 squashfs", "$T/sub/inner cgroup2 cgroup2",
                       "$T/dirlink overlay overlay"}
        << QStringList{"/ /dev/sda1"};
    QTest::newRow("real volumes sorted")
        << QStringList{"/ /dev/sda1 ext4", "$T/usb /dev/sdb1 vfat", "$T/sub server:/export nfs4"}
        << QStringList{"/ /dev/sda1", "$T/sub server:/export", "$T/usb /dev/sdb1"};
    QTest::newRow("bind of root device dropped")
        << QStringList{"/ /dev/sda1 ext4", "$T/usb /dev/sda1 ext4"} << QStringList{"/ /dev/sda1"};
    // The longer path is listed first, so keeping the first entry of /dev/sdb1 would give
    // $T/sub/inner instead of the expected $T/sub.
    QTest::newRow("shortest of a device kept")
        << QStringList{"/ overlay overlay", "$T/sub/inner /dev/sdb1 ext4", "$T/sub /dev/sdb1 ext4"}
        << QStringList{"/ overlay", "$T/sub /dev/sdb1"};
    QTest::newRow("mounted file dropped")
        << QStringList{"/ overlay overlay", "$T/file.txt /dev/sda1 ext4"} << QStringList{"/ overlay"};
    QTest::newRow("missing mount point dropped")
        << QStringList{"/ overlay overlay", "$T/gone /dev/sdc1 ext4"} << QStringList{"/ overlay"};
    // The last mount on a path must be chosen before types are filtered. At $T/usb the tmpfs hides
    // the vfat volume and is then dropped itself, so nothing remains there; filtering first would
    // bring /dev/sdb1 back.
    QTest::newRow("later mount hides earlier")
        << QStringList{"/ rootfs rootfs", "/ /dev/sda2 ext4", "$T/usb /dev/sdb1 vfat", "$T/usb tmpfs tmpfs"}
        << QStringList{"/ /dev/sda2"};
}

void TestFileSys::driveVolumes()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QStringList actual;
    // The leading :: is required, because inside the class the plain name finds the test slot and
    // hides the free function.
    for (const Volume &v : ::driveVolumes(mounts(input)))
        actual.append(v.rootPath + u' ' + v.device);
    expected.replaceInStrings(QStringLiteral("$T"), m_base);
    // List comparison also checks the order, so this covers the sorting by root path.
    QCOMPARE(actual, expected);
}

void TestFileSys::volumeOf_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("root");

    QTest::newRow("root") << "/" << "/";
    QTest::newRow("mount point") << at(QStringLiteral("usb")) << at(QStringLiteral("usb"));
    QTest::newRow("mount point with separator") << at(QStringLiteral("usb/")) << at(QStringLiteral("usb"));
    QTest::newRow("below mount point") << at(QStringLiteral("usb/a/b")) << at(QStringLiteral("usb"));
    // "usbx" begins with the text "usb" but is no part of that mount, so a match has to end at a
    // separator.
    QTest::newRow("name sharing a prefix") << at(QStringLiteral("usbx")) << "/";
    QTest::newRow("relative") << "usb/a" << at(QStringLiteral("usb"));
    // The last component does not exist, yet ".." must still be resolved: the path becomes "none"
    // beside usb, which belongs to the root volume.
    QTest::newRow("dot dot leaves it") << at(QStringLiteral("usb/../none")) << "/";
    // The link's own location is on "/", but its target is the mount point sub, so links are
    // followed before matching.
    QTest::newRow("link into it") << at(QStringLiteral("dirlink")) << at(QStringLiteral("sub"));
}

void TestFileSys::volumeOf()
{
    QFETCH(QString, dir);
    QFETCH(QString, root);
    const QList<Volume> volumes = mounts({"/ /dev/sda1 ext4", "$T/usb /dev/sdb1 vfat", "$T/sub /dev/sdc1 ext4"});
    QCOMPARE(::volumeOf(dir, volumes).rootPath, root);
}

void TestFileSys::mountedVolumes_holdRootAndTempDir()
{
    const QList<Volume> volumes = mountedVolumes();
    QVERIFY(!volumes.isEmpty());
    QCOMPARE(volumes.front().rootPath, QStringLiteral("/"));
    QCOMPARE(::volumeOf(QStringLiteral("/")).rootPath, QStringLiteral("/"));

    // Without a list, volumeOf works on the machine's real mounts, so the result must be one of
    // the entries read above.
    const Volume temp = ::volumeOf(m_base);
    QVERIFY(volumes.contains(temp));
    QVERIFY(m_base.startsWith(temp.rootPath));

    QStringList roots;
    for (const Volume &v : volumes) {
        QVERIFY2(QFileInfo(v.rootPath).isDir(), qPrintable(v.rootPath));
        // The root is exempt because it is kept whatever its type, for instance an overlay root
        // inside a container.
        if (v.rootPath != QStringLiteral("/"))
            QVERIFY2(v.fsType != QStringLiteral("proc") && v.fsType != QStringLiteral("sysfs")
                         && v.fsType != QStringLiteral("tmpfs") && v.fsType != QStringLiteral("overlay"),
                     qPrintable(v.rootPath + u' ' + v.fsType));
        QVERIFY2(!roots.contains(v.rootPath), qPrintable(v.rootPath));
        roots.append(v.rootPath);
    }
}

// Creates a QCoreApplication without a GUI, which is enough here and is needed for
// applicationDirPath().
QTEST_GUILESS_MAIN(TestFileSys)
#include "tst_filesys.moc"
