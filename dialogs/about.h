#pragma once

#include "widgets/form.h"

namespace Ui { class TformAbout; }
class QLabel;
class TImage;

// The about box: a borderless picture with the version line over it. A
// click on the picture closes it; the labels take their own clicks.
class TformAbout : public TForm
{
    Q_OBJECT
public:
    explicit TformAbout(QWidget *owner);
    ~TformAbout() override;

    TImage *Image1;
    QLabel *Label1;
    QLabel *Label2;

    void Image1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TformAbout> ui;
};

extern TformAbout *formAbout;
