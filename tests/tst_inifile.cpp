#include "nobody.h"
#include "core/exceptions.h"
#include "core/inifile.h"
#include "specialfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Bytes of a literal that may hold NUL.
template <qsizetype N>
QByteArray raw(const char (&text)[N])
{
    // N counts the NUL that the compiler appends to the literal, so N - 1 is the length of the
    // text itself. Passing the length matters: QByteArray built from a bare pointer would stop at
    // the first NUL inside the data.
    return QByteArray(text, N - 1);
}
}

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readString_data();
    void readString();
    void readString_missingFile_givesDefault();
    void readString_longValue_cutTo2047_data();
    void readString_longValue_cutTo2047();
    void readString_readsFileEachTime();
    void readString_specialFile_givesDefault_data();
    void readString_specialFile_givesDefault();
    void writeString_newFile_exactBytes();
    void writeString_existingFile_data();
    void writeString_existingFile();
    void writeString_roundTrip_data();
    void writeString_roundTrip();
    void writeString_lineBreak_refusedFileKept();
    void writeString_parentIsFile_throws();
    void writeString_pathIsDirectory_throws();
    void writeString_readOnlyFolder_throws();
    void writeString_writtenInPlace_data();
    void writeString_writtenInPlace();
    void writeString_specialFile_throwsAndKeepsIt_data();
    void writeString_specialFile_throwsAndKeepsIt();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("varrow.ini")); }
    void writeFile(const QByteArray &bytes) const;
    QByteArray fileBytes() const;
    mode_t fileType() const;

    // Owns the folder. Destroying the object deletes the folder with everything in it, provided
    // its permissions allow that.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    // The new folder is created before the assignment destroys the old one, so two cases in a row
    // never share a path.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Replaces the whole file, since WriteOnly truncates. The local QFile closes on return, so the
// bytes are on disk before the caller goes on. A failed check here returns only from this helper;
// the calling test is marked as failed but continues.
void TestIniFile::writeFile(const QByteArray &bytes) const
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Opens without the Text flag so that CR and LF arrive as stored. A file that cannot be opened
// gives an empty array, which compares equal to an empty file; use QFile::exists where the
// difference matters.
QByteArray TestIniFile::fileBytes() const
{
    QFile file(iniPath());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

mode_t TestIniFile::fileType() const
{
    struct stat info;
    if (::lstat(QFile::encodeName(iniPath()).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// Each row gives the file content, the section and key asked for, and the value expected back.
void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Must stay equal to the default that readString passes. A row expecting d therefore says that
    // the key was not found.
    const QString d = QStringLiteral("default");
    const QByteArray two = "[defaults]\r\nraddir=/rad/\r\ncurfile=/rad/a.rad\r\n";
    QTest::newRow("first key") << two << "defaults" << "raddir" << "/rad/";
    QTest::newRow("second key") << two << "defaults" << "curfile" << "/rad/a.rad";
    QTest::newRow("empty file") << QByteArray() << "defaults" << "raddir" << d;
    QTest::newRow("missing section") << QByteArray("[other]\r\nraddir=/x/\r\n") << "defaults" << "raddir" << d;
    QTest::newRow("missing key") << QByteArray("[defaults]\r\ncurfile=/x\r\n") << "defaults" << "raddir" << d;
    // A key with nothing after the equals sign counts as found, so the result is empty and not the
    // default.
    QTest::newRow("empty value") << QByteArray("[defaults]\r\nraddir=\r\n") << "defaults" << "raddir" << "";
    QTest::newRow("empty value last line") << QByteArray("[defaults]\r\nraddir=") << "defaults" << "raddir" << "";
    QTest::newRow("case of names") << QByteArray("[DeFaults]\r\nRADDIR=/x/\r\n") << "defaults" << "raddir" << "/x/";
    QTest::newRow("case of asked names") << two << "DEFAULTS" << "RadDir" << "/rad/";
    QTest::newRow("double quotes") << QByteArray("[defaults]\r\nraddir=\"/a b/\"\r\n") << "defaults" << "raddir" << "/a b/";
    QTest::newRow("single quotes") << QByteArray("[defaults]\r\nraddir='/a b/'\r\n") << "defaults" << "raddir" << "/a b/";
    // Only the outermost pair of quotes goes: \"\"/x\"\" is read as \"/x\".
    QTest::newRow("one pair only") << QByteArray("[defaults]\r\nraddir=\"\"/x\"\"\r\n") << "defaults" << "raddir" << "\"/x\"";
    QTest::newRow("quotes only") << QByteArray("[defaults]\r\nraddir=\"\"\r\n") << "defaults" << "raddir" << "";
    // A single quote character is both first and last in the value, yet it is no pair and has to
    // stay. The next two rows keep their quotes as well, because the ends do not match.
    QTest::newRow("lone quote") << QByteArray("[defaults]\r\nraddir=\"\r\n") << "defaults" << "raddir" << "\"";
    QTest::newRow("unclosed quote") << QByteArray("[defaults]\r\nraddir=\"/x\r\n") << "defaults" << "raddir" << "\"/x";
    QTest::newRow("mixed quotes") << QByteArray("[defaults]\r\nraddir='/x\"\r\n") << "defaults" << "raddir" << "'/x\"";
    QTest::newRow("inner quotes") << QByteArray("[defaults]\r\nraddir=/it's/\r\n") << "defaults" << "raddir" << "/it's/";
    QTest::newRow("blanks around") << QByteArray("[defaults]\r\n  raddir \t=  /x y/ \t\r\n") << "defaults" << "raddir" << "/x y/";
    // Blanks are trimmed outside the quotes before the quotes are removed, and those inside
    // survive. This is how a stored value can begin or end with a blank.
    QTest::newRow("blanks in quotes") << QByteArray("[defaults]\r\nraddir= \" /x/ \" \r\n") << "defaults" << "raddir" << " /x/ ";
    QTest::newRow("blanks around section") << QByteArray("  [ defaults ] \r\nraddir=/x/\r\n") << "defaults" << "raddir" << "/x/";
    // The first equals sign ends the key; later ones belong to the value.
    QTest::newRow("equals in value") << QByteArray("[defaults]\r\nraddir=/a=b/\r\n") << "defaults" << "raddir" << "/a=b/";
    QTest::newRow("semicolon in value") << QByteArray("[defaults]\r\nraddir=/a;b/\r\n") << "defaults" << "raddir" << "/a;b/";
    // A semicolon starts a comment only at the beginning of a line, blanks aside. In the row above
    // it is an ordinary character of the value.
    QTest::newRow("comment line") << QByteArray("[defaults]\r\n;raddir=/c/\r\n") << "defaults" << "raddir" << d;
    QTest::newRow("indented comment") << QByteArray("[defaults]\r\n  ; raddir=/c/\r\nraddir=/x/\r\n") << "defaults" << "raddir" << "/x/";
    QTest::newRow("line without equals") << QByteArray("[defaults]\r\nraddir\r\n") << "defaults" << "raddir" << d;
    // The first match wins, for keys and for sections. In the next row the search ends with the
    // first [defaults], so the raddir in the second one is not found and the default comes back.
    QTest::newRow("key twice") << QByteArray("[defaults]\r\nraddir=/1/\r\nraddir=/2/\r\n") << "defaults" << "raddir" << "/1/";
    QTest::newRow("section twice") << QByteArray("[defaults]\r\ncurfile=/f\r\n[defaults]\r\nraddir=/2/\r\n") << "defaults" << "raddir" << d;
    QTest::newRow("key in other section") << QByteArray("[defaults]\r\n[other]\r\nraddir=/o/\r\n") << "defaults" << "raddir" << d;
    QTest::newRow("key before sections") << QByteArray("raddir=/o/\r\n[defaults]\r\n") << "defaults" << "raddir" << d;
    QTest::newRow("after other section") << QByteArray("[other]\r\nraddir=/o/\r\n\r\n[defaults]\r\nraddir=/x/\r\n") << "defaults" << "raddir" << "/x/";
    QTest::newRow("LF line ends") << QByteArray("[defaults]\nraddir=/x/\ncurfile=/y\n") << "defaults" << "raddir" << "/x/";
    QTest::newRow("no final line end") << QByteArray("[defaults]\r\nraddir=/x/") << "defaults" << "raddir" << "/x/";
    // A lone CR as the last byte counts as part of a line end and must not show up in the value.
    QTest::newRow("CR at the very end") << QByteArray("[defaults]\r\nraddir=/x/\r") << "defaults" << "raddir" << "/x/";
    QTest::newRow("UTF-8 value") << QByteArray("[defaults]\r\nraddir=/caf\xc3\xa9/\r\n") << "defaults" << "raddir" << QString::fromUtf8("/caf\xc3\xa9/");
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeFile(content);
    QCOMPARE(TIniFile(iniPath()).ReadString(section, key, QStringLiteral("default")), expected);
    // Reading must leave the file as it was, odd spacing and line ends included.
    QCOMPARE(fileBytes(), content);
}

void TestIniFile::readString_missingFile_givesDefault()
{
    const TIniFile ini(iniPath());
    QCOMPARE(ini.ReadString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/d/")), QStringLiteral("/d/"));
    // Asking for a value must not create the file.
    QVERIFY(!QFile::exists(iniPath()));
}

// The limit is 2047 characters, counted as code points and not as UTF-8 bytes or UTF-16 units.
void TestIniFile::readString_longValue_cutTo2047_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    const QString a2047(2047, u'a');
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("2047 kept") << a2047 << a2047;
    QTest::newRow("2048 cut") << a2047 + u'b' << a2047;
    QTest::newRow("3000 cut") << QString(3000, u'x') << QString(2047, u'x');
    // The accented letter takes two bytes in UTF-8, so the value kept here is 2048 bytes long but
    // still 2047 characters. Only the z is lost.
    QTest::newRow("cut after multibyte") << QString(2046, u'a') + QChar(0xe9) + u'z' << QString(2046, u'a') + QChar(0xe9);
    // The emoji is two QChars. Cutting after 2047 QChars would leave half a surrogate pair; the
    // expected result has 2048 QChars, which are 2047 code points.
    QTest::newRow("pair not split") << QString(2046, u'a') + emoji + u'z' << QString(2046, u'a') + emoji;
    // With its quotes the stored text has 2049 characters. Cutting before unquoting would lose the
    // closing quote and leave the opening one in the result.
    QTest::newRow("quotes dropped first") << u'"' + a2047 + u'"' << a2047;
}

void TestIniFile::readString_longValue_cutTo2047()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    writeFile("[defaults]\r\nraddir=" + stored.toUtf8() + "\r\n");
    QCOMPARE(TIniFile(iniPath()).ReadString(QStringLiteral("defaults"), QStringLiteral("raddir"), QString()), expected);
}

void TestIniFile::readString_readsFileEachTime()
{
    // One object serves all three reads and is created before the file exists. Content kept from
    // construction or from an earlier read would make the later comparisons fail.
    const TIniFile ini(iniPath());
    const QString section = QStringLiteral("defaults"), key = QStringLiteral("raddir");
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("d")), QStringLiteral("d"));
    writeFile("[defaults]\r\nraddir=/1/\r\n");
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("d")), QStringLiteral("/1/"));
    writeFile("[defaults]\r\nraddir=/2/\r\n");
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("d")), QStringLiteral("/2/"));
}

void TestIniFile::readString_specialFile_givesDefault_data()
{
    addSpecialRows();
}

void TestIniFile::readString_specialFile_givesDefault()
{
    QFETCH(Special, kind);
    if (!makeSpecialFile(kind, iniPath()))
        QSKIP("cannot make one here");
    const mode_t type = fileType();
    QString value;
    {
        const SpecialFileGuard safety(kind == Special::Fifo ? iniPath() : QString());
        try {
            value = TIniFile(iniPath()).ReadString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/d/"));
        } catch (const std::bad_alloc &) {
            value = QStringLiteral("out of memory");
        }
        QVERIFY2(!safety.released(), "the read waited for a writer");
    }
    QCOMPARE(value, QStringLiteral("/d/"));
    QCOMPARE(fileType(), type);
}

void TestIniFile::writeString_newFile_exactBytes()
{
    TIniFile ini(iniPath());
    // The first call has to create both the file and the section; the second finds the section and
    // adds its key below the first one. A new file gets CRLF line ends.
    ini.WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/opt/varrow/"));
    ini.WriteString(QStringLiteral("defaults"), QStringLiteral("curfile"), QStringLiteral("/opt/varrow/newRadFile.rad"));
    QCOMPARE(fileBytes(), QByteArray("[defaults]\r\nraddir=/opt/varrow/\r\ncurfile=/opt/varrow/newRadFile.rad\r\n"));
}

// Rows hold the file before, the key and value to write, and the exact file after. The section is
// always defaults, fixed in the test function.
void TestIniFile::writeString_existingFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Has a raddir in an earlier section, comments, blank lines and a key with spaces around its
    // equals sign. One value may change and all else must come through untouched.
    const QByteArray rich = "; written by hand\r\n"
                            "[other]\r\n"
                            "raddir=/other/\r\n"
                            "\r\n"
                            "[defaults]\r\n"
                            "raddir=/old/\r\n"
                            "; note\r\n"
                            "curfile=/old.rad\r\n"
                            "\r\n"
                            "[more]\r\n"
                            "x = 1\r\n";
    QByteArray richAfter = rich;
    // QByteArray::replace changes every occurrence, but this text appears once, because the raddir
    // under [other] holds /other/.
    richAfter.replace("raddir=/old/", "raddir=/new/");
    QTest::newRow("replace, others kept") << rich << "raddir" << "/new/" << richAfter;

    QTest::newRow("empty file")
        << QByteArray() << "raddir" << "/v/" << QByteArray("[defaults]\r\nraddir=/v/\r\n");
    QTest::newRow("replace by empty")
        << QByteArray("[defaults]\r\nraddir=/x/\r\n") << "raddir" << ""
        << QByteArray("[defaults]\r\nraddir=\r\n");
    QTest::newRow("replace first of two")
        << QByteArray("[defaults]\r\nraddir=/1/\r\nraddir=/2/\r\n") << "raddir" << "/n/"
        << QByteArray("[defaults]\r\nraddir=/n/\r\nraddir=/2/\r\n");
    // Everything up to and including the equals sign is kept, with indentation and spelling.
    // Everything after it up to the line end is replaced, so the old quotes and trailing blanks
    // disappear.
    QTest::newRow("replace keeps key spelling")
        << QByteArray("[DEFAULTS]\r\n  RadDir = \"/old/\"  \r\n") << "raddir" << "/n/"
        << QByteArray("[DEFAULTS]\r\n  RadDir =/n/\r\n");
    QTest::newRow("replace keeps LF")
        << QByteArray("[defaults]\nraddir=/x/\ncurfile=/y\n") << "raddir" << "/n/"
        << QByteArray("[defaults]\nraddir=/n/\ncurfile=/y\n");
    // Replacing a value does not add a line end that was not there. Adding a key to such a file
    // does, as the rows further down show.
    QTest::newRow("replace last line without end")
        << QByteArray("[defaults]\r\nraddir=/x/") << "raddir" << "/n/"
        << QByteArray("[defaults]\r\nraddir=/n/");
    QTest::newRow("comment not taken for the key")
        << QByteArray("[defaults]\r\n;curfile=/c\r\nraddir=/r/\r\n") << "curfile" << "/n"
        << QByteArray("[defaults]\r\n;curfile=/c\r\nraddir=/r/\r\ncurfile=/n\r\n");
    // The new key goes directly below the last key of the section, not below the blank line and
    // comment that come before the next header.
    QTest::newRow("add after last key of section")
        << QByteArray("[defaults]\r\nraddir=/r/\r\n\r\n; next\r\n[other]\r\nk=v\r\n") << "curfile" << "/n"
        << QByteArray("[defaults]\r\nraddir=/r/\r\ncurfile=/n\r\n\r\n; next\r\n[other]\r\nk=v\r\n");
    QTest::newRow("add to section without keys")
        << QByteArray("[defaults]\r\n[other]\r\nk=v\r\n") << "raddir" << "/r/"
        << QByteArray("[defaults]\r\nraddir=/r/\r\n[other]\r\nk=v\r\n");
    QTest::newRow("add to first of two sections")
        << QByteArray("[defaults]\r\nraddir=/r/\r\n[defaults]\r\ncurfile=/c\r\n") << "curfile" << "/n"
        << QByteArray("[defaults]\r\nraddir=/r/\r\ncurfile=/n\r\n[defaults]\r\ncurfile=/c\r\n");
    // There is no line end in the file to copy, so CRLF is used, both to finish the header line
    // and after the new key.
    QTest::newRow("add after section at end without line end")
        << QByteArray("[defaults]") << "raddir" << "/r/"
        << QByteArray("[defaults]\r\nraddir=/r/\r\n");
    // The lone CR is completed to CRLF. Adding a full CRLF behind it would leave a stray CR in the
    // file.
    QTest::newRow("add after key ending in CR at end")
        << QByteArray("[defaults]\r\ncurfile=/c\r") << "raddir" << "/r/"
        << QByteArray("[defaults]\r\ncurfile=/c\r\nraddir=/r/\r\n");
    // The style comes from the file: it uses LF, so the unfinished last line and the new line both
    // get LF.
    QTest::newRow("add after key at end without line end")
        << QByteArray("[defaults]\nraddir=/r/") << "curfile" << "/n"
        << QByteArray("[defaults]\nraddir=/r/\ncurfile=/n\n");
    QTest::newRow("add section at end")
        << QByteArray("; c\r\n[other]\r\nraddir=/o/\r\n") << "raddir" << "/r/"
        << QByteArray("; c\r\n[other]\r\nraddir=/o/\r\n[defaults]\r\nraddir=/r/\r\n");
    QTest::newRow("add section to LF file without line end")
        << QByteArray("[other]\nk=v") << "raddir" << "/r/"
        << QByteArray("[other]\nk=v\n[defaults]\nraddir=/r/\n");
    QTest::newRow("add section after CR at end")
        << QByteArray("[other]\r\nk=v\r") << "raddir" << "/r/"
        << QByteArray("[other]\r\nk=v\r\n[defaults]\r\nraddir=/r/\r\n");
    // A key above the first header belongs to no section, so it is neither changed nor taken as a
    // match.
    QTest::newRow("key before sections left alone")
        << QByteArray("raddir=/o/\r\n") << "raddir" << "/r/"
        << QByteArray("raddir=/o/\r\n[defaults]\r\nraddir=/r/\r\n");
    // Holds a NUL, bytes that are not valid UTF-8 and a doubled CR. Decoding the whole file to
    // text and encoding it again would alter them, so lines that are not touched have to pass
    // through as bytes. The NUL is why raw is used.
    QTest::newRow("odd bytes kept")
        << raw("[x]\r\n\xff\xfe\0\x01=\x80\r\n\r\r\n[defaults]\r\nraddir=/o/\r\n") << "raddir" << "/r/"
        << raw("[x]\r\n\xff\xfe\0\x01=\x80\r\n\r\r\n[defaults]\r\nraddir=/r/\r\n");
}

void TestIniFile::writeString_existingFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    writeFile(before);
    TIniFile ini(iniPath());
    // Remembers curfile before the write. The question mark stands for an absent key, so a row
    // without curfile also checks that none appears.
    const QString curfile = ini.ReadString(QStringLiteral("defaults"), QStringLiteral("curfile"), QStringLiteral("?"));
    ini.WriteString(QStringLiteral("defaults"), key, value);
    QCOMPARE(fileBytes(), after);
    // Rows that write curfile itself are left out, since there the value is meant to change.
    if (key != u"curfile")
        QCOMPARE(ini.ReadString(QStringLiteral("defaults"), QStringLiteral("curfile"), QStringLiteral("?")), curfile);
}

// Values that must come back unchanged although they contain characters with a meaning in INI
// files.
void TestIniFile::writeString_roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("path") << "/home/user/rad files/";
    QTest::newRow("empty") << "";
    QTest::newRow("equals and semicolon") << "/a=b;c/";
    // Brackets within a value must not be read as a section header.
    QTest::newRow("brackets") << "/[defaults]/";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/caf\xc3\xa9/\xe2\x82\xac.rad");
    QTest::newRow("inner quote") << "/it's/";
}

void TestIniFile::writeString_roundTrip()
{
    QFETCH(QString, value);
    writeFile("[defaults]\r\nraddir=/old/\r\ncurfile=/old.rad\r\n");
    TIniFile ini(iniPath());
    ini.WriteString(QStringLiteral("defaults"), QStringLiteral("curfile"), value);
    QCOMPARE(ini.ReadString(QStringLiteral("defaults"), QStringLiteral("curfile"), QStringLiteral("d")), value);
    // The neighbouring key must survive as well, whatever the new value contains.
    QCOMPARE(ini.ReadString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("d")), QStringLiteral("/old/"));
}

// Written as it stands, the first value would turn into three lines and start a section of its
// own. WriteString has to refuse it, and a bare CR too, and leave the file alone.
void TestIniFile::writeString_lineBreak_refusedFileKept()
{
    const QByteArray before = "[defaults]\r\nraddir=/old/\r\n";
    writeFile(before);
    TIniFile ini(iniPath());
    for (const QString &value : {QStringLiteral("/a\n[evil]\nx=1"), QStringLiteral("/a\r/")}) {
        try {
            ini.WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), value);
            // Reached only if WriteString returns normally.
            QFAIL("no exception");
        } catch (const EIniFileException &e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(iniPath()));
        }
        QCOMPARE(fileBytes(), before);
    }
}

void TestIniFile::writeString_parentIsFile_throws()
{
    // A regular file stands where the path needs a folder, so the INI file can be neither opened
    // nor created there.
    const QString parent = m_dir->filePath(QStringLiteral("plain"));
    QFile file(parent);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = parent + QStringLiteral("/varrow.ini");

    TIniFile ini(path);
    try {
        ini.WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/x/"));
        QFAIL("no exception");
    } catch (const EIniFileException &e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(path));
    }
}

void TestIniFile::writeString_pathIsDirectory_throws()
{
    const QString path = m_dir->filePath(QStringLiteral("varrow.ini"));
    QVERIFY(QDir().mkdir(path));
    // A file inside makes the folder non-empty and lets the end of the test show that the failed
    // write did not remove or replace it.
    QFile keep(path + QStringLiteral("/keep"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();

    TIniFile ini(path);
    try {
        ini.WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/x/"));
        QFAIL("no exception");
    } catch (const EIniFileException &e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(path));
    }
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QFile::exists(path + QStringLiteral("/keep")));
}

void TestIniFile::writeString_readOnlyFolder_throws()
{
    const QByteArray before = "[defaults]\r\nraddir=/old/\r\n";
    writeFile(before);
    AsNobody::own(m_dir->path());
    AsNobody::own(iniPath());
    QFile::setPermissions(iniPath(), QFile::ReadOwner);
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);

    TIniFile ini(iniPath());
    QString message;
    try {
        const AsNobody nobody;
        ini.WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/x/"));
    } catch (const EIniFileException &e) {
        message = e.message();
    }
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(message, QStringLiteral("Unable to write to %1").arg(iniPath()));
    QCOMPARE(fileBytes(), before);
}

void TestIniFile::writeString_writtenInPlace_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("writable file in read-only folder") << true;
    QTest::newRow("hard link") << false;
}

// A settings file that cannot be replaced by a new one beside it still gets
// the setting: in a program folder only an administrator may write, or as
// one of two names of the file.
void TestIniFile::writeString_writtenInPlace()
{
    QFETCH(bool, readOnlyFolder);
    writeFile("[defaults]\r\nraddir=/old/\r\n");
    const QByteArray folder = QFile::encodeName(m_dir->path());
    const QString other = m_dir->filePath(QStringLiteral("shared.ini"));
    if (readOnlyFolder) {
        AsNobody::own(m_dir->path());
        AsNobody::own(iniPath());
        QCOMPARE(::chmod(folder.constData(), 0555), 0);
    } else {
        QCOMPARE(::link(QFile::encodeName(iniPath()).constData(), QFile::encodeName(other).constData()), 0);
    }
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QString message;
    try {
        std::optional<AsNobody> nobody;
        if (readOnlyFolder)
            nobody.emplace();
        TIniFile(iniPath()).WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/new/"));
    } catch (const EIniFileException &e) {
        message = e.message();
    }
    ::chmod(folder.constData(), 0755);
    QCOMPARE(message, QString());
    const QByteArray after = "[defaults]\r\nraddir=/new/\r\n";
    QCOMPARE(fileBytes(), after);
    if (!readOnlyFolder) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), after);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestIniFile::writeString_specialFile_throwsAndKeepsIt_data()
{
    addSpecialRows();
}

void TestIniFile::writeString_specialFile_throwsAndKeepsIt()
{
    QFETCH(Special, kind);
    if (!makeSpecialFile(kind, iniPath()))
        QSKIP("cannot make one here");
    const mode_t type = fileType();
    QString outcome;
    {
        const SpecialFileGuard safety(kind == Special::Fifo ? iniPath() : QString());
        try {
            TIniFile(iniPath()).WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), QStringLiteral("/x/"));
            outcome = QStringLiteral("written");
        } catch (const EIniFileException &e) {
            outcome = e.message();
        } catch (const std::bad_alloc &) {
            outcome = QStringLiteral("out of memory");
        }
        QVERIFY2(!safety.released(), "the write waited for a writer");
    }
    QCOMPARE(outcome, QStringLiteral("Unable to write to %1").arg(iniPath()));
    // Neither replaced by a file nor a file left beside it.
    QCOMPARE(fileType(), type);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("varrow.ini")});
}

// Starts only a QCoreApplication, so these tests need no display. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
