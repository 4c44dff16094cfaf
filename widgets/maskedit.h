#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QClipboard>
#include <QLineEdit>

// The nine-position intensity field. From the keyboard the first position
// takes a digit, "+", "-" or a blank, the others a digit. The field always
// holds nine characters, an empty position being a blank, and it edits like
// a masked field, never shifting what stands after the cursor:
// - a character the position takes replaces the one at the cursor and the
//   cursor moves on; one it does not take changes nothing;
// - typing over a selection empties the selection, then types at its start;
// - Backspace empties the position before the cursor and moves back, Delete
//   the one at the cursor; either empties a selection instead;
// - Paste (context menu) types the clipboard text from the cursor, dropping
//   the characters a position would refuse; Cut copies and empties.
// The window's Cut, Copy and Paste shortcuts are left to the window, and the
// field does nothing with those keys itself. No undo. Leaving the field never
// refuses its text. Each byte of the text is one position, shown as Latin-1.
class TMaskEdit : public QLineEdit
{
    Q_OBJECT
    // For the .ui: <property name="Text"><cstring>0        </cstring></property>
    Q_PROPERTY(QByteArray Text READ Text WRITE setText)

public:
    static constexpr int Positions = 9;

    explicit TMaskEdit(QWidget *parent = nullptr);

    // Exactly nine bytes: what the field shows, empty positions as blanks.
    QByteArray Text() const;
    // Filled up with blanks or cut to nine bytes; shown as it is, whatever it
    // holds. Hides QLineEdit::setText, which would bypass the rule.
    void setText(QByteArrayView text);

    // Whether the keyboard may put c at position pos (0 to 8).
    static bool accepts(int pos, QChar c);

public slots:
    // Hide QLineEdit's, which would insert and shift.
    void cut();
    void paste();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    QString positions() const;
    void setPositions(const QString &text, int cursor);
    void type(const QString &input);
    void empty(int from, int count);
    void backspace();
    void del();
    void pasteFrom(QClipboard::Mode mode);
};
