#include "widgets/image.h"

#include "widgets/guard.h"

#include <QMouseEvent>

TImage::TImage(QWidget *parent)
    : QLabel(parent)
{
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    guard([&] {
        if (event->button() == Qt::LeftButton)
            m_pressed = true;
        event->accept();
    });
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    guard([&] {
        event->accept();
        if (event->button() != Qt::LeftButton || !m_pressed)
            return;
        m_pressed = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
    });
}
