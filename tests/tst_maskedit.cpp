#include "widgets/maskedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// A window like the main one: the field, another control, and the window's
// own Cut, Copy and Paste actions on the standard keys.
struct Window {
    // Owns the field, the button and the actions as their parent, so the raw pointers below are
    // valid just as long as this Window.
    QWidget widget;
    TMaskEdit *field;
    QPushButton *other;
    QAction *cut;
    QAction *copy;
    QAction *paste;
    // The actions' handlers hold the addresses of these counters, so a Window has to stay where it
    // was built.
    int cuts = 0, copies = 0, pastes = 0;

    // The field is created before the button, which puts the button next in the tab order.
    // focusOut_keepsText() relies on that to move the focus with Tab.
    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        field = new TMaskEdit(&widget);
        field->setObjectName(QStringLiteral("edIntensity"));
        other = new QPushButton(QStringLiteral("other"), &widget);
        layout->addWidget(field);
        layout->addWidget(other);
        cut = addAction(QKeySequence(Qt::CTRL | Qt::Key_X), &cuts);
        copy = addAction(QKeySequence(Qt::CTRL | Qt::Key_C), &copies);
        paste = addAction(QKeySequence(Qt::CTRL | Qt::Key_V), &pastes);
    }

    // Adding the action to the widget makes its shortcut work across the active window, also while
    // the field has the focus. The shortcut fires unless the focused widget claims the key for
    // itself, which is what clipboardKeys_goToWindowActions() checks.
    QAction *addAction(const QKeySequence &keys, int *count)
    {
        auto *action = new QAction(&widget);
        action->setShortcut(keys);
        widget.addAction(action);
        QObject::connect(action, &QAction::triggered, [count] { ++*count; });
        return action;
    }

    // Returns false if the window does not become active or the field does not get the focus.
    // Callers must check it, because shortcuts and Tab need both.
    bool showActive()
    {
        widget.show();
        QApplication::setActiveWindow(&widget);
        if (!QTest::qWaitForWindowActive(&widget))
            return false;
        // Focus is asked for after activation, since hasFocus() is true only inside the active
        // window.
        field->setFocus();
        return field->hasFocus();
    }
};

class TestMaskEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void newField_readsNineBlanks();
    void programText_data();
    void programText();
    void textProperty_setsText();
    void typing_data();
    void typing();
    void accepts_data();
    void accepts();
    void paste_data();
    void paste();
    void cut_copiesAndEmpties();
    void contextMenuPaste_followsPositionRule();
    void clipboardKeys_goToWindowActions_data();
    void clipboardKeys_goToWindowActions();
    void clipboardKeys_withoutActions_doNothing_data();
    void clipboardKeys_withoutActions_doNothing();
    void undoKey_changesNothing();
    void focusOut_keepsText_data();
    void focusOut_keepsText();
};

void TestMaskEdit::initTestCase()
{
    // Redirects QStandardPaths to its test locations, so paths looked up through it do not lead to
    // the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestMaskEdit::init()
{
    // Runs before each data row too, so text left by one paste row cannot reach the next.
    QGuiApplication::clipboard()->clear();
}

void TestMaskEdit::newField_readsNineBlanks()
{
    TMaskEdit field;
    // An untouched field reads as nine blanks, not as an empty string.
    QCOMPARE(field.Text(), QByteArray(9, ' '));
    QCOMPARE(field.maxLength(), 9);
}

// Rows for text set by the program, which is fitted to nine characters but not checked against the
// position rule.
void TestMaskEdit::programText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("reads");

    // Two characters gain seven blanks on the right.
    QTest::newRow("short")        << QByteArray("10")          << QByteArray("10       ");
    QTest::newRow("empty")        << QByteArray("")            << QByteArray("         ");
    QTest::newRow("exactly nine") << QByteArray("123456789")   << QByteArray("123456789");
    // The tenth character, the 9, is dropped, so the cut is made on the right.
    QTest::newRow("ten digits")   << QByteArray("1000000009")  << QByteArray("100000000");
    QTest::newRow("letters kept") << QByteArray("ABCDEFGHIJK") << QByteArray("ABCDEFGHI");
    QTest::newRow("sign inside")  << QByteArray("1-2+3")       << QByteArray("1-2+3    ");
    QTest::newRow("layout text")  << QByteArray("0        ")   << QByteArray("0        ");
    QTest::newRow("tab kept")     << QByteArray("\t5")         << QByteArray("\t5       ");
    // Bytes above 0x7f must come back unchanged, one character for each byte: two bytes and seven
    // blanks make nine.
    QTest::newRow("8-bit bytes")  << QByteArray("\xe9\xff")    << QByteArray("\xe9\xff       ");
}

void TestMaskEdit::programText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, reads);

    TMaskEdit field;
    field.setText(text);
    QCOMPARE(field.Text(), reads);
    // Text() gives bytes and text() gives characters. Checking both shows that the field itself
    // holds the padding, and not just the value that Text() returns.
    QCOMPARE(field.text().size(), 9);
}

void TestMaskEdit::textProperty_setsText()
{
    TMaskEdit field;
    // setProperty() returns true only for a property declared in the class. A misspelt or
    // undeclared name would create a dynamic property and return false.
    QVERIFY(field.setProperty("Text", QByteArray("0")));
    QCOMPARE(field.Text(), QByteArray("0        "));
    QCOMPARE(field.property("Text").toByteArray(), QByteArray("0        "));
}

// A row gives the starting text, the cursor, the keys, and then the text and cursor expected
// afterwards. The cursor matters as much as the text, because it shows whether a key used up a
// position.
void TestMaskEdit::typing_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QByteArray>("reads");
    QTest::addColumn<int>("cursorAfter");

    auto keys = [](const QString &text) {
        QTestEventList list;
        list.addKeyClicks(text);
        return list;
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, int times = 1) {
        QTestEventList list;
        for (int i = 0; i < times; ++i)
            list.addKeyClick(k, m);
        return list;
    };
    // Joins two key lists. A QTestEventList deletes its events when it is destroyed, so those of b
    // are cloned; appending the same pointers would have them deleted twice.
    auto then = [](QTestEventList a, const QTestEventList &b) {
        for (const QTestEvent *e : b)
            a.append(e->clone());
        return a;
    };

    // The 1 replaces the 0 and the 2 replaces the blank after it, leaving the cursor at 2.
    QTest::newRow("digits overwrite")      << QByteArray("0        ") << 0 << keys("12")  << QByteArray("12       ") << 2;
    QTest::newRow("minus first")           << QByteArray("0        ") << 0 << keys("-5")  << QByteArray("-5       ") << 2;
    QTest::newRow("plus first")            << QByteArray("0        ") << 0 << keys("+7")  << QByteArray("+7       ") << 2;
    QTest::newRow("blank first")           << QByteArray("0        ") << 0 << keys(" 5")  << QByteArray(" 5       ") << 2;
    QTest::newRow("letter refused")        << QByteArray("0        ") << 0 << keys("a")   << QByteArray("0        ") << 0;
    // A sign or a blank is accepted at position 0 only, and a refused key leaves the cursor where
    // it was.
    QTest::newRow("minus refused later")   << QByteArray("1        ") << 1 << keys("-")   << QByteArray("1        ") << 1;
    QTest::newRow("blank refused later")   << QByteArray("12       ") << 1 << keys(" ")   << QByteArray("12       ") << 1;
    // The x does not use up position 1, so the 4 still lands there.
    QTest::newRow("refused then digit")    << QByteArray("         ") << 1 << keys("x4")  << QByteArray(" 4       ") << 2;
    QTest::newRow("overwrites, no shift")  << QByteArray("12345    ") << 1 << keys("9")   << QByteArray("19345    ") << 2;
    QTest::newRow("digit after empty")     << QByteArray("         ") << 3 << keys("7")   << QByteArray("   7     ") << 4;
    // The ninth digit moves the cursor to 9, past the last position, so the final 0 has nowhere to
    // go.
    QTest::newRow("stops at nine")         << QByteArray("         ") << 0 << keys("1234567890") << QByteArray("123456789") << 9;
    QTest::newRow("nothing at end")        << QByteArray("123456789") << 9 << keys("5")   << QByteArray("123456789") << 9;
    QTest::newRow("keypad digit")          << QByteArray("0        ") << 0 << key(Qt::Key_5, Qt::KeypadModifier) << QByteArray("5        ") << 1;
    QTest::newRow("backspace empties")     << QByteArray("123      ") << 3 << key(Qt::Key_Backspace) << QByteArray("12       ") << 2;
    // Backspace blanks the position before the cursor and steps back onto it. The 345 to the right
    // does not close up.
    QTest::newRow("backspace keeps rest")  << QByteArray("12345    ") << 2 << key(Qt::Key_Backspace) << QByteArray("1 345    ") << 1;
    QTest::newRow("backspace at start")    << QByteArray("12       ") << 0 << key(Qt::Key_Backspace) << QByteArray("12       ") << 0;
    // Three presses take the cursor from 3 to 0, and the fourth finds nothing before it.
    QTest::newRow("backspace all")         << QByteArray("-42      ") << 3 << key(Qt::Key_Backspace, Qt::NoModifier, 4) << QByteArray("         ") << 0;
    QTest::newRow("delete empties")        << QByteArray("12345    ") << 1 << key(Qt::Key_Delete) << QByteArray("1 345    ") << 1;
    // Delete blanks the position at the cursor without moving, so the second press meets the same
    // blank and the 3 survives.
    QTest::newRow("delete twice")          << QByteArray("12345    ") << 1 << key(Qt::Key_Delete, Qt::NoModifier, 2) << QByteArray("1 345    ") << 1;
    QTest::newRow("delete at end")         << QByteArray("123456789") << 9 << key(Qt::Key_Delete) << QByteArray("123456789") << 9;
    // An accepted key blanks the whole selection and is then written at its start, which leaves a
    // single 9 with the cursor at 1.
    QTest::newRow("select all, type")      << QByteArray("12345    ") << 0 << then(key(Qt::Key_A, Qt::ControlModifier), keys("9")) << QByteArray("9        ") << 1;
    QTest::newRow("select all, minus")     << QByteArray("12345    ") << 0 << then(key(Qt::Key_A, Qt::ControlModifier), keys("-")) << QByteArray("-        ") << 1;
    // A refused key must not blank the selection. The cursor is at 9 because that is where
    // selecting all put it.
    QTest::newRow("select all, letter")    << QByteArray("12345    ") << 0 << then(key(Qt::Key_A, Qt::ControlModifier), keys("x")) << QByteArray("12345    ") << 9;
    QTest::newRow("select all, delete")    << QByteArray("12345    ") << 0 << then(key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_Delete)) << QByteArray("         ") << 0;
    QTest::newRow("select all, backspace") << QByteArray("12345    ") << 5 << then(key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_Backspace)) << QByteArray("         ") << 0;
    // Two steps right from 1 select the 2 and the 3. The 7 takes position 1 and position 2 stays
    // blank, so the 45 does not move.
    QTest::newRow("selection, type")       << QByteArray("12345    ") << 1 << then(key(Qt::Key_Right, Qt::ShiftModifier, 2), keys("7")) << QByteArray("17 45    ") << 2;
    // The plus is judged at the start of the selection, position 1, where signs are refused. The
    // cursor stays at 3, the moving end of the selection.
    QTest::newRow("selection, refused")    << QByteArray("12345    ") << 1 << then(key(Qt::Key_Right, Qt::ShiftModifier, 2), keys("+")) << QByteArray("12345    ") << 3;
    QTest::newRow("home, then type")       << QByteArray("12345    ") << 5 << then(key(Qt::Key_Home), keys("8")) << QByteArray("82345    ") << 1;
    // The padding is real text, so End goes to 9 and not to the position after the 2. The 3 is
    // therefore refused.
    QTest::newRow("end, then type")        << QByteArray("12       ") << 0 << then(key(Qt::Key_End), keys("3")) << QByteArray("12       ") << 9;
    QTest::newRow("left, then type")       << QByteArray("12       ") << 2 << then(key(Qt::Key_Left), keys("0")) << QByteArray("10       ") << 2;
    QTest::newRow("letters set, typed over") << QByteArray("ABCDEFGHI") << 0 << keys("12") << QByteArray("12CDEFGHI") << 2;
    // From here on come key combinations that a plain QLineEdit uses, on some platforms, to delete
    // a word or a whole stretch of the line. Here they must change neither text nor cursor.
    QTest::newRow("ctrl+backspace ignored") << QByteArray("12345    ") << 5 << key(Qt::Key_Backspace, Qt::ControlModifier) << QByteArray("12345    ") << 5;
    QTest::newRow("ctrl+delete ignored")   << QByteArray("12345    ") << 0 << key(Qt::Key_Delete, Qt::ControlModifier) << QByteArray("12345    ") << 0;
    QTest::newRow("ctrl+k ignored")        << QByteArray("12345    ") << 0 << key(Qt::Key_K, Qt::ControlModifier) << QByteArray("12345    ") << 0;
    QTest::newRow("ctrl+u ignored")        << QByteArray("12345    ") << 3 << key(Qt::Key_U, Qt::ControlModifier) << QByteArray("12345    ") << 3;
}

void TestMaskEdit::typing()
{
    QFETCH(QByteArray, start);
    QFETCH(int, cursor);
    QFETCH(QTestEventList, keys);
    QFETCH(QByteArray, reads);
    QFETCH(int, cursorAfter);

    TMaskEdit field;
    field.setText(start);
    // The cursor is placed after the text, because setting the text of a line edit moves its
    // cursor.
    field.setCursorPosition(cursor);
    // The events go straight to the field, so it need not be shown or have the focus.
    keys.simulate(&field);
    QCOMPARE(field.Text(), reads);
    QCOMPARE(field.text().size(), 9);
    QCOMPARE(field.cursorPosition(), cursorAfter);
}

// Each row holds a set of characters that must all get the same answer at one position. Position 8
// is the last valid one.
void TestMaskEdit::accepts_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("first: digits")      << 0 << QStringLiteral("0123456789") << true;
    QTest::newRow("first: sign, blank") << 0 << QStringLiteral("+- ")        << true;
    QTest::newRow("first: others")      << 0 << QStringLiteral("aZ.,$x\t")   << false;
    QTest::newRow("later: digits")      << 8 << QStringLiteral("0123456789") << true;
    QTest::newRow("later: sign, blank") << 1 << QStringLiteral("+- ")        << false;
    // Unicode counts this character as a digit, but only 0 to 9 are accepted.
    QTest::newRow("arabic-indic digit") << 1 << QStringLiteral("\u0663")     << false;
    QTest::newRow("past the end")       << 9 << QStringLiteral("5")          << false;
}

void TestMaskEdit::accepts()
{
    QFETCH(int, pos);
    QFETCH(QString, chars);
    QFETCH(bool, accepted);

    // The failure message names the character, since the row name covers the whole set.
    for (QChar c : chars)
        QVERIFY2(TMaskEdit::accepts(pos, c) == accepted, qPrintable(QString(c)));
}

// When selectLength is 0, selectFrom is a plain cursor position.
void TestMaskEdit::paste_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("reads");

    QTest::newRow("digits at cursor")     << QByteArray("         ") << 0 << 0 << QStringLiteral("250")   << QByteArray("250      ");
    QTest::newRow("overwrites")           << QByteArray("123456789") << 2 << 0 << QStringLiteral("00")    << QByteArray("120056789");
    // Refused characters are skipped without using a position, so the digits end up side by side.
    QTest::newRow("refused dropped")      << QByteArray("         ") << 0 << 0 << QStringLiteral("1,2x3") << QByteArray("123      ");
    QTest::newRow("sign first")           << QByteArray("         ") << 0 << 0 << QStringLiteral("-15")   << QByteArray("-15      ");
    // Pasting starts at 1, where the minus is refused, and the 1 and 5 go to positions 1 and 2.
    QTest::newRow("sign later dropped")   << QByteArray("1        ") << 1 << 0 << QStringLiteral("-15")   << QByteArray("115      ");
    // Only positions 7 and 8 are left, so the 345 is lost.
    QTest::newRow("cut at nine")          << QByteArray("         ") << 7 << 0 << QStringLiteral("12345") << QByteArray("       12");
    // The line break is dropped, and the selected positions that receive no digit turn blank.
    QTest::newRow("replaces selection")   << QByteArray("123456789") << 0 << 9 << QStringLiteral("42\n")  << QByteArray("42       ");
    // With no acceptable character on the clipboard the selection stays as it was, just as with a
    // refused key.
    QTest::newRow("nothing fits, kept")   << QByteArray("123456789") << 0 << 9 << QStringLiteral("abc")   << QByteArray("123456789");
}

void TestMaskEdit::paste()
{
    QFETCH(QByteArray, start);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, reads);

    TMaskEdit field;
    field.setText(start);
    if (selectLength > 0)
        field.setSelection(selectFrom, selectLength);
    else
        field.setCursorPosition(selectFrom);
    QGuiApplication::clipboard()->setText(clipboard);
    field.paste();
    QCOMPARE(field.Text(), reads);
}

void TestMaskEdit::cut_copiesAndEmpties()
{
    TMaskEdit field;
    field.setText("12345");
    // Selects positions 1 to 3. Cutting blanks them in place, so the 5 stays at position 4.
    field.setSelection(1, 3);
    field.cut();
    QCOMPARE(field.Text(), QByteArray("1   5    "));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("234"));
}

void TestMaskEdit::contextMenuPaste_followsPositionRule()
{
    Window w;
    QVERIFY(w.showActive());
    w.field->setText("");
    w.field->setCursorPosition(0);
    // The blank would fall on position 1, where it is refused, so both sevens end up next to each
    // other.
    QGuiApplication::clipboard()->setText(QStringLiteral("7 7"));

    bool answered = false;
    // Must be queued before the event is sent. The result is checked right after sendEvent() with
    // no event loop in between, so this can run only while the menu keeps sendEvent() from
    // returning.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            // Compares the exact label, mnemonic mark included. If the label changes, answered
            // stays false and the slot fails there.
            if (action->text() == QStringLiteral("&Paste")) {
                answered = true;
                action->trigger();
            }
        }
        // Closes the menu even if no entry matched, as otherwise sendEvent() would go on waiting
        // for it.
        menu->close();
    });
    const QPoint at = w.field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.field->mapToGlobal(at));
    QApplication::sendEvent(w.field, &event);

    QVERIFY(answered);
    QCOMPARE(w.field->Text(), QByteArray("77       "));
}

void TestMaskEdit::clipboardKeys_goToWindowActions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("cuts");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("pastes");

    QTest::newRow("ctrl+x") << int(Qt::Key_X) << 1 << 0 << 0;
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << 0 << 1 << 0;
    QTest::newRow("ctrl+v") << int(Qt::Key_V) << 0 << 0 << 1;
}

// The selected text and the 999 on the clipboard expose a field that handles the key itself:
// cutting or copying would replace the 999, and pasting would change the text. So the window's
// action must be the one thing that reacts.
void TestMaskEdit::clipboardKeys_goToWindowActions()
{
    QFETCH(int, key);
    QFETCH(int, cuts);
    QFETCH(int, copies);
    QFETCH(int, pastes);

    Window w;
    QVERIFY(w.showActive());
    w.field->setText("12345");
    w.field->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));

    QTest::keyClick(w.field, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(w.cuts, cuts);
    QCOMPARE(w.copies, copies);
    QCOMPARE(w.pastes, pastes);
    QCOMPARE(w.field->Text(), QByteArray("12345    "));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("999"));
}

// Includes the older Shift and Insert combinations, which QLineEdit also treats as clipboard keys.
void TestMaskEdit::clipboardKeys_withoutActions_doNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("ctrl+x")       << int(Qt::Key_X)      << int(Qt::ControlModifier);
    QTest::newRow("ctrl+c")       << int(Qt::Key_C)      << int(Qt::ControlModifier);
    QTest::newRow("ctrl+v")       << int(Qt::Key_V)      << int(Qt::ControlModifier);
    QTest::newRow("shift+delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier);
    QTest::newRow("shift+insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    QTest::newRow("ctrl+insert")  << int(Qt::Key_Insert) << int(Qt::ControlModifier);
}

void TestMaskEdit::clipboardKeys_withoutActions_doNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    // The field is its own window here and has no actions, so a key that it lets through finds
    // nobody to handle it.
    TMaskEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setText("12345");
    field.selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));

    QTest::keyClick(&field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(field.Text(), QByteArray("12345    "));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("999"));
}

void TestMaskEdit::undoKey_changesNothing()
{
    TMaskEdit field;
    field.setText("12345");
    field.setCursorPosition(0);
    // The 9 replaces the 1, which gives undo something to take back. Ctrl+Z must still leave
    // 92345.
    QTest::keyClicks(&field, "9");
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.Text(), QByteArray("92345    "));
}

// Rows with text that a stricter field might reject or tidy up when it loses the focus.
void TestMaskEdit::focusOut_keepsText_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QByteArray>("reads");

    auto keys = [](const QString &text, int moveRight = 0, const QString &more = QString()) {
        QTestEventList list;
        list.addKeyClicks(text);
        for (int i = 0; i < moveRight; ++i)
            list.addKeyClick(Qt::Key_Right);
        list.addKeyClicks(more);
        return list;
    };
    QTest::newRow("typed digits")       << QByteArray("0        ") << keys("25")      << QByteArray("25       ");
    QTest::newRow("lone minus")         << QByteArray("0        ") << keys("-")       << QByteArray("-        ");
    // The 1 leaves the cursor at 1 and three steps right bring it to 4, where the 3 is typed.
    QTest::newRow("gap between digits") << QByteArray("         ") << keys("1", 3, "3") << QByteArray("1   3    ");
    QTest::newRow("letters from code")  << QByteArray("abc")       << keys("")        << QByteArray("abc      ");
}

void TestMaskEdit::focusOut_keepsText()
{
    QFETCH(QByteArray, start);
    QFETCH(QTestEventList, keys);
    QFETCH(QByteArray, reads);

    Window w;
    QVERIFY(w.showActive());
    w.field->setText(start);
    w.field->setCursorPosition(0);
    keys.simulate(w.field);
    QTest::keyClick(w.field, Qt::Key_Tab);
    // Proves that the focus really left the field; without this the comparison below could pass
    // without testing anything.
    QVERIFY(w.other->hasFocus());
    QCOMPARE(w.field->Text(), reads);
}

QTEST_MAIN(TestMaskEdit)
#include "tst_maskedit.moc"
