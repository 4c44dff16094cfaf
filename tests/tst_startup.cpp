#include "files.h"
#include "mainwindow.h"
#include "modal.h"
#include "specialfile.h"

#include "widgets/maskedit.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <optional>

// Start-up, the settings file and closing, each on a program directory of
// its own.
class TestStartup : public QObject
{
    Q_OBJECT
    MainWindowFixture f;
    QTemporaryDir other;
    // Outlives the window, whose closing reads and writes the settings file.
    std::optional<SpecialFileGuard> safety;

    QString ini() const { return f.programPath() + "varrow.ini"; }
    // Serves both as prepared input and as the expected output of the first close, so it must
    // match the written format byte for byte.
    static QByteArray settings(const QString &raddir, const QString &curfile)
    {
        return "[defaults]\r\nraddir=" + raddir.toUtf8() + "\r\ncurfile=" + curfile.toUtf8() + "\r\n";
    }

private slots:
    void initTestCase() { initTestApplication(); }
    void cleanup()
    {
        modal::closeAll();
        f.close();
        safety.reset();
    }

    void firstStart_noSettingsFile();
    void firstStart_opensNewRadFileInProgramDir();
    void curfile_existing_isOpened();
    void curfile_notReopened_data();
    void curfile_notReopened();
    void curfile_unreadable_showsErrorAndKeepsNewTable_data();
    void curfile_unreadable_showsErrorAndKeepsNewTable();
    void exceptionBox_centredOnScreenUntilWindowShows_data();
    void exceptionBox_centredOnScreenUntilWindowShows();
    void curfile_specialFile_showsErrorAndKeepsNewTable_data();
    void curfile_specialFile_showsErrorAndKeepsNewTable();
    void raddir_usedByLaterNew();
    void settings_reading_data();
    void settings_reading();
    void close_keepsOtherSectionsAndLines();
    void close_settingsNotWritable_showsErrorAndStillEnds();
    void settingsFile_special_readsAsMissingAndCloseStillEnds_data();
    void settingsFile_special_readsAsMissingAndCloseStillEnds();
};

void TestStartup::firstStart_noSettingsFile()
{
    f.open();
    QCOMPARE(f.state().programDir, f.programPath());
    QCOMPARE(f.state().radDir, f.programPath());
    QCOMPARE(f.state().currentFile, f.programPath() + "newRadFile.rad");
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + f.programPath() + "newRadFile.rad");
    QCOMPARE(f.grid()->RowCount(), 2);
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QStringLiteral("1"));
    QCOMPARE(f.edIntensity()->Text(), QByteArray("0        "));
    QCOMPARE(f.pnlColor()->Color(), 0);
    QVERIFY(!QFile::exists(ini()));

    const QString program = f.programPath();
    f.window->close();
    QCOMPARE(readBytes(ini()), settings(program, program + "newRadFile.rad"));
}

void TestStartup::firstStart_opensNewRadFileInProgramDir()
{
    f.open([](const QString &dir) { writeBytes(dir + "newRadFile.rad", "b\t\t1 2 3 4\r\na\t\t5 6 7 8\r\n"); });
    QCOMPARE(f.cell(0, 1), QByteArray("a"));
    QCOMPARE(f.totalField(), QStringLiteral("2"));
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("5 , 6 , 7"));
}

void TestStartup::curfile_existing_isOpened()
{
    const QString rad = other.path() + "/level.rad";
    writeBytes(rad, "Wall_d\t\t1 1 1 10\r\nwall_b\t\t2 3 4 20\r\nWALL_c\t\t3 3 3 30\r\n");
    f.open([&](const QString &dir) { writeBytes(dir + "varrow.ini", settings(dir, rad)); });
    QCOMPARE(f.state().currentFile, rad);
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + rad);
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QStringLiteral("3"));
    QCOMPARE(f.cell(0, 1), QByteArray("wall_b"));
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("2 , 3 , 4"));
    QCOMPARE(f.edIntensity()->Text(), QByteArray("20       "));
    QCOMPARE(f.state().curRow, 1);
}

void TestStartup::curfile_notReopened_data()
{
    QTest::addColumn<QString>("curfile");
    QTest::newRow("missing path") << other.path() + "/gone.rad";
    // This path exists, so a check for mere existence would accept it.
    QTest::newRow("a directory") << other.path();
    QTest::newRow("empty value") << QString();
}

void TestStartup::curfile_notReopened()
{
    QFETCH(QString, curfile);
    f.open([&](const QString &dir) { writeBytes(dir + "varrow.ini", settings(dir, curfile)); });
    QCOMPARE(f.grid()->RowCount(), 2);
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QStringLiteral("1"));
    // The caption and Save keep naming the new table's file.
    QCOMPARE(f.state().currentFile, f.programPath() + "newRadFile.rad");
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + f.state().currentFile);
}

void TestStartup::curfile_unreadable_showsErrorAndKeepsNewTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // %1: the file
    QTest::newRow("empty line sorts first")
        << QByteArray("\r\n\r\nwall\t\t1 2 3 4\r\n") << QStringLiteral("'' is not a valid integer value.");
    QTest::newRow("text after a NUL byte")
        << QByteArray("tex1 1 2 3 4\ntex2 5 6 7 8\0tex3 9 9 9 9\ntex4 1 1 1 1\n", 52)
        << QStringLiteral("Cannot open file %1: it has text after a NUL byte, which saving would lose.");
}

void TestStartup::curfile_unreadable_showsErrorAndKeepsNewTable()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString rad = other.path() + "/broken.rad";
    writeBytes(rad, content);
    modal::BoxRecord box;
    f.dir = std::make_unique<QTemporaryDir>();
    setProgramDirForTesting(f.programPath());
    writeBytes(f.programPath() + "varrow.ini", settings(f.programPath(), rad));
    modal::acceptBox(&box);
    f.window = new TformMain();
    formMain = f.window;
    f.window->show();
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.text, message.contains(u"%1") ? message.arg(rad) : message);
    QCOMPARE(f.rowField(), QStringLiteral("0"));
    QCOMPARE(f.totalField(), QStringLiteral("0"));
    QCOMPARE(f.grid()->RowCount(), 2);
    QCOMPARE(f.state().currentFile, f.programPath() + "newRadFile.rad");
    // Save then writes the new table's file, never over the file it could not read.
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(rad), content);
}

void TestStartup::exceptionBox_centredOnScreenUntilWindowShows_data()
{
    QTest::addColumn<bool>("atStartUp");

    QTest::newRow("reopen at start-up") << true;
    QTest::newRow("open once shown")    << false;
}

void TestStartup::exceptionBox_centredOnScreenUntilWindowShows()
{
    QFETCH(bool, atStartUp);
    const QString rad = other.path() + "/colour.rad";
    writeBytes(rad, "wall\t\tx 2 3 4\r\n");
    modal::BoxRecord box;
    if (atStartUp) {
        // The box comes while the window is being shown, not yet on screen.
        modal::acceptBox(&box);
        f.open([&](const QString &dir) { writeBytes(dir + "varrow.ini", settings(dir, rad)); });
    } else {
        f.open();
        modal::acceptBox(&box);
        guard([&] { f.window->OpenRadFile(rad); });
    }
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.objectName, QStringLiteral("exceptionBox"));
    QCOMPARE(box.text, QStringLiteral("'x' is not a valid integer value."));
    QCOMPARE(box.owner.data(), f.window);

    const QPoint screen = f.window->screen()->availableGeometry().center();
    const QPoint window = f.window->frameGeometry().center();
    // The two places lie far apart, so the test tells them apart; the frame
    // the box gets once shown moves it by a pixel or two.
    QVERIFY((screen - window).manhattanLength() > 40);
    const QPoint expected = atStartUp ? screen : window;
    QVERIFY2((box.frame.center() - expected).manhattanLength() <= 8,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4, centre expected at %5,%6")
                            .arg(box.frame.x()).arg(box.frame.y()).arg(box.frame.width()).arg(box.frame.height())
                            .arg(expected.x()).arg(expected.y())));
}

void TestStartup::curfile_specialFile_showsErrorAndKeepsNewTable_data()
{
    addSpecialRows();
}

void TestStartup::curfile_specialFile_showsErrorAndKeepsNewTable()
{
    QFETCH(Special, kind);
    QTemporaryDir files;
    const QString curfile = specialFileIn(kind, files.path());
    if (curfile.isEmpty())
        QSKIP("cannot make one here");
    safety.emplace(kind == Special::Fifo ? curfile : QString());
    {
        modal::BoxCatcher boxes;
        f.open([&](const QString &dir) { writeBytes(dir + "varrow.ini", settings(dir, curfile)); });
        QVERIFY2(!safety->released(), "start-up waited for a writer");
        QCOMPARE(boxes.texts(), QStringList{"Cannot open file " + curfile + u'.'});
    }
    QCOMPARE(f.grid()->RowCount(), 2);
    QCOMPARE(f.rowField(), QStringLiteral("0"));
    QCOMPARE(f.totalField(), QStringLiteral("0"));
    QCOMPARE(f.state().currentFile, f.programPath() + "newRadFile.rad");
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + f.state().currentFile);
}

void TestStartup::raddir_usedByLaterNew()
{
    const QString raddir = other.path() + u'/';
    f.open([&](const QString &dir) {
        writeBytes(dir + "varrow.ini", "[defaults]\r\nraddir=" + raddir.toUtf8() + "\r\n");
    });
    QCOMPARE(f.state().radDir, raddir);
    QCOMPARE(f.state().currentFile, f.programPath() + "newRadFile.rad");
    f.action(u"itemFileNew"_s)->trigger();
    QCOMPARE(f.state().currentFile, raddir + "newRadFile.rad");
}

void TestStartup::settings_reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("raddir");

    // The program directory is created only when the window opens, so this mark stands for it and
    // settings_reading puts in the real path.
    const QString dir = QStringLiteral("<program>");
    QTest::newRow("missing key") << QByteArray("[defaults]\r\ncurfile=x\r\n") << dir;
    QTest::newRow("missing section") << QByteArray("[other]\r\nraddir=/x/\r\n") << dir;
    // A key that is present but empty gives an empty directory; only a missing key or section
    // falls back to the program directory.
    QTest::newRow("present empty") << QByteArray("[defaults]\r\nraddir=\r\n") << QString();
    // Section and key names match whatever their case.
    QTest::newRow("other case") << QByteArray("[DEFAULTS]\r\nRadDir=/some/where/\r\n") << "/some/where/";
    // Quotes around the value are removed.
    QTest::newRow("quoted") << QByteArray("[defaults]\r\nraddir=\"/q/\"\r\n") << "/q/";
    QTest::newRow("missing directory kept") << QByteArray("[defaults]\r\nraddir=/no/such/dir/\r\n") << "/no/such/dir/";
    // Longer values are cut: of the 3000 characters 2047 remain.
    QTest::newRow("2047 characters") << "[defaults]\r\nraddir=" + QByteArray(3000, 'a') + "\r\n" << QString(2047, u'a');
}

void TestStartup::settings_reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, raddir);
    f.open([&](const QString &dir) { writeBytes(dir + "varrow.ini", file); });
    QCOMPARE(f.state().radDir, raddir == u"<program>" ? f.programPath() : raddir);
}

void TestStartup::close_keepsOtherSectionsAndLines()
{
    const QByteArray before = "; my notes\r\n[window]\r\nleft=10\r\n\r\n[Defaults]\r\nRADDIR=/old/\r\nextra=1\r\n";
    // The settings file names /new/ at start-up and is changed while the
    // program runs.
    f.open([&](const QString &dir) { writeBytes(dir + "varrow.ini", "[defaults]\r\nraddir=/new/\r\n"); });
    writeBytes(ini(), before);
    const QString cur = f.state().currentFile;
    f.window->close();
    QCOMPARE(readBytes(ini()), QByteArray("; my notes\r\n[window]\r\nleft=10\r\n\r\n[Defaults]\r\nRADDIR=/new/\r\nextra=1\r\n"
                                         "curfile=") + cur.toUtf8() + "\r\n");
}

void TestStartup::close_settingsNotWritable_showsErrorAndStillEnds()
{
    f.open();
    // A directory where the settings file should be: it cannot be written.
    QVERIFY(QDir().mkdir(ini()));
    modal::BoxRecord box;
    modal::acceptBox(&box);
    QSignalSpy destroyed(f.window, &QObject::destroyed);
    f.window->setAttribute(Qt::WA_DeleteOnClose);
    f.action(u"itemFileExit"_s)->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.text, "Unable to write to " + ini() + u'.');
    QCOMPARE(box.caption, QStringLiteral("CV Varrow"));
    QTRY_COMPARE(destroyed.size(), 1);
    f.window = nullptr;
}

void TestStartup::settingsFile_special_readsAsMissingAndCloseStillEnds_data()
{
    addSpecialRows();
}

void TestStartup::settingsFile_special_readsAsMissingAndCloseStillEnds()
{
    QFETCH(Special, kind);
    bool made = false;
    const auto type = [&] {
        struct stat info;
        return ::lstat(QFile::encodeName(ini()).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    };
    mode_t before = 0;
    {
        modal::BoxCatcher boxes;
        // The FIFO's name is known once the program directory exists.
        f.open([&](const QString &dir) {
            safety.emplace(kind == Special::Fifo ? dir + "varrow.ini" : QString());
            made = makeSpecialFile(kind, dir + "varrow.ini");
        });
        if (!made)
            QSKIP("cannot make one here");
        before = type();
        QVERIFY2(!safety->released(), "start-up waited for a writer");
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(f.state().radDir, f.programPath());
        QCOMPARE(f.state().currentFile, f.programPath() + "newRadFile.rad");

        QSignalSpy destroyed(f.window, &QObject::destroyed);
        f.window->setAttribute(Qt::WA_DeleteOnClose);
        f.action(u"itemFileExit"_s)->trigger();
        QTRY_COMPARE(destroyed.size(), 1);
        f.window = nullptr;
        QVERIFY2(!safety->released(), "closing waited for a writer");
        QCOMPARE(boxes.texts(), QStringList{"Unable to write to " + ini() + u'.'});
    }
    QCOMPARE(type(), before);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
