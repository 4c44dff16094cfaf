#pragma once

#include "core/color.h"

#include <QPointer>
#include <cstdint>

class QColorDialog;
class QWidget;

// The colour chooser: Qt's own colour dialog with its custom colours shown,
// any colour allowed. One object serves every use, as long as its owner
// lives. Custom colours defined in it are kept for the rest of the run after
// OK and forgotten after Cancel; they are saved nowhere.
class TColorDialog
{
public:
    TColorDialog();
    ~TColorDialog();
    TColorDialog(const TColorDialog &) = delete;
    TColorDialog &operator=(const TColorDialog &) = delete;

    TColor Color() const { return m_color; }
    void setColor(TColor color) { m_color = color; }

    // Shows the chooser modally over parent, starting on the red, green and
    // blue bytes of Color. OK: true, and Color is the chosen colour with a
    // top byte of 0. Cancel, Esc or the close box: false, nothing changed.
    bool Execute(QWidget *parent);

private:
    TColor m_color = 0;
    QPointer<QColorDialog> m_dialog;
};
