/*
 * Tracks one row drag in a StaffelView from press to release, holding the pressed row as a
 * persistent index so that it follows the row if the model moves it. The host calls press, move
 * and release in that order. cancel ends the drag early and restores the viewport's cursor.
 */
#include "sequence/ui/StepDrag.h"

#include "sequence/tStaffel.h"
#include "sequence/ui/RowIndicator.h"
#include "sequence/ui/StaffelView.h"

#include <QPainter>
#include <QPixmap>

QCursor StepDrag::dragCursor()
{
    return QCursor(Qt::DragMoveCursor);
}

// An arrow over two stacked rows: a whole group goes with the pointer.
QCursor StepDrag::multiDragCursor()
{
    // The cursor picture is built once, on the first call, and reused after that; its hotspot is
    // the arrow's tip at (0, 0).
    static const QCursor cursor = [] {
        QPixmap picture(32, 32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QPolygon arrow({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 17), QPoint(9, 16),
                              QPoint(6, 10), QPoint(11, 10)});
        painter.setPen(Qt::white);
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(13, 17, 15, 6);
        painter.drawRect(10, 21, 15, 6);
        return QCursor(picture, 0, 0);
    }();
    return cursor;
}

QCursor StepDrag::noDropCursor()
{
    return QCursor(Qt::ForbiddenCursor);
}

void StepDrag::press(StaffelView& view, int row, const QPoint& point)
{
    const bool sameRow = m_view == &view && m_pressRow == row;
    // A second press on the same row within doubleClickMs cancels instead of starting a drag, so a
    // double click never begins one.
    if (sameRow && m_pressTime.isValid() && m_pressTime.elapsed() < doubleClickMs) {
        cancel();
        return;
    }
    m_pressTime.start();
    m_pressRow = row;
    m_view = &view;
    m_pressed = QPersistentModelIndex(view.column().index(row, 0));
    m_pending = true;
    m_dragCursorShown = false;
    m_pressPoint = point;
}

bool StepDrag::move(StaffelView& view, const QPoint& point, Qt::MouseButtons buttons)
{
    if (!m_pending || m_view != &view)
        return false;
    // Returns false without consuming the move, so the grid handles it as usual.
    if (!(buttons & Qt::LeftButton)) { // the release went elsewhere (a message box took it)
        cancel();
        return false;
    }
    // Example: a press at (30, 40) and a move to (33, 44) give 3 + 4 = 7, which is above 6, so the
    // cursor appears. The group check uses the pressed row's record.
    if (!m_dragCursorShown && (point - m_pressPoint).manhattanLength() > startDistance && m_pressed.isValid()) {
        const bool group = view.column().hasPartner(view.column().recordAt(m_pressed.row()));
        m_dragCursor = group ? multiDragCursor() : dragCursor();
        m_dragCursorShown = true;
    }
    if (m_dragCursorShown) {
        // The no-drop zone covers x below the 8-pixel row indicator, y below the 20-pixel header,
        // and anything beyond the grid's size.
        const bool outside = point.x() < RowIndicator::width || point.y() < StaffelView::columnHeaderHeight
                          || point.x() >= view.width() || point.y() >= view.height();
        showCursor(outside ? noDropCursor() : m_dragCursor);
    }
    // True for every move of a pending drag, even before the threshold, so the grid does not
    // extend its selection meanwhile.
    return true;
}

StepDrag::Drop StepDrag::release(StaffelView& view, const QPoint& point)
{
    if (!m_pending || m_view != &view)
        return {};
    // The index is copied before cancel so the drop still knows the pressed row.
    const QPersistentModelIndex pressed = m_pressed;
    cancel();
    const int target = view.rowAtGridPoint(point);
    // A drop outside the rows, on a row that no longer exists, or on the pressed row itself yields
    // {-1, -1}.
    if (target < 0 || !pressed.isValid() || target == pressed.row())
        return {};
    return {view.column().recordAt(pressed.row()), view.column().recordAt(target)};
}

void StepDrag::cancel()
{
    m_pending = false;
    m_dragCursorShown = false;
    if (m_view)
        m_view->viewport()->unsetCursor();
}

void StepDrag::showCursor(const QCursor& cursor)
{
    if (m_view)
        m_view->viewport()->setCursor(cursor);
}
