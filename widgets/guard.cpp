#include "widgets/guard.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <new>

namespace {
QString &titleStorage()
{
    static QString title;
    return title;
}
}

QString application::title()
{
    return titleStorage();
}

void application::setTitle(const QString &title)
{
    titleStorage() = title;
}

QWidget *application::boxOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

void moveToScreenCentre(QWidget &window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void showExceptionBox(const QString &message)
{
    QWidget *owner = application::boxOwner();
    QMessageBox box(QMessageBox::Critical, application::title(), exceptionBoxText(message),
                    QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("exceptionBox"));
    // A box is centred on its owner. The main window in its first show (a
    // failed reopen at start-up) is not on screen yet and has no place of its
    // own: centred on it, the box would stand near the screen's top-left
    // corner. Until the owner is on screen the box takes the screen's centre.
    if (owner && !(owner->windowHandle() && owner->windowHandle()->isVisible())) {
        box.adjustSize();
        moveToScreenCentre(box);
    }
    box.exec();
}

void reportException(std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            showExceptionBox(e.message());
        } catch (const std::bad_alloc &) {
            // The commands that can take much memory say what they could not
            // do; anything else that runs out still gets words, not a type name.
            showExceptionBox(QStringLiteral("Not enough memory to complete the command"));
        } catch (const std::exception &e) {
            showExceptionBox(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            showExceptionBox(QStringLiteral("Unknown error"));
        }
    } catch (...) {
        // Showing the box itself failed (out of memory); nothing more can be done.
    }
}
