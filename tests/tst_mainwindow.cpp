#include "mainwindow.h"
#include "modal.h"

#include "widgets/guard.h"
#include "widgets/maskedit.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QGroupBox>
#include <QSignalSpy>
#include <new>

class TestMainWindow : public QObject
{
    Q_OBJECT
    MainWindowFixture f;

private slots:
    // Runs once, before the first init, so the application is set up before any window opens.
    void initTestCase() { initTestApplication(); }
    void init() { f.open(); }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed check too, so a dialog may still be open here. It
        // is dealt with before the window goes.
        modal::closeAll();
        f.close();
    }

    void startup_captionAndStatus();
    void menu_data();
    void menu();
    void statusBar_panelsStayFixed();
    void columns_followPanelWidth_data();
    void columns_followPanelWidth();
    void columns_dragThenHeightOnlyResize();
    void exit_closesThroughClosePath();
    void exceptionBox_showsMessageWithFullStop();
    void exceptionBox_outOfMemorySaysSoInWords();
    void layout_sidePanelControls_data();
    void layout_sidePanelControls();
};

void TestMainWindow::startup_captionAndStatus()
{
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Corvale Varrow RAD Editor - ") + f.programPath() + "newRadFile.rad");
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QStringLiteral("1"));
    QCOMPARE(f.grid()->RowCount(), 2);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(f.cell(c, 1), QByteArray());
    QCOMPARE(f.cell(0, 0), QByteArray("Texture"));
    QCOMPARE(f.cell(4, 0), QByteArray("Intensity"));
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("0 , 0 , 0"));
    QCOMPARE(f.state().curRow, 1);
    QVERIFY(f.state().clipEmpty);
}

// Each item is written as object name, text and shortcut, split by bars. A dash as text marks a
// separator, and an empty last part means that the action has no shortcut.
void TestMainWindow::menu_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("File") << "File1" << "&File"
                          << QStringList{"itemFileNew|&New|", "itemFileOpen|&Open...|", "itemFileSave|&Save|",
                                         "itemFileSaveAs|Save &As...|", "N2|-|", "itemFileExit|E&xit|"};
    QTest::newRow("Edit") << "Edit1" << "&Edit"
                          << QStringList{"itemEditCut|Cu&t|Ctrl+X", "itemEditCopy|&Copy|Ctrl+C",
                                         "itemEditPaste|&Paste|Ctrl+V", "N5|-|", "itemEditInsert|&Insert...|",
                                         "N4|-|", "itemToolsOptions|&Options...|"};
    QTest::newRow("Tools") << "itemTools" << "&Tools"
                           << QStringList{"itemToolsImport|&Import Texture Dump...|", "N1|-|",
                                          "itemToolsClear|&Clear All Textures|"};
    QTest::newRow("Help") << "Help1" << "&Help" << QStringList{"Contents1|&Contents|", "itemHelpAbout|&About...|"};
}

void TestMainWindow::menu()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, items);

    auto *m = f.window->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    const QList<QAction *> actions = m->actions();
    QCOMPARE(actions.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        const QStringList parts = items[i].split(u'|');
        QCOMPARE(actions[i]->objectName(), parts[0]);
        if (parts[1] == QLatin1String("-")) {
            QVERIFY(actions[i]->isSeparator());
        } else {
            QCOMPARE(actions[i]->text(), parts[1]);
            QCOMPARE(actions[i]->shortcut(), QKeySequence(parts[2]));
            QVERIFY(actions[i]->isEnabled());
            QVERIFY(actions[i]->isVisible());
        }
    }
    const int position = QStringList{"File1", "Edit1", "itemTools", "Help1"}.indexOf(menu);
    QCOMPARE(f.child<QMenuBar>(u"menuMain"_s)->actions().at(position), m->menuAction());
}

void TestMainWindow::statusBar_panelsStayFixed()
{
    TStatusBar *bar = f.sBar();
    QCOMPARE(bar->panelText(0), QStringLiteral("Row"));
    QCOMPARE(bar->panelText(2), QStringLiteral("Total"));
    QCOMPARE(bar->panelText(4), QString());
    QCOMPARE(bar->findChild<QLabel *>("panel0")->width(), 32);
    QCOMPARE(bar->findChild<QLabel *>("panel1")->width(), 80);
    QCOMPARE(bar->findChild<QLabel *>("panel2")->width(), 32);
    QCOMPARE(bar->findChild<QLabel *>("panel3")->width(), 80);
    QVERIFY(bar->findChild<QLabel *>("panel0")->alignment() & Qt::AlignRight);
    QVERIFY(bar->findChild<QLabel *>("panel1")->alignment() & Qt::AlignLeft);

    f.action(u"itemFileNew"_s)->trigger();
    f.action(u"itemToolsClear"_s)->isEnabled();
    QCOMPARE(bar->panelText(0), QStringLiteral("Row"));
    QCOMPARE(bar->panelText(1), QStringLiteral("0"));
    QCOMPARE(bar->panelText(2), QStringLiteral("Total"));
    QCOMPARE(bar->panelText(3), QStringLiteral("0"));
    QCOMPARE(bar->panelText(4), QString());
}

// The rows fit (panel width - 30) / 5, rounded down: 456 gives 426 / 5 = 85, 454 gives 424 / 5 =
// 84, and 1000 gives exactly 194. The first two lie on either side of a rounding step.
void TestMainWindow::columns_followPanelWidth_data()
{
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("columnWidth");
    QTest::newRow("456") << 456 << 85;
    QTest::newRow("454") << 454 << 84;
    QTest::newRow("1000") << 1000 << 194;
}

void TestMainWindow::columns_followPanelWidth()
{
    QFETCH(int, panelWidth);
    QFETCH(int, columnWidth);

    f.window->resize(panelWidth + 174, 480);
    QTRY_COMPARE(f.child<TPanel>(u"pnlLeft"_s)->width(), panelWidth);
    QCOMPARE(f.grid()->DefaultColWidth(), columnWidth);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(f.grid()->columnWidth(c), columnWidth);
}

void TestMainWindow::columns_dragThenHeightOnlyResize()
{
    StringGrid *grid = f.grid();
    f.window->resize(456 + 174, 480);
    QTRY_COMPARE(grid->columnWidth(2), 85);

    // Drag the border between Green and Blue 40 pixels to the right.
    QHeaderView *header = grid->horizontalHeader();
    const int border = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    const QPoint from(border, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(header->viewport(), from + QPoint(20, 0));
    QTest::mouseMove(header->viewport(), from + QPoint(40, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
    QVERIFY2(grid->columnWidth(2) > 85, "the header border can be dragged");

    f.window->resize(456 + 174, 400);
    QTRY_COMPARE(f.child<TPanel>(u"pnlLeft"_s)->height(), f.window->centralWidget()->height() - f.sBar()->height());
    for (int c = 0; c < 5; ++c)
        QCOMPARE(grid->columnWidth(c), 85);
}

void TestMainWindow::exit_closesThroughClosePath()
{
    QSignalSpy destroyed(f.window, &QObject::destroyed);
    f.window->setAttribute(Qt::WA_DeleteOnClose);
    f.action(u"itemFileExit"_s)->trigger();
    QVERIFY(!f.window->isVisible());
    QTRY_COMPARE(destroyed.size(), 1);
    f.window = nullptr;
    QVERIFY2(!formMain, "formMain points at the deleted window");
}

void TestMainWindow::exceptionBox_showsMessageWithFullStop()
{
    // Selecting the empty entry row of a new table cannot show its colour.
    f.fill({{"a", "1", "2", "3", "4"}, {"", "", "", "", ""}});
    modal::BoxRecord box;
    modal::acceptBox(&box);
    f.grid()->setRow(2);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("CV Varrow"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("'' is not a valid integer value."));
    // The handler's earlier steps stand, and the window goes on working.
    QCOMPARE(f.state().curRow, 2);
    QCOMPARE(f.rowField(), QStringLiteral("2"));
    f.grid()->setRow(1);
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("1 , 2 , 3"));
}

void TestMainWindow::exceptionBox_outOfMemorySaysSoInWords()
{
    modal::BoxRecord box;
    modal::acceptBox(&box);
    guard([] { throw std::bad_alloc(); });
    QVERIFY(box.seen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("Not enough memory to complete the command."));
}

// Positions are relative to each widget's parent, as QWidget::geometry reports them, so rows can
// only be compared between widgets with the same parent.
void TestMainWindow::layout_sidePanelControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<bool>("bold");

    QTest::newRow("pnlColor") << "pnlColor" << QRect(12, 12, 145, 77) << "" << 13 << false;
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(12, 96, 145, 45) << " RGB " << 11 << false;
    QTest::newRow("lblRGB") << "lblRGB" << QRect(8, 20, 129, 16) << "0 , 0 , 0" << 13 << true;
    QTest::newRow("Label1") << "Label1" << QRect(12, 172, 40, 14) << "Intensity" << 11 << false;
    // The blanks after the 0 are part of the field's text and are compared too.
    QTest::newRow("edIntensity") << "edIntensity" << QRect(12, 196, 145, 24) << "0        " << 13 << false;
    // The six buttons form two columns, at x 12 and 88 with a gap of 6, and their rows are 36
    // pixels apart: 232, 268, 304.
    QTest::newRow("btnAdd10") << "btnAdd10" << QRect(12, 232, 70, 25) << "+ 10" << 13 << false;
    QTest::newRow("btnSub10") << "btnSub10" << QRect(88, 232, 70, 25) << "- 10" << 13 << false;
    QTest::newRow("btnAdd100") << "btnAdd100" << QRect(12, 268, 70, 25) << "+ 100" << 13 << false;
    QTest::newRow("btnSub100") << "btnSub100" << QRect(88, 268, 70, 25) << "- 100" << 13 << false;
    QTest::newRow("btnAdd1000") << "btnAdd1000" << QRect(12, 304, 70, 25) << "+ 1000" << 13 << false;
    QTest::newRow("btnSub1000") << "btnSub1000" << QRect(88, 304, 70, 25) << "- 1000" << 13 << false;
    QTest::newRow("btnApply") << "btnApply" << QRect(12, 344, 145, 57) << "APPLY CHANGES" << 15 << true;
}

void TestMainWindow::layout_sidePanelControls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, fontPixels);
    QFETCH(bool, bold);

    auto *w = f.window->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->font().pixelSize(), fontPixels);
    QCOMPARE(w->font().bold(), bold);
    QVERIFY(w->font().family().startsWith(QLatin1String("Arial")));
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(w))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        shown = button->text();
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        shown = box->title();
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        shown = edit->text();
    QCOMPARE(shown, text);
    if (qobject_cast<QAbstractButton *>(w))
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.child<TPanel>(u"pnlClient"_s)->width(), 170);
    QCOMPARE(f.child<TPanel>(u"Panel1"_s)->width(), 4);
}

// Starts a full QApplication, which the widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
