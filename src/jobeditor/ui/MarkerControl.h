#pragma once

#include <QImage>
#include <QWidget>

class ImagePanel;

// The control that shows one bolt's marker on the picture panel: its bitmap, nothing
// else (transparent around the spot). Presses, moves and releases go to the panel, in the
// panel's coordinates.
class MarkerControl : public QWidget
{
    Q_OBJECT
public:
    MarkerControl(ImagePanel* panel, int bolt);

    int bolt() const { return m_bolt; }
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ImagePanel* m_panel;
    int m_bolt;
    QImage m_picture;
};
