#include "widgets/guard.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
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

void showExceptionBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, application::title(), exceptionBoxText(message),
                    QMessageBox::Ok, application::boxOwner());
    box.setObjectName(QStringLiteral("exceptionBox"));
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
