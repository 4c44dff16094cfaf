#pragma once

#include "core/exceptions.h"

#include <QString>
#include <utility>

class QWidget;

namespace application {
// The application title: caption of every plain message box and of the
// exception box. Kept here rather than as Qt's display name, which Qt would
// append to every window caption.
QString title();
void setTitle(const QString &title);

// The window every box of the program stands above: the innermost open modal
// window, else the visible main window (none before it shows). Not the
// active window: there is none just after a dialog closes, and a box without
// an owner can sit under a stay-on-top dialog.
QWidget *boxOwner();
}

// Moves a window, its frame included, to the centre of the screen's
// available area.
void moveToScreenCentre(QWidget &window);

// Shows the exception box: the title as caption, the error icon, one OK,
// the message by exceptionBoxText(); centred on its owner, or on the screen
// while the owner is not yet on screen.
void showExceptionBox(const QString &message);

// Shows whatever reached the top of a handler. Never throws.
void reportException(std::exception_ptr error) noexcept;

// Runs one event handler. An exception ends the handler where it was raised
// and is shown in the exception box; nothing crosses into Qt's event loop.
template <class F>
void guard(F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        reportException(std::current_exception());
    }
}

// Wraps a handler for connect(): connect(a, &QAction::triggered, guarded(this, &T::fooClick)).
template <class T>
auto guarded(T *receiver, void (T::*handler)())
{
    return [receiver, handler](auto &&...) { guard([&] { (receiver->*handler)(); }); };
}
