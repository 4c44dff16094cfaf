#include "widgets/maskedit.h"

#include "widgets/guard.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

constexpr QChar Blank = u' ';

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Keys the window's edit commands use; the field never acts on them.
bool isClipboardKey(const QKeyEvent *e)
{
    return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy)
        || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo);
}

// Keys that only move the cursor or the selection: QLineEdit handles those.
bool isMoveKey(const QKeyEvent *e)
{
    static constexpr QKeySequence::StandardKey keys[] = {
        QKeySequence::MoveToNextChar,       QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,       QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,    QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,   QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,       QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,       QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,    QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,   QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,            QKeySequence::Deselect,
    };
    for (QKeySequence::StandardKey key : keys) {
        if (e->matches(key))
            return true;
    }
    return false;
}

} // namespace

TMaskEdit::TMaskEdit(QWidget *parent)
    : QLineEdit(parent)
{
    QLineEdit::setMaxLength(Positions);
    // A drop would insert and shift.
    setAcceptDrops(false);
    setText(QByteArrayView());
}

QByteArray TMaskEdit::Text() const
{
    return positions().toLatin1();
}

void TMaskEdit::setText(QByteArrayView text)
{
    const QByteArrayView kept = text.first(qMin(text.size(), qsizetype(Positions)));
    QLineEdit::setText(QString::fromLatin1(kept).leftJustified(Positions, Blank));
}

bool TMaskEdit::accepts(int pos, QChar c)
{
    if (pos == 0)
        return isDigit(c) || c == u'+' || c == u'-' || c == Blank;
    return pos > 0 && pos < Positions && isDigit(c);
}

void TMaskEdit::cut()
{
    if (!hasSelectedText() || isReadOnly())
        return;
    QGuiApplication::clipboard()->setText(selectedText());
    empty(selectionStart(), selectionLength());
}

void TMaskEdit::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

bool TMaskEdit::event(QEvent *e)
{
    bool handled = false;
    guard([&] {
        // Accepting the override would take the key from the window's actions.
        if (e->type() == QEvent::ShortcutOverride && isClipboardKey(static_cast<QKeyEvent *>(e))) {
            e->ignore();
            handled = true;
            return;
        }
        handled = QLineEdit::event(e);
    });
    return handled;
}

void TMaskEdit::keyPressEvent(QKeyEvent *e)
{
    guard([&] {
        if (isClipboardKey(e)) {
            e->ignore();
            return;
        }
        if (isMoveKey(e) || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        const Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (!(e->modifiers() & commandModifiers)) {
            if (e->key() == Qt::Key_Backspace) {
                backspace();
                return;
            }
            if (e->key() == Qt::Key_Delete) {
                del();
                return;
            }
            const QString text = e->text();
            if (!text.isEmpty() && text.front().isPrint()) {
                type(text);
                return;
            }
        }
        e->ignore();
    });
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent *e)
{
    guard([&] {
        // Only committed text is typed; text still being composed is not shown.
        if (!e->commitString().isEmpty())
            type(e->commitString());
        e->accept();
    });
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent *e)
{
    guard([&] {
        if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            deselect();
            pasteFrom(QClipboard::Selection);
            e->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(e);
    });
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent *e)
{
    guard([&] {
        const bool selected = hasSelectedText();
        const bool editable = !isReadOnly();
        QMenu menu(this);
        menu.addAction(tr("Cu&t"), this, [this] { guard([this] { cut(); }); })
            ->setEnabled(selected && editable);
        menu.addAction(tr("&Copy"), this, [this] { guard([this] { copy(); }); })->setEnabled(selected);
        menu.addAction(tr("&Paste"), this, [this] { guard([this] { paste(); }); })
            ->setEnabled(editable && !QGuiApplication::clipboard()->text().isEmpty());
        menu.addAction(tr("Delete"), this, [this] { guard([this] { del(); }); })
            ->setEnabled(selected && editable);
        menu.addSeparator();
        menu.addAction(tr("Select All"), this, [this] { guard([this] { selectAll(); }); });
        menu.exec(e->globalPos());
    });
}

QString TMaskEdit::positions() const
{
    return QLineEdit::text().leftJustified(Positions, Blank, true);
}

void TMaskEdit::setPositions(const QString &text, int cursor)
{
    QLineEdit::setText(text);
    setCursorPosition(cursor);
}

void TMaskEdit::type(const QString &input)
{
    if (isReadOnly())
        return;
    QString text = positions();
    const bool selected = hasSelectedText();
    int pos = qMin(selected ? selectionStart() : cursorPosition(), int(Positions));
    const int end = qMin(selected ? selectionEnd() : pos, int(Positions));
    bool typed = false;
    for (QChar c : input) {
        if (pos >= Positions)
            break;
        if (!accepts(pos, c))
            continue;
        if (!typed) {
            text.replace(pos, end - pos, QString(end - pos, Blank));
            typed = true;
        }
        text[pos++] = c;
    }
    if (typed)
        setPositions(text, pos);
}

void TMaskEdit::empty(int from, int count)
{
    if (isReadOnly())
        return;
    from = qBound(0, from, int(Positions));
    count = qBound(0, count, Positions - from);
    QString text = positions();
    text.replace(from, count, QString(count, Blank));
    setPositions(text, from);
}

void TMaskEdit::backspace()
{
    if (hasSelectedText())
        empty(selectionStart(), selectionLength());
    else if (cursorPosition() > 0)
        empty(cursorPosition() - 1, 1);
}

void TMaskEdit::del()
{
    if (hasSelectedText())
        empty(selectionStart(), selectionLength());
    else if (cursorPosition() < Positions)
        empty(cursorPosition(), 1);
}

void TMaskEdit::pasteFrom(QClipboard::Mode mode)
{
    type(QGuiApplication::clipboard()->text(mode));
}
