#include "dialogs/help.h"

#include "core/exceptions.h"
#include "core/filesys.h"
#include "core/rtfreader.h"
#include "widgets/guard.h"
#include "ui_help.h"

#include <QKeyEvent>

TformHelp *formHelp = nullptr;

namespace {
// Far beyond any help text; a larger file is not loaded at all.
constexpr qint64 kMaxHelpFileSize = 16 << 20;
}

TformHelp::TformHelp(QWidget *owner)
    : TForm(owner)
    , ui(new Ui::TformHelp)
{
    ui->setupUi(this);
    applyPixelFonts(this);
    memoHelp = ui->memoHelp;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
}

TformHelp::~TformHelp() = default;

void TformHelp::showEvent(QShowEvent *event)
{
    guard([&] {
        TForm::showEvent(event);
        centreOnMainWindow();
        FormShow();
    });
}

// Only the close box and the system menu close the viewer: a dialog would
// take Esc as Cancel.
void TformHelp::keyPressEvent(QKeyEvent *event)
{
    guard([&] {
        if (event->matches(QKeySequence::Cancel))
            event->accept();
        else
            TForm::keyPressEvent(event);
    });
}

void TformHelp::FormShow()
{
    // Only a regular file is read: a directory cannot be, and a pipe or a
    // device could block the viewer or never end.
    QByteArray data;
    switch (readRegularFile(helpFile, data, kMaxHelpFileSize)) {
    case FileRead::Done:
        break;
    case FileRead::Missing:
    case FileRead::CannotOpen:
        throw EFOpenError::cannotOpen(helpFile);
    case FileRead::ReadError:
    case FileRead::TooLarge:
        throw EOutOfResources();
    }
    if (!readHelpText(data, *memoHelp->document()))
        throw EOutOfResources();
    memoHelp->moveCursor(QTextCursor::Start);
}
