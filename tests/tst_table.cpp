#include "mainwindow.h"
#include "modal.h"

#include "widgets/maskedit.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QScrollBar>

// Gestures on the table and whether the grid's click event (which runs the
// selection handler) follows them.
class TestTable : public QObject
{
    Q_OBJECT
    MainWindowFixture f;
    StringGrid *grid() const { return f.grid(); }

    // Takes grid coordinates, where row 0 is the title row. The model holds entries alone, so grid
    // row 3 is model row 2. The point is in viewport coordinates and follows scrolling.
    QPoint cellCentre(int col, int row) const
    {
        return grid()->visualRect(grid()->gridModel()->index(row - 1, col)).center();
    }

private slots:
    void initTestCase() { initTestApplication(); }
    void init()
    {
        f.open();
        f.fill({{"t1", "1", "1", "1", "1"}, {"t2", "2", "2", "2", "2"}, {"t3", "3", "3", "3", "3"},
                {"t4", "4", "4", "4", "4"}, {"t5", "5", "5", "5", "5"}});
        grid()->setFocus();
        grid()->setRow(3);
    }
    void cleanup()
    {
        modal::closeAll();
        f.close();
    }

    void gesture_data();
    void gesture();
    void wheel_movesOneRowPerNotchOnlyWithFocus();
    void tab_leavesTheTable();
    void fixedColumn_staysInViewWhenScrolledSideways();
    void model_passesTester();
    void model_fromConstruction_passesTester();
    void cells_arePaintedAfterTheFixedColumn();
    void resetGrid_givesTitlesAndOneEmptyRow();
    void insertRow_beforeCurrentRow_data();
    void insertRow_beforeCurrentRow();
    void deleteRow_data();
    void deleteRow();
    void selection_setsCurRowAndRowFieldBeforeShowing();
};

enum Gesture { PressRed, PressGreen, PressBlue, PressIntensity, PressTexture, PressHeader, RightPress, DoubleClick,
               KeyUp, KeyDown, KeyLeft, KeyRight, KeyPageUp, KeyPageDown, KeyHome, KeyEnd, KeyCtrlHome, KeyCtrlEnd,
               KeyTyped, KeyEnter, KeyF2, CodeOtherRow, CodeSameRow, RowCountChange, CellWrite };
Q_DECLARE_METATYPE(Gesture)

void TestTable::gesture_data()
{
    QTest::addColumn<Gesture>("gesture");
    // The row to press for gestures on a cell, and the argument of setRow for the two code
    // gestures. The other gestures ignore it and pass 0.
    QTest::addColumn<int>("targetRow");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("rowAfter");

    QTest::newRow("press Red of another row") << PressRed << 5 << 1 << 5;
    QTest::newRow("press Green") << PressGreen << 2 << 1 << 2;
    QTest::newRow("press Blue") << PressBlue << 1 << 1 << 1;
    QTest::newRow("press Intensity") << PressIntensity << 4 << 1 << 4;
    // A press on a cell of the current row still raises click, whereas setRow with the current
    // row, further down, does not.
    QTest::newRow("press current row") << PressRed << 3 << 1 << 3;
    QTest::newRow("press Texture column") << PressTexture << 5 << 0 << 3;
    QTest::newRow("press header row") << PressHeader << 0 << 0 << 3;
    QTest::newRow("right press") << RightPress << 5 << 0 << 3;
    QTest::newRow("double-click: first press only") << DoubleClick << 5 << 1 << 5;
    QTest::newRow("Up") << KeyUp << 0 << 1 << 2;
    QTest::newRow("Down") << KeyDown << 0 << 1 << 4;
    // Left and Right step a row like Up and Down, from 3 to 2 and from 3 to 4, and Home and End go
    // to the first and last entry.
    QTest::newRow("Left") << KeyLeft << 0 << 1 << 2;
    QTest::newRow("Right") << KeyRight << 0 << 1 << 4;
    QTest::newRow("Page Up") << KeyPageUp << 0 << 1 << 1;
    QTest::newRow("Page Down") << KeyPageDown << 0 << 1 << 5;
    QTest::newRow("Home") << KeyHome << 0 << 1 << 1;
    QTest::newRow("End") << KeyEnd << 0 << 1 << 5;
    QTest::newRow("Ctrl+Home") << KeyCtrlHome << 0 << 1 << 1;
    QTest::newRow("Ctrl+End") << KeyCtrlEnd << 0 << 1 << 5;
    QTest::newRow("typing") << KeyTyped << 0 << 0 << 3;
    QTest::newRow("Enter") << KeyEnter << 0 << 0 << 3;
    QTest::newRow("F2") << KeyF2 << 0 << 0 << 3;
    QTest::newRow("code, another row") << CodeOtherRow << 1 << 1 << 1;
    QTest::newRow("code, same row") << CodeSameRow << 3 << 0 << 3;
    // Three rows are the title and two entries, so the current row has to drop from 3 to 2, and it
    // does so without a click.
    QTest::newRow("row count change") << RowCountChange << 0 << 0 << 2;
    QTest::newRow("cell write") << CellWrite << 0 << 0 << 3;
}

void TestTable::gesture()
{
    QFETCH(Gesture, gesture);
    QFETCH(int, targetRow);
    QFETCH(int, clicks);
    QFETCH(int, rowAfter);

    QSignalSpy spy(grid(), &StringGrid::click);
    // Mouse events must go to the viewport, since that is the widget that shows the cells; keys go
    // to the grid.
    QWidget *cells = grid()->viewport();
    switch (gesture) {
    case PressRed: QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(1, targetRow)); break;
    case PressGreen: QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(2, targetRow)); break;
    case PressBlue: QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(3, targetRow)); break;
    case PressIntensity: QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(4, targetRow)); break;
    case PressTexture:
        QTest::mouseClick(grid()->fixedColumnView()->viewport(), Qt::LeftButton, {}, cellCentre(0, targetRow));
        break;
    case PressHeader:
        QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid()->columnViewportPosition(2) + 10, 5));
        break;
    case RightPress: QTest::mouseClick(cells, Qt::RightButton, {}, cellCentre(1, targetRow)); break;
    case DoubleClick:
        // A double-click reaches a widget as an ordinary click followed by a double-click event,
        // so both are sent. One signal is expected for the pair.
        QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(1, targetRow));
        QTest::mouseDClick(cells, Qt::LeftButton, {}, cellCentre(1, targetRow));
        break;
    case KeyUp: QTest::keyClick(grid(), Qt::Key_Up); break;
    case KeyDown: QTest::keyClick(grid(), Qt::Key_Down); break;
    case KeyLeft: QTest::keyClick(grid(), Qt::Key_Left); break;
    case KeyRight: QTest::keyClick(grid(), Qt::Key_Right); break;
    case KeyPageUp: QTest::keyClick(grid(), Qt::Key_PageUp); break;
    case KeyPageDown: QTest::keyClick(grid(), Qt::Key_PageDown); break;
    case KeyHome: QTest::keyClick(grid(), Qt::Key_Home); break;
    case KeyEnd: QTest::keyClick(grid(), Qt::Key_End); break;
    case KeyCtrlHome: QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier); break;
    case KeyCtrlEnd: QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier); break;
    case KeyTyped: QTest::keyClicks(grid(), "x9"); break;
    case KeyEnter: QTest::keyClick(grid(), Qt::Key_Return); break;
    case KeyF2: QTest::keyClick(grid(), Qt::Key_F2); break;
    case CodeOtherRow:
    case CodeSameRow: grid()->setRow(targetRow); break;
    case RowCountChange: grid()->setRowCount(3); break;
    case CellWrite: grid()->setCells(1, 3, "9"); break;
    }
    QCOMPARE(spy.size(), clicks);
    QCOMPARE(grid()->Row(), rowAfter);
    // Nothing edits a cell in place.
    if (gesture == KeyTyped || gesture == KeyEnter || gesture == KeyF2)
        QCOMPARE(f.cell(1, 3), QByteArray("3"));
}

void TestTable::wheel_movesOneRowPerNotchOnlyWithFocus()
{
    QSignalSpy spy(grid(), &StringGrid::click);
    const QPoint at = cellCentre(2, 3);
    auto wheel = [&](int delta) {
        QWheelEvent event(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid()->viewport(), &event);
    };
    wheel(-120);
    QCOMPARE(grid()->Row(), 4);
    wheel(-240);
    QCOMPARE(grid()->Row(), 5);  // one more notch than rows left: stops at the last
    QCOMPARE(spy.size(), 2);
    wheel(120);
    QCOMPARE(grid()->Row(), 4);
    QCOMPARE(spy.size(), 3);

    f.edIntensity()->setFocus();
    QVERIFY(!grid()->hasFocus());
    wheel(120);
    QCOMPARE(grid()->Row(), 4);
    QCOMPARE(spy.size(), 3);
}

void TestTable::tab_leavesTheTable()
{
    QSignalSpy spy(grid(), &StringGrid::click);
    QTRY_VERIFY(grid()->hasFocus());
    QTest::keyClick(grid(), Qt::Key_Tab);
    QTRY_VERIFY(f.edIntensity()->hasFocus());
    QCOMPARE(grid()->Row(), 3);
    QCOMPARE(spy.size(), 0);
}

void TestTable::fixedColumn_staysInViewWhenScrolledSideways()
{
    f.window->resize(400, 300);
    // Five columns of 150 make 750 pixels in a window 400 wide, which forces a horizontal scroll
    // range. The layout may be done later, hence the wait for that range.
    grid()->setDefaultColWidth(150);
    QTRY_VERIFY(grid()->horizontalScrollBar()->maximum() > 0);
    grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum());
    QTableView *fixed = grid()->fixedColumnView();
    QVERIFY(fixed->isVisible());
    QCOMPARE(fixed->x(), grid()->frameWidth());
    QCOMPARE(fixed->width(), 150);
    QCOMPARE(fixed->model()->index(0, 0).data().toString(), QStringLiteral("t1"));
    // Rows scroll together.
    grid()->setRow(5);
    QCOMPARE(fixed->verticalScrollBar()->value(), grid()->verticalScrollBar()->value());
}

void TestTable::cells_arePaintedAfterTheFixedColumn()
{
    // Every cell of an entry shows its text, and the current row its highlight.
    const QImage image = grid()->viewport()->grab().toImage();
    const QColor base = grid()->palette().color(QPalette::Base);
    for (int row : {2, 3}) {
        for (int col = 1; col < 5; ++col) {
            // A pixel is taken off each side so that grid lines do not count as ink. Image pixels
            // are device pixels, so the loop scales by the device pixel ratio.
            const QRect r = grid()->visualRect(grid()->gridModel()->index(row - 1, col)).adjusted(1, 1, -1, -1);
            int inked = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    inked += image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio()) != base;
            QVERIFY2(inked > 0, qPrintable(QStringLiteral("cell %1,%2 is blank").arg(col).arg(row)));
        }
    }
}

void TestTable::model_passesTester()
{
    // Watches the model's signals from here on and reports an inconsistent change as a test
    // failure, so the calls below need no checks of their own.
    QAbstractItemModelTester tester(grid()->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.window->InsertRow("new", "0", "0", "0", "0");
    f.window->DeleteRow(2);
    f.window->ResetGrid();
    grid()->setRowCount(10);
    grid()->setCells(2, 4, "x");
}

// The tester watches the model from its first, empty state: the header row
// alone is no entry, so neither its arrival nor its going is announced.
void TestTable::model_fromConstruction_passesTester()
{
    GridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    model.setRowCount(1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(inserted.size(), 0);
    model.setRowCount(3);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    model.setCell(1, 2, "x");
    model.insertRow(1, {"new", "0", "0", "0", "0"});
    model.removeRow(2);
    model.setRowCount(1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(removed.size(), 2);
    model.setRowCount(0);
    QCOMPARE(removed.size(), 2);
    model.setRowCount(2);
    QCOMPARE(model.rowCount(), 1);
    model.replaceCells(CellStore());
    QCOMPARE(model.rowCount(), 0);
}

void TestTable::resetGrid_givesTitlesAndOneEmptyRow()
{
    QSignalSpy spy(grid(), &StringGrid::click);
    grid()->setRow(5);
    spy.clear();
    f.window->ResetGrid();
    QCOMPARE(grid()->RowCount(), 2);
    QCOMPARE(grid()->Row(), 1);
    const QByteArray titles[] = {"Texture", "Red", "Green", "Blue", "Intensity"};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(f.cell(c, 0), titles[c]);
        QCOMPARE(f.cell(c, 1), QByteArray());
    }
    QCOMPARE(spy.size(), 0);
    QCOMPARE(f.state().curRow, 5);
}

void TestTable::insertRow_beforeCurrentRow_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("first") << 1;
    QTest::newRow("middle") << 3;
    QTest::newRow("last") << 5;
}

// The new entry takes the number of the current row, and that entry and those below move down by
// one. With row 3 current, "new" is row 3, t3 becomes row 4 and t5 row 6.
void TestTable::insertRow_beforeCurrentRow()
{
    QFETCH(int, current);
    QSignalSpy spy(grid(), &StringGrid::click);
    grid()->setRow(current);
    spy.clear();
    const QByteArray moved = f.cell(0, current);
    f.window->InsertRow("new", "0", "0", "0", "0");
    QCOMPARE(grid()->RowCount(), 7);
    QCOMPARE(f.cell(0, current), QByteArray("new"));
    QCOMPARE(f.cell(4, current), QByteArray("0"));
    QCOMPARE(f.cell(0, current + 1), moved);
    QCOMPARE(f.cell(0, 6), QByteArray("t5"));
    QCOMPARE(grid()->Row(), current);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(f.rowField(), QString::number(current));
    QCOMPARE(f.totalField(), QStringLiteral("6"));
}

void TestTable::deleteRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<QByteArray>("textureAfter");
    // The row number stays and the next entry moves up into it, so deleting row 3 leaves t4 there.
    // Row 5 has no next entry, so row 4 becomes current instead.
    QTest::newRow("middle") << 3 << 3 << QByteArray("t4");
    QTest::newRow("last") << 5 << 4 << QByteArray("t4");
    QTest::newRow("first") << 1 << 1 << QByteArray("t2");
}

void TestTable::deleteRow()
{
    QFETCH(int, row);
    QFETCH(int, rowAfter);
    QFETCH(QByteArray, textureAfter);
    QSignalSpy spy(grid(), &StringGrid::click);
    grid()->setRow(row);
    spy.clear();
    f.window->DeleteRow(row);
    QCOMPARE(grid()->RowCount(), 5);
    QCOMPARE(grid()->Row(), rowAfter);
    QCOMPARE(f.cell(0, rowAfter), textureAfter);
    QCOMPARE(spy.size(), 0);

    // Down to the last entry row, which is emptied rather than removed.
    while (grid()->RowCount() > 2)
        f.window->DeleteRow(1);
    f.window->DeleteRow(1);
    QCOMPARE(grid()->RowCount(), 2);
    QCOMPARE(f.cell(0, 1), QByteArray());
    QCOMPARE(f.cell(0, 0), QByteArray("Texture"));
}

void TestTable::selection_setsCurRowAndRowFieldBeforeShowing()
{
    f.grid()->setCells(2, 4, "green?");
    modal::BoxRecord box;
    modal::acceptBox(&box);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(1, 4));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("'green?' is not a valid integer value."));
    QCOMPARE(f.state().curRow, 4);
    QCOMPARE(f.rowField(), QStringLiteral("4"));
    QCOMPARE(f.state().curRed, 4);  // converted before the failing cell
    // Pressing the same row again does not show it again.
    QSignalSpy spy(grid(), &StringGrid::click);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(1, 4));
    QCOMPARE(spy.size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestTable)
#include "tst_table.moc"
