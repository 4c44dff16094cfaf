#pragma once

#include "core/color.h"

#include <QFrame>
#include <cstdint>

class QLabel;

// A panel: a frame with a colour, a click event and a resize event.
class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE setColor)
public:
    explicit TPanel(QWidget *parent = nullptr);

    TColor Color() const { return m_color; }
    // The panel shows the colour of the low three bytes, whatever the flags.
    void setColor(TColor color);

signals:
    void clicked();
    void resized();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TColor m_color = 0;
    bool m_pressed = false;
};

// A status bar of panels: children QLabel named panel0, panel1, ...
class TStatusBar : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

private:
    QLabel *panel(int index) const;
};
