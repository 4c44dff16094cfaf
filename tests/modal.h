#pragma once
// Answers modal dialogs in tests: the answer is queued before the code under
// test opens its dialog, runs inside the dialog's own event loop, and a
// watchdog closes anything left open so a missed answer fails instead of
// hanging the test.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace modal {

// Waits (in the event loop) for a modal dialog other than `except` and returns it.
inline QWidget *waitForModal(QWidget *except = nullptr, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != except && w->isVisible())
            return w;
        QTest::qWait(5);
    }
    return nullptr;
}

// Queues `answer` for the next modal dialog that opens. `failed` is set when
// none opens in time.
inline void answer(std::function<void(QWidget *)> answer, bool *failed = nullptr)
{
    QWidget *before = QApplication::activeModalWidget();
    QTimer::singleShot(0, [answer, failed, before] {
        QWidget *w = waitForModal(before);
        if (!w) {
            if (failed)
                *failed = true;
            return;
        }
        answer(w);
    });
}

// Text of a message box.
inline QString text(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w))
        return box->text();
    return {};
}

// What a message box showed, and over which window.
struct BoxRecord {
    QString objectName;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The window it was shown over: its parent, and the window the window
    // manager keeps it above.
    QPointer<QWidget> owner;
    QPointer<QWindow> transientParent;
    bool seen = false;
    // Where it stood, frame included.
    QRect frame;
};

inline BoxRecord record(const QMessageBox *box)
{
    return BoxRecord{box->objectName(), box->windowTitle(), box->text(), box->icon(), box->parentWidget(),
                     box->windowHandle() ? box->windowHandle()->transientParent() : nullptr, true,
                     box->frameGeometry()};
}

// Presses `button`, or closes a box that has no such button.
inline void press(QMessageBox *box, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    if (QAbstractButton *b = box->button(button))
        b->click();
    else
        box->done(0);
}

// Queues: record the next message box and press `button` on it.
inline void acceptBox(BoxRecord *record, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    answer([record, button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return;
        *record = modal::record(box);
        press(box, button);
    });
}

// Answers every message box that opens while it lives: records each, in
// order, and presses `button` on it. Boxes come from inside the step under
// test; the catcher polls from within their own event loops.
class BoxCatcher
{
public:
    explicit BoxCatcher(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            boxes << record(box);
            press(box, button);
        });
        m_timer.start();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const BoxRecord &b : boxes)
            result << b.text;
        return result;
    }

    QList<BoxRecord> boxes;

private:
    QTimer m_timer;
};

// Closes a dialog one of the ways a user does: "ok" or "cancel" clicks that
// button, "enter" or "escape" presses that key in `keys`, anything else is
// the close box.
inline void closeAs(const QString &how, QWidget *dialog, QAbstractButton *ok, QAbstractButton *cancel, QWidget *keys)
{
    if (how == u"ok")
        QTest::mouseClick(ok, Qt::LeftButton);
    else if (how == u"enter")
        QTest::keyClick(keys, Qt::Key_Return);
    else if (how == u"cancel")
        QTest::mouseClick(cancel, Qt::LeftButton);
    else if (how == u"escape")
        QTest::keyClick(keys, Qt::Key_Escape);
    else
        dialog->close();
}

// Closes a modal dialog nobody answered, so that a test fails rather than
// hangs. Start one per test program; check stray() in cleanup().
class Watchdog : public QObject
{
public:
    explicit Watchdog(int limitMs = 8000)
        : m_limit(limitMs)
    {
        m_timer.setInterval(250);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
        m_timer.start();
    }
    // Names of the dialogs it had to close since the last call.
    QStringList stray()
    {
        QStringList s;
        s.swap(m_stray);
        return s;
    }

private:
    void check()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (w != m_seen) {
            m_seen = w;
            m_since.start();
            return;
        }
        if (w && m_since.elapsed() > m_limit) {
            m_stray << (w->objectName() + u':' + w->windowTitle() + u':' + text(w));
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(0);
            else
                w->close();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
    int m_limit;
    QStringList m_stray;
};

inline Watchdog &watchdog()
{
    static Watchdog *dog = new Watchdog;
    return *dog;
}

// Closes every modal dialog still open (a safety net for cleanup()).
inline void closeAll()
{
    for (int i = 0; i < 10; ++i) {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->done(0);
        else
            w->close();
        QTest::qWait(1);
    }
}

} // namespace modal
