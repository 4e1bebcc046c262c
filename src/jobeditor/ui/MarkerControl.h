#pragma once

#include <QImage>
#include <QWidget>

class ImagePanel;

// The control of one bolt's marker on the picture panel: it takes the presses, moves and
// releases on the marker's square and hands them to the panel, in the panel's coordinates.
// Its bitmap (transparent around the spot) is drawn by the panel, with every other marker
// in one paint, in the order the controls are stacked.
class MarkerControl : public QWidget
{
    Q_OBJECT
public:
    MarkerControl(ImagePanel* panel, int bolt);

    int bolt() const { return m_bolt; }
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ImagePanel* m_panel;
    int m_bolt;
    QImage m_picture;
};
