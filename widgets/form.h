#pragma once

#include <QDialog>
#include <memory>

// Base of the editor's own dialog windows. The modal result is 1 for OK and
// 2 for Cancel, Esc and the close box.
class TForm : public QDialog
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit TForm(QWidget *owner);

    // Shows the window modally; returns its modal result.
    int ShowModal();
    void Close() { done(mrCancel); }

public slots:
    void accept() override { done(mrOk); }
    void reject() override { done(mrCancel); }

protected:
    // Keeps a fixed-frame dialog's client size and title-bar buttons as the
    // layout gives them (Designer cannot say "close box only").
    void setFixedFrame();
    void centreOnScreen();
    void centreOnMainWindow();
};

// Layouts give font heights in pixels, which Designer files cannot hold as
// such: a widget carries them as the dynamic property "fontPixelSize".
// Applies them to root and its descendants; call after setupUi().
void applyPixelFonts(QWidget *root);

// The rule for every dialog window of the system's own: create it with its
// owner, hold it in its global, fill it, show it modally, read it back only
// after OK, destroy it at once whatever the result.
template <class Form, class Fill, class Read>
int runOwnDialog(QWidget *owner, Form *&global, Fill &&fill, Read &&readBack)
{
    std::unique_ptr<Form> form(new Form(owner));
    global = form.get();
    struct Release {
        Form *&global;
        ~Release() { global = nullptr; }
    } release{global};
    fill(*global);
    const int result = global->ShowModal();
    if (result == TForm::mrOk)
        readBack(*global);
    return result;
}

// The plain message box: the application title as caption, no icon, the
// text and one OK that Enter and Esc press, centred on the screen.
void ShowMessage(const QString &text);

// The confirmation dialog: caption "Confirm", question icon, "&Yes" (the
// default) and "&No" (Esc, and the close box); true for Yes.
bool confirm(const QString &text);
