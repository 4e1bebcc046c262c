/*
 * Draws the job picture and the bolt markers, and turns mouse input on them into model calls. The
 * marker controls made by createMarker only hold geometry and look. paintEvent draws every visible
 * marker in stacking order, and paintMarker updates one marker and repaints its old and new areas.
 * Pressing a marker selects it, resizes it with ctrl or shift, opens its menu, or starts a drag
 * shown by DragFrame; the release drops it through MoveMarker. On the bare picture a click places
 * the focused bolt, a double click adds a bolt and a right click opens the picture menu. While a
 * renumbering is active, it takes the clicks instead.
 */
#include "jobeditor/ui/ImagePanel.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/ui/MarkerControl.h"
#include "jobeditor/JobRenumbering.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace {

// The rectangle that follows the pointer while a marker is dragged.
class DragFrame : public QWidget
{
public:
    explicit DragFrame(QWidget* parent) : QWidget(parent)
    {
        // Mouse events pass through the frame to the panel and markers beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // XOR drawing keeps the dotted outline visible over both light and dark parts of the
        // picture.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

ImagePanel::ImagePanel(JobModel& model, Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_model(model), m_prompt(prompt)
{
    setObjectName(QStringLiteral("imagePanel"));
    // Starts non-opaque; setJobImage turns this on only for a picture without alpha.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_dragFrame = new DragFrame(this);
    m_dragFrame->setObjectName(QStringLiteral("dragFrame"));
    buildMenus();
}

ImagePanel::~ImagePanel() = default;

void ImagePanel::buildMenus()
{
    m_markerMenu = new QMenu(this);
    m_markerMenu->setObjectName(QStringLiteral("markerMenu"));
    QAction* applySize = m_markerMenu->addAction(_("apply size for all tasks"));
    applySize->setObjectName(QStringLiteral("applySizeForAll"));
    connect(applySize, &QAction::triggered, this, [this] { m_model.ApplySizeForAll(); });
    QAction* remove = m_markerMenu->addAction(_("delete task"));
    remove->setObjectName(QStringLiteral("deleteTask"));
    connect(remove, &QAction::triggered, this, [this] { m_model.DeleteBolt(); });
    QAction* increase = m_markerMenu->addAction(_("increase size (shift-click)"));
    increase->setObjectName(QStringLiteral("increaseSize"));
    connect(increase, &QAction::triggered, this, [this] { m_model.ResizeCurrentMarker(true); });
    QAction* decrease = m_markerMenu->addAction(_("decrease size (ctrl-click)"));
    decrease->setObjectName(QStringLiteral("decreaseSize"));
    connect(decrease, &QAction::triggered, this, [this] { m_model.ResizeCurrentMarker(false); });

    m_imageMenu = new QMenu(this);
    m_imageMenu->setObjectName(QStringLiteral("imageMenu"));
    QAction* add = m_imageMenu->addAction(_("add task (double-click)"));
    add->setObjectName(QStringLiteral("addTask"));
    connect(add, &QAction::triggered, this,
            [this] { m_model.AddBoltAt(MarkerGeometry::pointPosition(m_imageMenuPoint, size())); });
    QAction* change = m_imageMenu->addAction(_("change image"));
    change->setObjectName(QStringLiteral("changeImage"));
    connect(change, &QAction::triggered, this, &ImagePanel::changeImageRequested);
}

void ImagePanel::setJobImage(const QImage& image)
{
    m_jobImage = image;
    // An opaque picture covers the whole box: nothing behind it needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent, !image.isNull() && !image.hasAlphaChannel());
    update();
}

std::unique_ptr<QObject> ImagePanel::createMarker(tSST& record)
{
    // The marker's parent is the panel, so it is among the children that paintEvent walks.
    return std::make_unique<MarkerControl>(this, record.bolt);
}

MarkerControl* ImagePanel::markerOf(int bolt) const
{
    const tSST* r = m_model.record(bolt);
    // Null for an unknown bolt or for a record whose image is not a MarkerControl.
    return r ? qobject_cast<MarkerControl*>(r->image.get()) : nullptr;
}

void ImagePanel::paintMarker(tSST& record, bool selected)
{
    auto* marker = qobject_cast<MarkerControl*>(record.image.get());
    if (!marker)
        return;
    // The panel draws the markers: where one was and where it is now is drawn anew.
    const QRect before = marker->isHidden() ? QRect() : marker->geometry();
    // A bolt that is not placed has no marker until the planner clicks on the picture.
    marker->setVisible(record.placed);
    if (!record.placed) {
        update(before);
        return;
    }
    // The square comes from the panel size, the fractional position and the size divisor. The
    // marker is moved only when the square changed, and both the old and new areas are repainted.
    const QRect square = MarkerGeometry::markerRect(size(), record.posX, record.posY, record.sizeDivisor);
    if (square != before) {
        marker->setGeometry(square);
        update(before.united(square));
    }
    MarkerLook look = MarkerPainter::look(record, m_model.stageView(), selected);
    // While renumbering, a bolt not clicked yet shows its name on the grey spot.
    if (m_renumbering && m_renumbering->waiting(record.bolt))
        look = MarkerPainter::look(record, MarkerPainter::WithoutStep, selected);
    marker->setLook(look, square.width());
    // The selected marker is raised to the last child, so paintEvent draws it on top. The repaint
    // happens only when it was not last already.
    if (selected && children().constLast() != marker) {
        marker->raise();
        update(square);
    }
}

void ImagePanel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (!m_jobImage.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched over the whole panel, so its aspect ratio is not kept.
        p.drawImage(rect(), m_jobImage);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    // Every marker in the exposed area in the order the controls are stacked, the last one
    // on top.
    const QRect area = event->rect();
    for (const QObject* child : children()) {
        const auto* marker = qobject_cast<const MarkerControl*>(child);
        if (marker && !marker->isHidden() && marker->geometry().intersects(area))
            m_painter.draw(p, marker->pos(), marker->look(), marker->side());
    }
}

// ------------------------------------------------------------------ the mouse

void ImagePanel::markerPressed(MarkerControl* marker, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                               const QPoint& point, const QPoint& globalPoint)
{
    if (m_dragging) {
        // A press during a drag ends the drag and clears the current marker instead of starting
        // anything new.
        endDrag();
        m_model.setCurrentMarker(nullptr);
        return;
    }
    // While the bolts are renumbered by clicks a left click places the bolt, nothing else.
    if (m_renumbering && m_renumbering->active()) {
        if (button == Qt::LeftButton)
            m_renumbering->Click(marker->bolt());
        return;
    }
    tSST* record = m_model.record(marker->bolt());
    m_model.setCurrentMarker(record);
    if (!record)
        return;
    if (!m_model.LocateBolt(record->bolt))
        m_prompt.showError(QStringLiteral("Err -8-"));
    m_model.frame().FocusBoltStep(record->bolt);

    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Ctrl or shift with a left or middle button resizes. A right click with modifiers goes on to
    // the menu.
    if (button != Qt::RightButton && (ctrl || shift)) {
        m_model.ClickResize(*record, ctrl, shift);
        return;
    }
    // The clicked bolt is the selected one in the list, the picture and the properties,
    // also when it has no step the sequence could focus.
    m_model.SelectBolt(*record);
    if (button == Qt::RightButton) {
        m_markerMenu->popup(globalPoint);
        return;
    }
    m_dragStart = point;
    m_lastPoint = point;
    m_dragging = true;
    m_dragMoved = false;
    m_dragRect = marker->geometry();
    // The frame starts on the marker's own square.
    m_dragFrame->setGeometry(m_dragRect);
    m_dragFrame->raise();
    m_dragFrame->show();
}

void ImagePanel::pointerMoved(const QPoint& point)
{
    const tSST* current = m_model.currentMarker();
    // A current marker whose bolt is 0 never drags.
    if (!m_dragging || !current || current->bolt == 0)
        return;
    // Nothing moves until the pointer passes the threshold. After that every move counts, even
    // back near the start.
    if (!m_dragMoved && !MarkerGeometry::beyondDragThreshold(m_dragStart, point))
        return;
    m_dragMoved = true;
    // The frame moves by the change since the last point, keeping the pointer's offset inside the
    // marker.
    m_dragRect.translate(point - m_lastPoint);
    m_dragFrame->setGeometry(m_dragRect);
    // The forbidden cursor shows that a drop outside the picture will be ignored.
    setCursor(MarkerGeometry::insideBox(point, size()) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    m_lastPoint = point;
}

void ImagePanel::pointerReleased(Qt::MouseButton button, const QPoint& point, const QPoint& globalPoint)
{
    if (m_renumbering && m_renumbering->active())
        return;
    if (button == Qt::RightButton) {
        // A right release during a drag does nothing. Outside a drag it opens the picture menu at
        // the release point.
        if (!m_dragging) {
            m_imageMenuPoint = point;
            m_imageMenu->popup(globalPoint);
        }
        return;
    }
    if (!m_dragging) {
        // A click on the picture places the focused bolt when it is not placed yet.
        m_placedByClick = button == Qt::LeftButton && MarkerGeometry::insideBox(point, size())
                          && m_model.PlaceFocusedBolt(MarkerGeometry::pointPosition(point, size()));
        return;
    }
    const bool moved = m_dragMoved;
    const QRect dropped = m_dragRect;
    endDrag();
    tSST* current = m_model.currentMarker();
    // No move for a click without a drag, with no current marker, or for a release outside the
    // picture.
    if (!moved || !current || !MarkerGeometry::insideBox(point, size()))
        return;
    // The drop position comes from the frame's top-left and the marker's drawn side at this panel
    // width, turned from pixels back into picture fractions.
    const int side = MarkerGeometry::drawnSide(width(), current->sizeDivisor);
    m_model.MoveMarker(*current, MarkerGeometry::droppedPosition(dropped.topLeft(), side, size()));
}

void ImagePanel::endDrag()
{
    unsetCursor();
    m_dragFrame->hide();
    m_dragging = false;
    m_dragMoved = false;
}

void ImagePanel::mouseMoveEvent(QMouseEvent* event)
{
    pointerMoved(event->position().toPoint());
}

void ImagePanel::mouseReleaseEvent(QMouseEvent* event)
{
    pointerReleased(event->button(), event->position().toPoint(), event->globalPosition().toPoint());
}

void ImagePanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click that placed a bolt adds none.
    const bool placed = std::exchange(m_placedByClick, false);
    if (event->button() == Qt::LeftButton && !placed && !(m_renumbering && m_renumbering->active()))
        m_model.AddBoltAt(MarkerGeometry::pointPosition(event->position().toPoint(), size()));
}
