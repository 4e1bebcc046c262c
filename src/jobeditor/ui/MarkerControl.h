#pragma once

#include "jobeditor/MarkerPainter.h"

#include <QImage>
#include <QWidget>

class ImagePanel;

// The control of one bolt's marker on the picture panel: it takes the presses, moves and
// releases on the marker's square and hands them to the panel, in the panel's coordinates.
// What it shows (its look at its side) is drawn by the panel, with every other marker in
// one paint, in the order the controls are stacked; its bitmap (transparent around the
// spot) is made only when asked for.
class MarkerControl : public QWidget
{
    Q_OBJECT
public:
    MarkerControl(ImagePanel* panel, int bolt);

    int bolt() const { return m_bolt; }
    // Shows `look` at `side` pixels: the panel draws the square again when it changed.
    void setLook(const MarkerLook& look, int side);
    const MarkerLook& look() const { return m_look; }
    int side() const { return m_side; }
    // The marker's bitmap, the pixels the panel draws.
    const QImage& picture() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ImagePanel* m_panel;
    int m_bolt;
    MarkerLook m_look;
    int m_side = -1;
    mutable QImage m_picture;
    mutable bool m_pictureMade = false;
};
