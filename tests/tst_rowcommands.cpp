#include "mainwindow.h"
#include "modal.h"

#include "dialogs/entertext.h"
#include "widgets/maskedit.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TestRowCommands : public QObject
{
    Q_OBJECT
    MainWindowFixture f;

    // Answers the next text prompt: types `text`, then closes it as `how` says.
    struct PromptSeen {
        // Stays false when no prompt of the expected type turned up, so it is checked before the
        // other fields mean anything.
        bool seen = false;
        QString caption, prompt, initialText;
        bool editHasFocus = false;
    };
    // Has to be called before the command is triggered, since the tests look at the result as soon
    // as trigger() returns. The closure copies the text and the way of closing but holds only a
    // pointer to the record, so the record must outlive the answer.
    void answerPrompt(PromptSeen *seen, const QString &text, const QString &how)
    {
        modal::answer([=](QWidget *w) {
            auto *prompt = qobject_cast<TformEnterText *>(w);
            if (!prompt)
                return;
            seen->seen = true;
            seen->caption = prompt->windowTitle();
            seen->prompt = prompt->lblPrompt->text();
            seen->initialText = prompt->editText->text();
            // focusWidget() names the child that holds the focus within its window, so the check
            // does not depend on the window being the active one.
            seen->editHasFocus = prompt->focusWidget() == prompt->editText;
            QTest::keyClicks(prompt->editText, text);
            modal::closeAs(how, prompt, prompt->btnOkay, prompt->btnCancel, prompt->editText);
        });
    }

private slots:
    void initTestCase() { initTestApplication(); }
    void init()
    {
        f.open();
        f.fill({{"t1", "1", "2", "3", "4"}, {"t2", "5", "6", "7", "8"}, {"t3", "9", "10", "11", "12"}});
        f.grid()->setRow(2);
    }
    void cleanup()
    {
        modal::closeAll();
        QVERIFY(!formEnterText);
        f.close();
    }

    void insert_answers_data();
    void insert_answers();
    void insert_intoNewTable();
    void insert_promptOpensEmptyEachTime();
    void prompt_ampersandMarksAccessKey();
    void copyPaste_carriesLightValuesOnly();
    void paste_beforeAnyCopy_doesNothing();
    void cut_data();
    void cut();
    void cut_onlyEntry_reportsConversionError();
    void copyEmptyRow_thenPaste_reportsError();
    void shortcuts_winOverIntensityField();
    void shortcuts_fromTheTable();
    void clear_answeredBothWays_data();
    void clear_answeredBothWays();
};

void TestRowCommands::insert_answers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("inserted");

    QTest::newRow("OK") << "wall" << "ok" << true;
    QTest::newRow("Enter") << "wall" << "enter" << true;
    QTest::newRow("Cancel") << "wall" << "cancel" << false;
    QTest::newRow("Esc") << "wall" << "escape" << false;
    QTest::newRow("close box") << "wall" << "close box" << false;
    // An empty name inserts nothing even when accepted, while three blanks do make an entry: the
    // text is not trimmed, and a name already in the list is not refused.
    QTest::newRow("OK on empty") << "" << "ok" << false;
    QTest::newRow("blanks kept") << "  my wall " << "ok" << true;
    QTest::newRow("blanks only") << "   " << "ok" << true;
    QTest::newRow("duplicate name") << "t1" << "ok" << true;
}

void TestRowCommands::insert_answers()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(bool, inserted);

    const int curRowBefore = f.state().curRow;  // row 2, clicked in init()
    const QString label = f.lblRGB()->text();
    PromptSeen seen;
    answerPrompt(&seen, typed, how);
    f.action(u"itemEditInsert"_s)->trigger();
    QVERIFY(seen.seen);
    QCOMPARE(seen.caption, QStringLiteral("New Texture Entry"));
    QCOMPARE(seen.prompt, QStringLiteral("Enter the texture name EXACTLY as it appears\nin your WAD file"));
    QCOMPARE(seen.initialText, QString());
    QVERIFY(seen.editHasFocus);

    if (inserted) {
        QCOMPARE(f.grid()->RowCount(), 5);
        QCOMPARE(f.cell(0, 2), typed.toUtf8());
        for (int c = 1; c < 5; ++c)
            QCOMPARE(f.cell(c, 2), QByteArray("0"));
        QCOMPARE(f.cell(0, 3), QByteArray("t2"));
        QCOMPARE(f.grid()->Row(), 2);
        QCOMPARE(f.rowField(), QStringLiteral("2"));
        QCOMPARE(f.totalField(), QStringLiteral("4"));
    } else {
        QCOMPARE(f.grid()->RowCount(), 4);
        QCOMPARE(f.cell(0, 2), QByteArray("t2"));
    }
    QCOMPARE(f.state().curRow, curRowBefore);
    QCOMPARE(f.lblRGB()->text(), label);
}

void TestRowCommands::insert_intoNewTable()
{
    f.action(u"itemFileNew"_s)->trigger();
    PromptSeen seen;
    answerPrompt(&seen, "wall", "ok");
    f.action(u"itemEditInsert"_s)->trigger();
    QCOMPARE(f.grid()->RowCount(), 3);
    QCOMPARE(f.cell(0, 1), QByteArray("wall"));
    QCOMPARE(f.cell(0, 2), QByteArray());
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QStringLiteral("2"));
}

void TestRowCommands::insert_promptOpensEmptyEachTime()
{
    PromptSeen first, second;
    answerPrompt(&first, "typed then cancelled", "cancel");
    f.action(u"itemEditInsert"_s)->trigger();
    answerPrompt(&second, "", "cancel");
    f.action(u"itemEditInsert"_s)->trigger();
    QVERIFY(second.seen);
    QCOMPARE(second.initialText, QString());
}

void TestRowCommands::prompt_ampersandMarksAccessKey()
{
    TformEnterText prompt(f.window);
    prompt.lblPrompt->setText(QStringLiteral("/maps/a&b"));
    QLabel plain;
    // The two widths can only be compared if both labels use the same font.
    plain.setFont(prompt.lblPrompt->font());
    plain.setText(QStringLiteral("/maps/ab"));
    // The "&" takes no room: it is not shown.
    QCOMPARE(prompt.lblPrompt->sizeHint().width(), plain.sizeHint().width());
    // The buddy is what makes QLabel read "&" as the mark of an access key. Without one the
    // character would be drawn and the widths would differ.
    QCOMPARE(prompt.lblPrompt->buddy(), prompt.editText);
}

void TestRowCommands::copyPaste_carriesLightValuesOnly()
{
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    f.grid()->setRow(1);
    f.action(u"itemEditCopy"_s)->trigger();
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    f.grid()->setRow(3);
    const QString row = f.rowField(), total = f.totalField();
    f.action(u"itemEditPaste"_s)->trigger();
    QCOMPARE(f.cell(0, 3), QByteArray("t3"));
    QCOMPARE(f.cell(1, 3), QByteArray("1"));
    QCOMPARE(f.cell(4, 3), QByteArray("4"));
    QCOMPARE(f.state().curRow, 3);
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("1 , 2 , 3"));
    QCOMPARE(f.rowField(), row);
    QCOMPARE(f.totalField(), total);
    // Another file in between: the copied values still paste.
    f.action(u"itemFileNew"_s)->trigger();
    f.fill({{"other", "0", "0", "0", "0"}});
    f.action(u"itemEditPaste"_s)->trigger();
    QCOMPARE(f.cell(1, 1), QByteArray("1"));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardBefore);
}

void TestRowCommands::paste_beforeAnyCopy_doesNothing()
{
    QVERIFY(f.state().clipEmpty);
    const int before = f.state().curRow;
    f.action(u"itemEditPaste"_s)->trigger();
    QCOMPARE(f.cell(1, 2), QByteArray("5"));
    QCOMPARE(f.state().curRow, before);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestRowCommands::cut_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<QByteArray>("shownTexture");
    QTest::addColumn<QString>("label");
    // Cutting row 2 brings t3 up into its place. Cutting row 3 leaves nothing below, so the
    // selection steps back to row 2, which still holds t2.
    QTest::newRow("middle") << 2 << 2 << QByteArray("t3") << "9 , 10 , 11";
    QTest::newRow("last") << 3 << 2 << QByteArray("t2") << "5 , 6 , 7";
}

void TestRowCommands::cut()
{
    QFETCH(int, row);
    QFETCH(int, rowAfter);
    QFETCH(QByteArray, shownTexture);
    QFETCH(QString, label);

    f.grid()->setRow(row);
    const QByteArray cutRed = f.cell(1, row);
    f.action(u"itemEditCut"_s)->trigger();
    QCOMPARE(f.grid()->RowCount(), 3);
    QCOMPARE(f.grid()->Row(), rowAfter);
    QCOMPARE(f.cell(0, rowAfter), shownTexture);
    QCOMPARE(f.state().curRow, rowAfter);
    QCOMPARE(f.rowField(), QString::number(rowAfter));
    QCOMPARE(f.totalField(), QStringLiteral("2"));
    QCOMPARE(f.lblRGB()->text(), label);
    QVERIFY(!f.state().clipEmpty);
    QCOMPARE(f.state().clipRed, cutRed);
}

void TestRowCommands::cut_onlyEntry_reportsConversionError()
{
    f.fill({{"only", "1", "2", "3", "4"}});
    f.grid()->setRow(1);
    modal::BoxRecord box;
    modal::acceptBox(&box);
    f.action(u"itemEditCut"_s)->trigger();
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("'' is not a valid integer value."));
    QCOMPARE(f.grid()->RowCount(), 2);
    QCOMPARE(f.cell(0, 1), QByteArray());
    QCOMPARE(f.state().curRow, 1);
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QStringLiteral("1"));
    QCOMPARE(f.state().clipIntensity, QByteArray("4"));
}

void TestRowCommands::copyEmptyRow_thenPaste_reportsError()
{
    f.fill({{"a", "1", "2", "3", "4"}, {"", "", "", "", ""}});
    f.grid()->selectRow(1);  // the empty row, without showing it
    f.window->CopyRow(2);
    f.grid()->setRow(1);
    modal::BoxRecord box;
    modal::acceptBox(&box);
    f.action(u"itemEditPaste"_s)->trigger();
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("'' is not a valid integer value."));
    QCOMPARE(f.cell(0, 1), QByteArray("a"));
    QCOMPARE(f.cell(1, 1), QByteArray());
    QCOMPARE(f.cell(4, 1), QByteArray());
    QCOMPARE(f.state().curRow, 1);
}

void TestRowCommands::shortcuts_winOverIntensityField()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    TMaskEdit *field = f.edIntensity();
    field->setText(QByteArray("55"));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    f.grid()->setRow(1);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!f.state().clipEmpty);
    QCOMPARE(f.state().clipRed, QByteArray("1"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    f.grid()->setRow(3);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.cell(1, 3), QByteArray("1"));
    QCOMPARE(field->Text(), QByteArray("4        "));  // the pasted row is shown, not clipboard text

    field->setFocus();
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.grid()->RowCount(), 3);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestRowCommands::shortcuts_fromTheTable()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    StringGrid *grid = f.grid();
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    grid->setRow(1);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.state().clipRed, QByteArray("1"));
    grid->setRow(3);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.cell(1, 3), QByteArray("1"));
    QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.grid()->RowCount(), 3);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestRowCommands::clear_answeredBothWays_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    // -1 stands for no button. It picks the branch below that presses Esc, which has to count as
    // No.
    QTest::newRow("Esc") << -1 << false;
}

void TestRowCommands::clear_answeredBothWays()
{
    QFETCH(int, button);
    QFETCH(bool, cleared);

    const QString caption = f.window->windowTitle();
    f.window->CopyRow(1);
    f.grid()->setRow(3);
    modal::BoxRecord box;
    if (button == -1) {
        modal::answer([&box](QWidget *w) {
            auto *b = qobject_cast<QMessageBox *>(w);
            box.seen = true;
            box.caption = b->windowTitle();
            box.text = b->text();
            box.icon = b->icon();
            box.owner = b->parentWidget();
            QCOMPARE(b->defaultButton(), b->button(QMessageBox::Yes));
            QCOMPARE(b->button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
            QCOMPARE(b->button(QMessageBox::No)->text(), QStringLiteral("&No"));
            QTest::keyClick(b, Qt::Key_Escape);
        });
    } else {
        modal::acceptBox(&box, QMessageBox::StandardButton(button));
    }
    f.action(u"itemToolsClear"_s)->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("Confirm"));
    QCOMPARE(box.text, QStringLiteral("Clear the Texture List?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.owner.data(), f.window);
    if (cleared) {
        QCOMPARE(f.grid()->RowCount(), 2);
        QCOMPARE(f.rowField(), QStringLiteral("0"));
        QCOMPARE(f.totalField(), QStringLiteral("0"));
    } else {
        QCOMPARE(f.grid()->RowCount(), 4);
    }
    QCOMPARE(f.state().curRow, 3);
    QVERIFY(!f.state().clipEmpty);
    QCOMPARE(f.window->windowTitle(), caption);
}

QTEST_MAIN(TestRowCommands)
#include "tst_rowcommands.moc"
