#include "dialogs/entertext.h"

#include "ui_entertext.h"

TformEnterText *formEnterText = nullptr;

TformEnterText::TformEnterText(QWidget *owner)
    : TForm(owner)
    , ui(new Ui::TformEnterText)
{
    ui->setupUi(this);
    applyPixelFonts(this);
    editText = ui->editText;
    lblPrompt = ui->lblPrompt;
    btnOkay = ui->btnOkay;
    btnCancel = ui->btnCancel;
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedFrame();
    connect(btnOkay, &QPushButton::clicked, this, &TForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TForm::reject);
}

TformEnterText::~TformEnterText() = default;

void TformEnterText::showEvent(QShowEvent *event)
{
    // The prompt may have two lines: the label grows to fit what the caller set.
    lblPrompt->adjustSize();
    centreOnScreen();
    editText->setFocus();
    TForm::showEvent(event);
}
