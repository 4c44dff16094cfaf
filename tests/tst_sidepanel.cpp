#include "mainwindow.h"
#include "modal.h"

#include "widgets/maskedit.h"

#include <QLabel>
#include <QToolButton>

class TestSidePanel : public QObject
{
    Q_OBJECT
    MainWindowFixture f;

    // Finds the button by object name, so the names in step_data must match those set in the
    // window.
    QToolButton *button(const QString &name) const { return f.window->findChild<QToolButton *>(name); }

private slots:
    void initTestCase() { initTestApplication(); }
    void init() { f.open(); }
    void cleanup()
    {
        // Also runs after a failed test, so a box still open is closed before its window goes.
        modal::closeAll();
        f.close();
    }

    void step_data();
    void step();
    void showRow_data();
    void showRow();
    void showRow_failureKeepsPanel_data();
    void showRow_failureKeepsPanel();
    void apply_writesWorkingCopyIntoCurRow();
    void apply_afterNewWithCurRowPastEnd_writesNothing();
    void splitColor_data();
    void splitColor();
};

// The field holds nine characters: shorter results are filled up with blanks, longer ones are cut.
// On an error the number stays as typed, but is still filled up, as the "abc" row shows.
void TestSidePanel::step_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("error");

    // A blank field counts as 0.
    QTest::newRow("empty +10") << QByteArray("         ") << "btnAdd10" << QByteArray("10       ") << "";
    QTest::newRow("0 -1000") << QByteArray("0        ") << "btnSub1000" << QByteArray("-1000    ") << "";
    // The sum is 1000000009, ten digits, of which the first nine remain.
    QTest::newRow("nine nines +10") << QByteArray("999999999") << "btnAdd10" << QByteArray("100000000") << "";
    QTest::newRow("-5 +100") << QByteArray("-5       ") << "btnAdd100" << QByteArray("95       ") << "";
    QTest::newRow("250 -10") << QByteArray("250      ") << "btnSub10" << QByteArray("240      ") << "";
    QTest::newRow("leading blanks +1000") << QByteArray("  7      ") << "btnAdd1000" << QByteArray("1007     ") << "";
    QTest::newRow("-100 of 0") << QByteArray("0") << "btnSub100" << QByteArray("-100     ") << "";
    // Outer blanks are ignored but an inner one is an error. The message quotes the text without
    // its trailing blanks.
    QTest::newRow("digits split by blank") << QByteArray("1 2      ") << "btnAdd10" << QByteArray("1 2      ")
                                           << "'1 2' is not a valid integer value.";
    QTest::newRow("lone minus") << QByteArray("-        ") << "btnSub10" << QByteArray("-        ")
                                << "'-' is not a valid integer value.";
    QTest::newRow("letters") << QByteArray("abc") << "btnAdd100" << QByteArray("abc      ")
                             << "'abc' is not a valid integer value.";
}

void TestSidePanel::step()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, button);
    QFETCH(QByteArray, result);
    QFETCH(QString, error);

    f.edIntensity()->setText(field);
    modal::BoxRecord box;
    if (!error.isEmpty())
        modal::acceptBox(&box);
    QTest::mouseClick(this->button(button), Qt::LeftButton);
    if (!error.isEmpty()) {
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, error);
    }
    QCOMPARE(f.edIntensity()->Text(), result);
    QCOMPARE(f.cell(4, 1), QByteArray());  // the table waits for Apply
}

void TestSidePanel::showRow_data()
{
    QTest::addColumn<QList<QByteArray>>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<int>>("components");
    QTest::addColumn<int>("swatch");
    QTest::addColumn<QByteArray>("intensity");

    // The colour has red in the lowest byte, then green and blue, with 02 on top: 255, 128, 0
    // gives 0x020080FF.
    QTest::newRow("plain") << QList<QByteArray>{"tex", "255", "128", "0", "300"} << "255 , 128 , 0"
                           << QList<int>{255, 128, 0} << (0x02000000 | 0x0080FF) << QByteArray("300      ");
    // The label shows the cell texts unchanged, while the globals get the numbers; "$1F" is
    // hexadecimal 31.
    QTest::newRow("texts as they stand") << QList<QByteArray>{"tex", "007", "+5", "$1F", "1"} << "007 , +5 , $1F"
                                         << QList<int>{7, 5, 31} << (0x02000000 | 0x1F0507) << QByteArray("1        ");
    // The parts are not cut to a byte, so red 256 carries into green: 0x02000100 shows as red 0,
    // green 1.
    QTest::newRow("256 is not clamped") << QList<QByteArray>{"tex", "256", "0", "0", "0"} << "256 , 0 , 0"
                                        << QList<int>{256, 0, 0} << (256 + 33554432) << QByteArray("0        ");
    // The sum is 0x01FFFFFF, so the borrow reaches the top byte and the swatch shows white.
    QTest::newRow("negative wraps") << QList<QByteArray>{"tex", "-1", "0", "0", "0"} << "-1 , 0 , 0"
                                    << QList<int>{-1, 0, 0} << (33554432 - 1) << QByteArray("0        ");
    QTest::newRow("ten character intensity") << QList<QByteArray>{"tex", "1", "2", "3", "1234567890"} << "1 , 2 , 3"
                                             << QList<int>{1, 2, 3} << (0x02030201) << QByteArray("123456789");
}

void TestSidePanel::showRow()
{
    QFETCH(QList<QByteArray>, row);
    QFETCH(QString, label);
    QFETCH(QList<int>, components);
    QFETCH(int, swatch);
    QFETCH(QByteArray, intensity);

    f.fill({{"first", "9", "9", "9", "9"}, row});
    f.grid()->setRow(2);  // the click shows the row
    QCOMPARE(f.lblRGB()->text(), label);
    QCOMPARE(f.state().curRed, components[0]);
    QCOMPARE(f.state().curGreen, components[1]);
    QCOMPARE(f.state().curBlue, components[2]);
    QCOMPARE(f.pnlColor()->Color(), swatch);
    QCOMPARE(f.edIntensity()->Text(), intensity);
    // The swatch shows the low three bytes.
    const QColor shown = f.pnlColor()->palette().color(QPalette::Window);
    QCOMPARE(shown, QColor(swatch & 0xFF, (swatch >> 8) & 0xFF, (swatch >> 16) & 0xFF));
}

void TestSidePanel::showRow_failureKeepsPanel_data()
{
    QTest::addColumn<QList<QByteArray>>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("red");

    // The last column is curRed after the failure. Red is converted and stored before green and
    // blue, so a valid red of 10 stays even though a later part fails; an empty red leaves the 1
    // of the row shown before.
    QTest::newRow("empty row") << QList<QByteArray>{"", "", "", "", ""} << "'' is not a valid integer value." << 1;
    QTest::newRow("red ok, green empty") << QList<QByteArray>{"t", "10", "", "3", "4"}
                                         << "'' is not a valid integer value." << 10;
    // A trailing blank is an error in a colour cell, unlike in the intensity field.
    QTest::newRow("blue with a blank") << QList<QByteArray>{"t", "10", "20", "3 ", "4"}
                                       << "'3 ' is not a valid integer value." << 10;
}

void TestSidePanel::showRow_failureKeepsPanel()
{
    QFETCH(QList<QByteArray>, row);
    QFETCH(QString, message);
    QFETCH(int, red);

    f.fill({{"a", "1", "2", "3", "77"}, row});
    f.grid()->setRow(1);  // already the current row: nothing is shown
    f.window->ShowRow(1);
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("1 , 2 , 3"));

    modal::BoxRecord box;
    modal::acceptBox(&box);
    f.grid()->setRow(2);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.text, message);
    QCOMPARE(f.state().curRed, red);
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("1 , 2 , 3"));
    QCOMPARE(f.pnlColor()->Color(), 0x02030201);
    QCOMPARE(f.edIntensity()->Text(), QByteArray("77       "));
    QCOMPARE(f.state().curRow, 2);
}

void TestSidePanel::apply_writesWorkingCopyIntoCurRow()
{
    f.fill({{"a", "007", "+5", "$1F", "1"}, {"b", "0", "0", "0", "0"}});
    f.grid()->setRow(2);
    f.grid()->setRow(1);
    f.edIntensity()->setText(QByteArray("250"));
    // Another row selected without showing it: Apply still writes curRow.
    f.grid()->selectRow(1);
    QTest::mouseClick(f.btnApply(), Qt::LeftButton);
    QCOMPARE(f.cell(0, 1), QByteArray("a"));
    QCOMPARE(f.cell(1, 1), QByteArray("7"));
    QCOMPARE(f.cell(2, 1), QByteArray("5"));
    QCOMPARE(f.cell(3, 1), QByteArray("31"));
    QCOMPARE(f.cell(4, 1), QByteArray("250      "));
    QCOMPARE(f.cell(1, 2), QByteArray("0"));
    QCOMPARE(f.rowField(), QStringLiteral("1"));
}

void TestSidePanel::apply_afterNewWithCurRowPastEnd_writesNothing()
{
    f.fill(QList<QList<QByteArray>>(10, {"a", "1", "1", "1", "1"}));
    f.grid()->setRow(10);
    f.action(u"itemFileNew"_s)->trigger();
    QTest::mouseClick(f.btnApply(), Qt::LeftButton);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(f.cell(c, 1), QByteArray());
}

void TestSidePanel::splitColor_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QList<int>>("components");
    QTest::newRow("black") << 0 << QList<int>{0, 0, 0};
    QTest::newRow("pure blue") << 0xFF0000 << QList<int>{0, 0, 255};
    QTest::newRow("mixed") << 0x123456 << QList<int>{0x56, 0x34, 0x12};
    // The top byte is ignored, so a swatch value can be split without masking it first.
    QTest::newRow("flag byte dropped") << 0x02FFFFFF << QList<int>{255, 255, 255};
    QTest::newRow("red only") << 0xFF << QList<int>{255, 0, 0};
}

void TestSidePanel::splitColor()
{
    QFETCH(int, color);
    QFETCH(QList<int>, components);
    f.window->SplitColor(color);
    QCOMPARE((QList<int>{f.state().curRed, f.state().curGreen, f.state().curBlue}), components);
}

QTEST_MAIN(TestSidePanel)
#include "tst_sidepanel.moc"
