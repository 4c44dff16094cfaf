#include "widgets/form.h"

#include "widgets/guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

TForm::TForm(QWidget *owner)
    : QDialog(owner)
{
}

int TForm::ShowModal()
{
    setResult(mrNone);
    return exec();
}

void TForm::setFixedFrame()
{
    setWindowFlags((windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint))
                   | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
}

void applyPixelFonts(QWidget *root)
{
    auto apply = [](QWidget *w) {
        const QVariant px = w->property("fontPixelSize");
        if (px.isValid()) {
            QFont f = w->font();
            f.setPixelSize(px.toInt());
            w->setFont(f);
        }
    };
    apply(root);
    for (QWidget *w : root->findChildren<QWidget *>())
        apply(w);
}

namespace {
void centreOn(QWidget *w, const QRect &area)
{
    QRect frame = w->frameGeometry();
    frame.moveCenter(area.center());
    w->move(frame.topLeft());
}
}

void TForm::centreOnScreen()
{
    moveToScreenCentre(*this);
}

void TForm::centreOnMainWindow()
{
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        centreOn(this, main->frameGeometry());
    else
        centreOnScreen();
}

namespace {
int execCentred(QMessageBox &box)
{
    box.adjustSize();
    moveToScreenCentre(box);
    return box.exec();
}
}

void ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, application::title(), text, QMessageBox::Ok,
                    application::boxOwner());
    box.setObjectName(QStringLiteral("messageBox"));
    box.setEscapeButton(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    execCentred(box);
}

bool confirm(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No, application::boxOwner());
    box.setObjectName(QStringLiteral("confirmBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return execCentred(box) == QMessageBox::Yes;
}
