#pragma once

#include "widgets/form.h"

namespace Ui { class TformEnterText; }
class QLabel;
class QLineEdit;
class QPushButton;

// The text prompt: asks for one line of text. Callers set the caption and
// lblPrompt, show it modally and read editText after OK (modal result 1).
class TformEnterText : public TForm
{
    Q_OBJECT
public:
    explicit TformEnterText(QWidget *owner);
    ~TformEnterText() override;

    QLineEdit *editText;
    QLabel *lblPrompt;
    QPushButton *btnOkay;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TformEnterText> ui;
};

extern TformEnterText *formEnterText;
