#pragma once
// Answers every message box that opens while it lives: records its object
// name, caption and text and presses OK. Boxes come from inside the step
// under test; the catcher polls from within their own event loops.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

struct CaughtBox {
    QString objectName;
    QString caption;
    QString text;
    // The window it was shown over: its parent, and the window the window
    // manager keeps it above.
    QPointer<QWidget> owner;
    QPointer<QWindow> transientParent;
};

class BoxCatcher
{
public:
    BoxCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            boxes << CaughtBox{box->objectName(), box->windowTitle(), box->text(), box->parentWidget(),
                               box->windowHandle() ? box->windowHandle()->transientParent() : nullptr};
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(0);
        });
        m_timer.start();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const CaughtBox &b : boxes)
            result << b.text;
        return result;
    }

    QList<CaughtBox> boxes;

private:
    QTimer m_timer;
};
