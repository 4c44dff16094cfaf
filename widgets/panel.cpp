#include "widgets/panel.h"

#include <QLabel>
#include <QMouseEvent>

TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
}

void TPanel::setColor(TColor color)
{
    m_color = color;
    const uint32_t rgb = uint32_t(color);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
    setPalette(p);
    setAutoFillBackground(true);
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void TPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit resized();
}

QLabel *TStatusBar::panel(int index) const
{
    return findChild<QLabel *>(QStringLiteral("panel%1").arg(index));
}

QString TStatusBar::panelText(int index) const
{
    const QLabel *label = panel(index);
    return label ? label->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    if (QLabel *label = panel(index))
        label->setText(text);
}
