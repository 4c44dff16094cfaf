#include "dialogs/about.h"

#include "widgets/guard.h"
#include "widgets/image.h"
#include "ui_about.h"

#include <QKeyEvent>

TformAbout *formAbout = nullptr;

TformAbout::TformAbout(QWidget *owner)
    : TForm(owner)
    , ui(new Ui::TformAbout)
{
    ui->setupUi(this);
    applyPixelFonts(this);
    Image1 = ui->Image1;
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(size());
    connect(Image1, &TImage::clicked, this, guarded(this, &TformAbout::Image1Click));
}

TformAbout::~TformAbout() = default;

void TformAbout::showEvent(QShowEvent *event)
{
    guard([&] {
        TForm::showEvent(event);
        // Each showing centres the box afresh, so it follows a main window that has moved since
        // the last time.
        centreOnMainWindow();
    });
}

// The box being shown; closing it ends its modal show with result 2.
void TformAbout::Image1Click()
{
    Close();
}

// No key handling of its own: a dialog would take Esc as Cancel and close.
void TformAbout::keyPressEvent(QKeyEvent *event)
{
    guard([&] {
        if (event->matches(QKeySequence::Cancel))
            event->accept();
        else
            TForm::keyPressEvent(event);
    });
}
