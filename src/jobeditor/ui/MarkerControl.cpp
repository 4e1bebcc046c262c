#include "jobeditor/ui/MarkerControl.h"

#include "jobeditor/ui/ImagePanel.h"

#include <QMouseEvent>

MarkerControl::MarkerControl(ImagePanel* panel, int bolt) : QWidget(panel), m_panel(panel), m_bolt(bolt)
{
    setObjectName(QStringLiteral("marker%1").arg(bolt));
    setGeometry(0, 0, 50, 50);
    setAttribute(Qt::WA_NoSystemBackground);
    // The panel draws the bitmap: a control painting itself would cost a paint of its own
    // per marker.
    setUpdatesEnabled(false);
    show();
}

void MarkerControl::setLook(const MarkerLook& look, int side)
{
    if (m_side == side && m_look == look)
        return;
    m_look = look;
    m_side = side;
    m_pictureMade = false;
    m_picture = QImage();
    if (!isHidden())
        m_panel->update(geometry());
}

const QImage& MarkerControl::picture() const
{
    if (!m_pictureMade) {
        m_picture = m_panel->markerPainter().paint(m_look, qMax(m_side, 0));
        m_pictureMade = true;
    }
    return m_picture;
}

void MarkerControl::mousePressEvent(QMouseEvent* event)
{
    m_panel->markerPressed(this, event->button(), event->modifiers(), mapToParent(event->position().toPoint()),
                           event->globalPosition().toPoint());
}

void MarkerControl::mouseMoveEvent(QMouseEvent* event)
{
    m_panel->pointerMoved(mapToParent(event->position().toPoint()));
}

void MarkerControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The right button's press opened the marker menu; its release is not the picture's.
    if (event->button() == Qt::RightButton)
        return;
    m_panel->pointerReleased(event->button(), mapToParent(event->position().toPoint()), event->globalPosition().toPoint());
}

void MarkerControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second press on a marker is a press like the first.
    mousePressEvent(event);
}
