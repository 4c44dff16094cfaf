#include "core/radfile.h"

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
    QTest::newRow("six fields") << QByteArray("tex 1 2 3 4 5") << Cells{"tex", "1", "2", "3", "4,5"};
    QTest::newRow("double blank in rest") << QByteArray("tex 1 2 3 4  5") << Cells{"tex", "1", "2", "3", "4,,5"};
    QTest::newRow("trailing comma") << QByteArray("tex 1 2 3 4,") << Cells{"tex", "1", "2", "3", "4,"};
    QTest::newRow("four fields") << QByteArray("tex 255 128 0") << Cells{"tex", "255", "128", "", "0"};
    QTest::newRow("three fields") << QByteArray("tex 255 128") << Cells{"tex", "255", "", "", "128"};
    QTest::newRow("two fields") << QByteArray("tex 255") << Cells{"tex", "", "", "", "255"};
    QTest::newRow("one word") << QByteArray("tex") << Cells{"", "", "", "", "tex"};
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
    QTest::newRow("empty red") << Cells{"tex", "", "1", "2", "3"} << Cells{"tex", "1", "2", "", "3"};
    QTest::newRow("empty intensity") << Cells{"tex", "1", "2", "3", ""} << Cells{"tex", "1", "2", "", "3"};
    QTest::newRow("empty blue only") << Cells{"tex", "1", "2", "", "4"} << Cells{"tex", "1", "2", "", "4"};
    QTest::newRow("all values empty") << Cells{"tex", "", "", "", ""} << Cells{"", "", "", "", "tex"};
    QTest::newRow("blank in name") << Cells{"my tex", "1", "2", "3", "4"} << Cells{"my", "tex", "1", "2", "3,4"};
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

QTEST_APPLESS_MAIN(TestRadFile)
#include "tst_radfile.moc"
