#include "files.h"
#include "mainwindow.h"
#include "modal.h"
#include "specialfile.h"

#include "core/loadsteps.h"
#include "core/safesave.h"
#include "widgets/maskedit.h"

#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <cerrno>

// Loading, saving and importing real files in a temporary folder.
class TestFileCommands : public QObject
{
    Q_OBJECT
    MainWindowFixture f;
    // Stays alive through cleanup; the old folder is deleted when the next init assigns a new one.
    std::unique_ptr<QTemporaryDir> folder;

    QString files() const { return folder->path(); }
    QString path(const QString &name) const { return files() + u'/' + name; }
    QList<QByteArray> textures() const
    {
        QList<QByteArray> t;
        for (int r = 1; r < f.grid()->RowCount(); ++r)
            t << f.cell(0, r);
        return t;
    }
    struct Before {
        QString caption, row, total, label, file;
        QList<QByteArray> cells;
        int curRow, gridRow, scroll;
        int32_t red, green, blue;
        TColor swatch;
        QByteArray intensity;
    };
    QList<QByteArray> cells() const
    {
        QList<QByteArray> all;
        for (int r = 0; r < f.grid()->RowCount(); ++r)
            for (int c = 0; c < 5; ++c)
                all << f.cell(c, r);
        return all;
    }
    Before before() const
    {
        return {f.window->windowTitle(), f.rowField(), f.totalField(), f.lblRGB()->text(), f.state().currentFile,
                cells(), f.state().curRow, f.grid()->Row(), f.grid()->verticalScrollBar()->value(),
                f.state().curRed, f.state().curGreen, f.state().curBlue, f.pnlColor()->Color(),
                f.edIntensity()->Text()};
    }
    void verifyUnchanged(const Before &b) const
    {
        QCOMPARE(f.window->windowTitle(), b.caption);
        QCOMPARE(f.rowField(), b.row);
        QCOMPARE(f.totalField(), b.total);
        QCOMPARE(f.lblRGB()->text(), b.label);
        QCOMPARE(f.state().currentFile, b.file);
        QCOMPARE(cells(), b.cells);
        QCOMPARE(f.state().curRow, b.curRow);
        QCOMPARE(f.grid()->Row(), b.gridRow);
        QCOMPARE(f.grid()->verticalScrollBar()->value(), b.scroll);
        QCOMPARE(f.state().curRed, b.red);
        QCOMPARE(f.state().curGreen, b.green);
        QCOMPARE(f.state().curBlue, b.blue);
        QCOMPARE(f.pnlColor()->Color(), b.swatch);
        QCOMPARE(f.edIntensity()->Text(), b.intensity);
    }
    // A table longer than the window, row 40 selected and scrolled to
    // somewhere else: a failed load must bring back every part of it.
    QByteArray openLongTable()
    {
        QByteArray bytes;
        for (int i = 10; i < 70; ++i)
            bytes += "long" + QByteArray::number(i) + "\t\t" + QByteArray::number(i) + " 2 3 " + QByteArray::number(i * 10) + "\r\n";
        writeBytes(path("long.rad"), bytes);
        f.window->OpenRadFile(path("long.rad"));
        f.grid()->setRow(40);
        f.grid()->verticalScrollBar()->setValue(f.grid()->verticalScrollBar()->maximum() / 3);
        return bytes;
    }

private slots:
    void initTestCase() { initTestApplication(); }
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        f.open();
        writeBytes(path("start.rad"), "start\t\t9 8 7 6\r\nsecond\t\t1 1 1 1\r\n");
        f.window->OpenRadFile(path("start.rad"));
    }
    void cleanup()
    {
        loadsteps::failForTesting(loadsteps::Step::None);
        safesave::setWriteFunctionForTesting(nullptr);
        modal::closeAll();
        f.close();
    }

    void open_loadRule_data();
    void open_loadRule();
    void open_sortsWithoutRegardToCase();
    void open_setsCaptionAndCurrentFile();
    void open_failure_changesNothing_data();
    void open_failure_changesNothing();
    void save_writesTableInOrder();
    void save_newTable_writesEmptyFile();
    void save_keepsBytesOfAnyEncoding_data();
    void save_keepsBytesOfAnyEncoding();
    void save_failure_keepsOldFile_data();
    void save_failure_keepsOldFile();
    void new_namesFileInRadDirWithoutSeparator();
    void import_data();
    void import();
    void import_failure_changesNothing_data();
    void import_failure_changesNothing();
    void load_specialFile_changesNothing_data();
    void load_specialFile_changesNothing();
};

void TestFileCommands::open_loadRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("textures");

    QTest::newRow("CR LF") << QByteArray("a\t\t1 1 1 1\r\nb\t\t1 1 1 1\r\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\t\t1 1 1 1\nb\t\t1 1 1 1\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\t\t1 1 1 1\rb\t\t1 1 1 1\r") << QList<QByteArray>{"a", "b"};
    QTest::newRow("mixed") << QByteArray("c\t\t1 1 1 1\ra\t\t1 1 1 1\nb\t\t1 1 1 1\r\n") << QList<QByteArray>{"a", "b", "c"};
    QTest::newRow("no final line end") << QByteArray("b\t\t1 1 1 1\r\na\t\t1 1 1 1") << QList<QByteArray>{"a", "b"};
    // NULs that only pad the end cost nothing when the text ends at the first.
    QTest::newRow("NUL padding at the end") << QByteArray("b\t\t1 1 1 1\r\na\t\t1 1 1 1\0\0\0", 25)
                                            << QList<QByteArray>{"a", "b"};
    QTest::newRow("NUL padding after the line end") << QByteArray("b\t\t1 1 1 1\r\na\t\t1 1 1 1\r\n\0", 25)
                                                    << QList<QByteArray>{"a", "b"};
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{""};
}

void TestFileCommands::open_loadRule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, textures);
    writeBytes(path("f.rad"), bytes);
    f.grid()->setRow(2);  // a click makes row 2 the current row
    const QString label = f.lblRGB()->text();
    f.window->OpenRadFile(path("f.rad"));
    QCOMPARE(this->textures(), textures);
    QCOMPARE(f.state().currentFile, path("f.rad"));
    if (bytes.isEmpty()) {
        // No lines: curRow and the side panel keep their values.
        QCOMPARE(f.state().curRow, 2);
        QCOMPARE(f.lblRGB()->text(), label);
    } else {
        QCOMPARE(f.state().curRow, 1);
        QCOMPARE(f.lblRGB()->text(), QStringLiteral("1 , 1 , 1"));
    }
}

void TestFileCommands::open_sortsWithoutRegardToCase()
{
    writeBytes(path("f.rad"), "Wall_d\t\t1 1 1 1\r\nwall_b\t\t1 1 1 1\r\nWALL_c\t\t1 1 1 1\r\nWALL_B\t\t1 1 1 1\r\n");
    f.window->OpenRadFile(path("f.rad"));
    const QList<QByteArray> t = textures();
    QCOMPARE(t.size(), 4);
    // wall_b and WALL_B are equal when case is ignored, so their mutual order is left open and the
    // pair is compared as a set. Plain byte order would fail here, as it puts wall_b last.
    QCOMPARE(QSet<QByteArray>(t.begin(), t.begin() + 2), (QSet<QByteArray>{"wall_b", "WALL_B"}));
    QCOMPARE(t[2], QByteArray("WALL_c"));
    QCOMPARE(t[3], QByteArray("Wall_d"));
}

void TestFileCommands::open_setsCaptionAndCurrentFile()
{
    QCOMPARE(f.state().currentFile, path("start.rad"));
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + path("start.rad"));
    QCOMPARE(f.cell(0, 1), QByteArray("second"));
    QCOMPARE(f.grid()->Row(), 1);
}

void TestFileCommands::open_failure_changesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<loadsteps::Step>("outOfMemory");
    const loadsteps::Step none = loadsteps::Step::None;
    const QByteArray good = "a\t\t1 1 1 1\r\nb\t\t2 2 2 2\r\n";
    const QString noMemory = QStringLiteral("Not enough memory to open %1.");
    QTest::newRow("no memory to read") << good << noMemory << loadsteps::Step::Read;
    QTest::newRow("no memory to sort") << good << noMemory << loadsteps::Step::Sort;
    QTest::newRow("no memory to build the rows") << good << noMemory << loadsteps::Step::Build;
    QTest::newRow("no memory to show row 1") << good << noMemory << loadsteps::Step::Show;

    QTest::newRow("missing") << QByteArray("<none>") << QStringLiteral("Cannot open file %1.") << none;
    QTest::newRow("a directory") << QByteArray("<dir>") << QStringLiteral("Cannot open file %1.") << none;
    QTest::newRow("empty line sorts first") << QByteArray("a\t\t1 1 1 1\r\n\r\n")
                                            << QStringLiteral("'' is not a valid integer value.") << none;
    QTest::newRow("two line ends at the end") << QByteArray("a\t\t1 1 1 1\r\n\r\n")
                                              << QStringLiteral("'' is not a valid integer value.") << none;
    QTest::newRow("first line too short") << QByteArray("a 1 2\r\nb\t\t1 1 1 1\r\n")
                                          << QStringLiteral("'' is not a valid integer value.") << none;
    QTest::newRow("colour not a number") << QByteArray("a\t\tred 1 1 1\r\n")
                                         << QStringLiteral("'red' is not a valid integer value.") << none;
    // Save would write the file without the text the load rule left out.
    const QString afterNul = QStringLiteral("Cannot open file %1: it has text after a NUL byte, which saving would lose.");
    QTest::newRow("text after a NUL byte")
        << QByteArray("tex1 1 2 3 4\ntex2 5 6 7 8\0tex3 9 9 9 9\ntex4 1 1 1 1\n", 52) << afterNul << none;
    QTest::newRow("a line end after a NUL byte") << QByteArray("a\t\t1 1 1 1\0\r\n", 13) << afterNul << none;
    QTest::newRow("NUL first") << QByteArray("\0a\t\t1 1 1 1\r\n", 13) << afterNul << none;
}

void TestFileCommands::open_failure_changesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(loadsteps::Step, outOfMemory);
    const QString target = path("bad.rad");
    if (bytes == "<dir>")
        QVERIFY(QDir().mkdir(target));
    else if (bytes != "<none>")
        writeBytes(target, bytes);
    const QByteArray previous = openLongTable();
    const Before b = before();

    modal::BoxRecord box;
    modal::acceptBox(&box);
    loadsteps::failForTesting(outOfMemory);
    guard([&] { f.window->OpenRadFile(target); });
    loadsteps::failForTesting(loadsteps::Step::None);
    QVERIFY(box.seen);
    QCOMPARE(box.text, message.contains(u"%1") ? message.arg(target) : message);
    verifyUnchanged(b);
    // Save writes the previous table to the previous file.
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(path("long.rad")), previous);
}

void TestFileCommands::save_writesTableInOrder()
{
    f.fill({{"tex", "255", "128", "0", "300"}, {"", "1", "1", "1", "1"}, {"pad", "1", "2", "3", "300      "}, {"   ", "", "", "", ""}});
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(path("start.rad")),
             QByteArray("tex\t\t255 128 0 300\r\npad\t\t1 2 3 300      \r\n   \t\t   \r\n"));
    QCOMPARE(f.state().currentFile, path("start.rad"));
}

void TestFileCommands::save_newTable_writesEmptyFile()
{
    f.close();
    f.openWithRadDir(files() + u'/');
    f.action(u"itemFileNew"_s)->trigger();
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(path("newRadFile.rad")), QByteArray());
}

void TestFileCommands::save_keepsBytesOfAnyEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("Latin-1") << QByteArray("m\xe9tal\t\t1 2 3 4\r\nz\xe9ro\t\t5 6 7 8\r\n")
                             << QByteArray("m\xe9tal\t\t1 2 3 4\r\nz\xe9ro\t\t5 6 7 8\r\n");
    QTest::newRow("UTF-8") << QByteArray("a\xc3\xa9t\xc3\xa9\t\t5 6 7 8\r\nb\xe2\x82\xac\t\t1 1 1 1\r\n")
                           << QByteArray("a\xc3\xa9t\xc3\xa9\t\t5 6 7 8\r\nb\xe2\x82\xac\t\t1 1 1 1\r\n");
    QTest::newRow("neither") << QByteArray("\xff\xfe\t\t0 0 0 0\r\n") << QByteArray("\xff\xfe\t\t0 0 0 0\r\n");
    // Open sorts the entries; each line's bytes go back as they came.
    QTest::newRow("mixed, out of order")
        << QByteArray("c\xff\xfe\t\t0 0 0 0\r\nb\xe9\t\t1 2 3 4\r\na\xc3\xa9\t\t5 6 7 8\r\n")
        << QByteArray("a\xc3\xa9\t\t5 6 7 8\r\nb\xe9\t\t1 2 3 4\r\nc\xff\xfe\t\t0 0 0 0\r\n");
}

void TestFileCommands::save_keepsBytesOfAnyEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    writeBytes(path("enc.rad"), bytes);
    f.window->OpenRadFile(path("enc.rad"));
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(path("enc.rad")), saved);
}

void TestFileCommands::save_failure_keepsOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing folder" << "Cannot create file %1.";
    QTest::newRow("target is a directory") << "directory" << "Cannot create file %1.";
    QTest::newRow("disk full") << "disk full" << "Stream write error.";
}

void TestFileCommands::save_failure_keepsOldFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QString target = path("start.rad");
    const QByteArray old = readBytes(path("start.rad"));
    // The current file is opened while it is a file, then stops being one.
    const auto openCopy = [&](const QString &name) {
        target = path(name);
        writeBytes(target, old);
        f.window->OpenRadFile(target);
    };
    if (failure == u"missing folder") {
        QVERIFY(QDir().mkdir(path("nowhere")));
        openCopy("nowhere/x.rad");
        QVERIFY(QDir(path("nowhere")).removeRecursively());
    } else if (failure == u"directory") {
        openCopy("dir.rad");
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir().mkdir(target));
    } else {
        safesave::setWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
    }
    modal::BoxRecord box;
    modal::acceptBox(&box);
    f.action(u"itemFileSave"_s)->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.text, message.contains(u"%1") ? message.arg(target) : message);
    QCOMPARE(readBytes(path("start.rad")), old);
    QCOMPARE(QDir(files()).entryList(QDir::Files | QDir::Hidden), QStringList{"start.rad"});
}

void TestFileCommands::new_namesFileInRadDirWithoutSeparator()
{
    f.close();
    f.openWithRadDir(QStringLiteral("/maps"));
    f.action(u"itemFileNew"_s)->trigger();
    QCOMPARE(f.state().currentFile, QStringLiteral("/mapsnewRadFile.rad"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Corvale Varrow RAD Editor - /mapsnewRadFile.rad"));
    QCOMPARE(f.rowField(), QStringLiteral("0"));
    QCOMPARE(f.totalField(), QStringLiteral("0"));
    QCOMPARE(f.grid()->RowCount(), 2);
}

void TestFileCommands::import_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("dump");
    QTest::addColumn<QString>("radName");
    QTest::addColumn<QList<QByteArray>>("textures");

    QTest::newRow("cut at first dot") << "walls.old.txt" << QByteArray("b\r\na\r\n") << "walls.rad"
                                      << QList<QByteArray>{"a", "b"};
    QTest::newRow("no dot") << "walls" << QByteArray("a\n") << "walls.rad" << QList<QByteArray>{"a"};
    QTest::newRow("leading dot") << ".hidden.txt" << QByteArray("a\n") << ".rad" << QList<QByteArray>{"a"};
    QTest::newRow("mixed case and repeats") << "m.txt" << QByteArray("Wall_d\nwall_b\nWALL_c\nWall_d\n") << "m.rad"
                                            << QList<QByteArray>{"wall_b", "WALL_c", "Wall_d", "Wall_d"};
    QTest::newRow("blanks around names") << "b.txt" << QByteArray("  zed  \nmid\n") << "b.rad"
                                         << QList<QByteArray>{"zed", "mid"};
    QTest::newRow("empty dump") << "e.txt" << QByteArray() << "e.rad" << QList<QByteArray>{""};
    QTest::newRow("nothing before NUL") << "n.txt" << QByteArray("\0a\n", 3) << "n.rad" << QList<QByteArray>{""};
    // Import never writes over the dump, so the names after a NUL are left out.
    QTest::newRow("names after NUL") << "t.txt" << QByteArray("c\nb\0a\n", 6) << "t.rad" << QList<QByteArray>{"b", "c"};
}

void TestFileCommands::import()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, dump);
    QFETCH(QString, radName);
    QFETCH(QList<QByteArray>, textures);

    f.close();
    f.openWithRadDir(files() + QStringLiteral("/rads/"));
    writeBytes(path(name), dump);
    f.window->importDump(path(name));
    QCOMPARE(f.state().currentFile, f.state().radDir + radName);
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + f.state().radDir + radName);
    QCOMPARE(this->textures(), textures);
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QString::number(textures.size()));
    if (!dump.isEmpty() && dump[0] != '\0') {
        for (int c = 1; c < 5; ++c)
            QCOMPARE(f.cell(c, 1), QByteArray("0"));
    }
    QVERIFY(!QFile::exists(f.state().radDir + radName));
    // Importing again gives the same name and table.
    f.window->importDump(path(name));
    QCOMPARE(f.state().currentFile, f.state().radDir + radName);
    QCOMPARE(this->textures(), textures);
}

void TestFileCommands::import_failure_changesNothing_data()
{
    QTest::addColumn<QByteArray>("dump");
    QTest::addColumn<QString>("message");
    QTest::addColumn<loadsteps::Step>("outOfMemory");
    const loadsteps::Step none = loadsteps::Step::None;
    QTest::newRow("missing") << QByteArray("<none>") << "Cannot open file %1." << none;
    QTest::newRow("empty line") << QByteArray("a\r\n\r\nb\r\n") << "'' is not a valid integer value." << none;
    QTest::newRow("two line ends at the end") << QByteArray("a\r\n\r\n") << "'' is not a valid integer value." << none;
    QTest::newRow("name with a blank first") << QByteArray("a b\r\nz\r\n") << "'b' is not a valid integer value." << none;
    const QString noMemory = QStringLiteral("Not enough memory to import %1.");
    QTest::newRow("no memory to read") << QByteArray("a\r\nb\r\n") << noMemory << loadsteps::Step::Read;
    QTest::newRow("no memory to sort") << QByteArray("a\r\nb\r\n") << noMemory << loadsteps::Step::Sort;
    QTest::newRow("no memory to build the rows") << QByteArray("a\r\nb\r\n") << noMemory << loadsteps::Step::Build;
    QTest::newRow("no memory to show row 1") << QByteArray("a\r\nb\r\n") << noMemory << loadsteps::Step::Show;
}

void TestFileCommands::import_failure_changesNothing()
{
    QFETCH(QByteArray, dump);
    QFETCH(QString, message);
    QFETCH(loadsteps::Step, outOfMemory);
    if (dump != "<none>")
        writeBytes(path("d.txt"), dump);
    const QByteArray previous = openLongTable();
    const Before b = before();
    modal::BoxRecord box;
    modal::acceptBox(&box);
    loadsteps::failForTesting(outOfMemory);
    guard([&] { f.window->importDump(path("d.txt")); });
    loadsteps::failForTesting(loadsteps::Step::None);
    QVERIFY(box.seen);
    QCOMPARE(box.text, message.contains(u"%1") ? message.arg(path("d.txt")) : message);
    verifyUnchanged(b);
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(path("long.rad")), previous);
}

void TestFileCommands::load_specialFile_changesNothing_data()
{
    QTest::addColumn<Special>("kind");
    QTest::addColumn<bool>("dump");
    for (const bool dump : {false, true})
        for (const auto &[name, kind] : specialKinds)
            QTest::addRow("%s, %s", dump ? "import" : "open", name) << kind << dump;
}

void TestFileCommands::load_specialFile_changesNothing()
{
    QFETCH(Special, kind);
    QFETCH(bool, dump);
    const QString target = specialFileIn(kind, files());
    if (target.isEmpty())
        QSKIP("cannot make one here");
    f.grid()->setRow(2);
    const Before b = before();
    {
        const SpecialFileGuard safety(kind == Special::Fifo ? target : QString());
        modal::BoxCatcher boxes;
        guard([&] { dump ? f.window->importDump(target) : f.window->OpenRadFile(target); });
        QVERIFY2(!safety.released(), "the load waited for a writer");
        QCOMPARE(boxes.texts(), QStringList{"Cannot open file " + target + u'.'});
    }
    verifyUnchanged(b);
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
