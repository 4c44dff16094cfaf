#include "files.h"

#include "core/exceptions.h"
#include "core/radfile.h"

#include <QTemporaryDir>
#include <QTest>

// The RAD line: how the reader cuts a line into five cells, and what
// survives a write and a read.
class TestRadFile : public QObject
{
    Q_OBJECT
private slots:
    void cut_data();
    void cut();
    void line_bytes();
    void roundTrip_data();
    void roundTrip();
    void readFile_data();
    void readFile();
    void readFile_missing();
    void readRadFile_textAfterNul_refused();
};

using Cells = QList<QByteArray>;

void TestRadFile::cut_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Cells>("cells");

    QTest::newRow("writer's form") << QByteArray("tex\t\t255 128 0 300") << Cells{"tex", "255", "128", "0", "300"};
    QTest::newRow("blanks around") << QByteArray("  tex\t\t255 128 0 300      ") << Cells{"tex", "255", "128", "0", "300"};
    QTest::newRow("commas") << QByteArray("tex,255,128,0,300") << Cells{"tex", "255", "128", "0", "300"};
    QTest::newRow("mixed runs") << QByteArray("tex  ,, 255\t128 ,0,300") << Cells{"tex", "255", "128", "0", "300"};
    // Everything from the fifth field on lands in the last cell, where each separator turns into a
    // comma of its own: the single blank gives "4,5", the double blank in the next row "4,,5".
    QTest::newRow("six fields") << QByteArray("tex 1 2 3 4 5") << Cells{"tex", "1", "2", "3", "4,5"};
    QTest::newRow("double blank in rest") << QByteArray("tex 1 2 3 4  5") << Cells{"tex", "1", "2", "3", "4,,5"};
    QTest::newRow("trailing comma") << QByteArray("tex 1 2 3 4,") << Cells{"tex", "1", "2", "3", "4,"};
    // With fewer than five fields the last one still goes to the last cell and the gap opens
    // before it: here 0 becomes the intensity and blue stays empty.
    QTest::newRow("four fields") << QByteArray("tex 255 128 0") << Cells{"tex", "255", "128", "", "0"};
    QTest::newRow("three fields") << QByteArray("tex 255 128") << Cells{"tex", "255", "", "", "128"};
    QTest::newRow("two fields") << QByteArray("tex 255") << Cells{"tex", "", "", "", "255"};
    QTest::newRow("one word") << QByteArray("tex") << Cells{"", "", "", "", "tex"};
    // A comma at the end still opens a field, so 3 stays in blue. Blanks at the end are trimmed
    // instead and would leave only four fields.
    QTest::newRow("comma after blue") << QByteArray("tex 1 2 3,") << Cells{"tex", "1", "2", "3", ""};
    QTest::newRow("word and comma") << QByteArray("tex,") << Cells{"tex", "", "", "", ""};
    QTest::newRow("leading comma") << QByteArray(",tex 1 2 3 4") << Cells{"", "tex", "1", "2", "3,4"};
    QTest::newRow("blank in name") << QByteArray("my tex 1 2 3 4") << Cells{"my", "tex", "1", "2", "3,4"};
    QTest::newRow("empty") << QByteArray("") << Cells{"", "", "", "", ""};
    QTest::newRow("blanks and tabs only") << QByteArray(" \t \t") << Cells{"", "", "", "", ""};
    QTest::newRow("empty red") << QByteArray("tex\t\t 1 2 3") << Cells{"tex", "1", "2", "", "3"};
    QTest::newRow("all values empty") << QByteArray("tex\t\t   ") << Cells{"", "", "", "", "tex"};
    QTest::newRow("import form") << QByteArray("tex\t\t0 0 0 0") << Cells{"tex", "0", "0", "0", "0"};
    QTest::newRow("import of empty line") << QByteArray("\t\t0 0 0 0") << Cells{"0", "0", "0", "", "0"};
    // The literal is split after \x02 because the hex escape would otherwise swallow the digit 5.
    QTest::newRow("control chars inside stay") << QByteArray("te\x01x 1 2 3 4\x02" "5")
                                               << Cells{"te\x01x", "1", "2", "3", "4\x02" "5"};
    QTest::newRow("8-bit name") << QByteArray("m\xe9tal\t\t1 2 3 4") << Cells{"m\xe9tal", "1", "2", "3", "4"};
}

void TestRadFile::cut()
{
    QFETCH(QByteArray, line);
    QFETCH(Cells, cells);
    RadFields fields;
    fields.cut(line);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(fields.cells()[size_t(c)].toByteArray(), cells[c]);
}

void TestRadFile::line_bytes()
{
    QCOMPARE(radLine("tex", "255", "128", "0", "300") + "\r\n",
             QByteArray::fromHex("7465780909323535203132382030203330300D0A"));
    // The six blanks after 300 are written out untrimmed: 18 bytes of text, 6 blanks and 2 for the
    // line end make 26.
    QCOMPARE((radLine("tex", "255", "128", "0", "300      ") + "\r\n").size(), 26);
    QCOMPARE(radLine("tex", "", "1", "2", "3"), QByteArray("tex\t\t 1 2 3"));
    QCOMPARE(radLine("tex", "", "", "", ""), QByteArray("tex\t\t   "));
}

void TestRadFile::roundTrip_data()
{
    QTest::addColumn<Cells>("written");
    QTest::addColumn<Cells>("read");

    QTest::newRow("plain") << Cells{"tex", "255", "128", "0", "300"} << Cells{"tex", "255", "128", "0", "300"};
    QTest::newRow("padded intensity") << Cells{"tex", "1", "2", "3", "300      "} << Cells{"tex", "1", "2", "3", "300"};
    // An empty red leaves a blank right after the two tabs. The reader takes all three as one
    // separator, so the values move left and blue comes out empty.
    QTest::newRow("empty red") << Cells{"tex", "", "1", "2", "3"} << Cells{"tex", "1", "2", "", "3"};
    QTest::newRow("empty intensity") << Cells{"tex", "1", "2", "3", ""} << Cells{"tex", "1", "2", "", "3"};
    QTest::newRow("empty blue only") << Cells{"tex", "1", "2", "", "4"} << Cells{"tex", "1", "2", "", "4"};
    QTest::newRow("all values empty") << Cells{"tex", "", "", "", ""} << Cells{"", "", "", "", "tex"};
    QTest::newRow("blank in name") << Cells{"my tex", "1", "2", "3", "4"} << Cells{"my", "tex", "1", "2", "3,4"};
    // The blank name and the tabs are trimmed off the front of the line, so 1 ends up as the name.
    QTest::newRow("blanks as name") << Cells{"   ", "1", "2", "3", "4"} << Cells{"1", "2", "3", "", "4"};
    QTest::newRow("any bytes") << Cells{"\xff\xfe\x80", "$1F", "+5", "007", "x"} << Cells{"\xff\xfe\x80", "$1F", "+5", "007", "x"};
}

void TestRadFile::roundTrip()
{
    QFETCH(Cells, written);
    QFETCH(Cells, read);
    const QByteArray line = radLine(written[0], written[1], written[2], written[3], written[4]);
    RadFields fields;
    fields.cut(line);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(fields.cells()[size_t(c)].toByteArray(), read[c]);
}

void TestRadFile::readFile_data()
{
    QTest::addColumn<bool>("dump");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Cells>>("rows");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("rad, sorted and cut")
        << false << QByteArray("wall\t\t1 2 3 4\nAbove 5,6\t7 8")
        << QList<Cells>{{"Above", "5", "6", "7", "8"}, {"wall", "1", "2", "3", "4"}} << true
        << QByteArray("Above\t\t5 6 7 8\r\nwall\t\t1 2 3 4\r\n");
    QTest::newRow("rad, no lines") << false << QByteArray() << QList<Cells>{{"", "", "", "", ""}} << false
                                   << QByteArray();
    QTest::newRow("rad, empty line first")
        << false << QByteArray("b 1 2 3 4\r\n\r\n")
        << QList<Cells>{{"", "", "", "", ""}, {"b", "1", "2", "3", "4"}} << true << QByteArray("b\t\t1 2 3 4\r\n");
    QTest::newRow("rad, NUL padding") << false << QByteArray("b 1 2 3 4\r\n\0\0", 13)
                                      << QList<Cells>{{"b", "1", "2", "3", "4"}} << true << QByteArray("b\t\t1 2 3 4\r\n");
    QTest::newRow("dump, names after NUL") << true << QByteArray("stone\0brick\r\n", 13)
                                           << QList<Cells>{{"stone", "0", "0", "0", "0"}} << true
                                           << QByteArray("stone\t\t0 0 0 0\r\n");
    QTest::newRow("dump") << true << QByteArray("stone\r\nbrick\r\n")
                          << QList<Cells>{{"brick", "0", "0", "0", "0"}, {"stone", "0", "0", "0", "0"}} << true
                          << QByteArray("brick\t\t0 0 0 0\r\nstone\t\t0 0 0 0\r\n");
}

// What Open and Import read into a new table, and what Save writes of it.
void TestRadFile::readFile()
{
    QFETCH(bool, dump);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Cells>, rows);
    QFETCH(bool, entries);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    writeBytes(path, bytes);

    const RadTable table = dump ? readTextureDump(path) : readRadFile(path);
    QCOMPARE(table.entries, entries);
    QCOMPARE(table.cells.rowCount(), rows.size() + 1);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(table.cells.cell(c, 0).toByteArray(), QByteArray(radTitles[size_t(c)]));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(table.cells.cell(c, r + 1).toByteArray(), rows[r][c]);

    QCOMPARE(radFileText(table.cells), saved);
    const QString out = dir.filePath(QStringLiteral("out.rad"));
    writeRadFile(table.cells, out);
    QCOMPARE(readBytes(out), saved);
}

void TestRadFile::readFile_missing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.rad"));
    QVERIFY_THROWS_EXCEPTION(EFOpenError, readRadFile(path));
    QVERIFY_THROWS_EXCEPTION(EFOpenError, readTextureDump(path));
}

void TestRadFile::readRadFile_textAfterNul_refused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nul.rad"));
    writeBytes(path, QByteArray("tex1 1 2 3 4\ntex2 5 6 7 8\0tex3 9 9 9 9\n", 39));
    try {
        readRadFile(path);
        QFAIL("read a file with text after a NUL byte");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot open file %1: it has text after a NUL byte, which saving would lose")
                                  .arg(path));
    }
}

QTEST_GUILESS_MAIN(TestRadFile)
#include "tst_radfile.moc"
