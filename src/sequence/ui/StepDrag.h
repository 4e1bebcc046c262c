#pragma once

#include <QCursor>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

class StaffelView;

// Dragging a step row to another place in its column. A left press on a row prepares the
// drag unless it is the second press on that row within 500 ms by the millisecond clock
// (a double click). Once the pointer has moved more than 6 pixels (horizontal plus
// vertical) the drag cursor shows, the multi-drag cursor for a row with group partners,
// and the no-drop cursor while the pointer is over the row indicator, the column headers
// or beyond the grid. The release ends the drag and names the row it fell on.
class StepDrag
{
public:
    static constexpr qint64 doubleClickMs = 500;
    static constexpr int startDistance = 6;

    static QCursor dragCursor();
    static QCursor multiDragCursor();
    static QCursor noDropCursor();

    // A left press on the displayed row `row` at `point` (grid coordinates).
    void press(StaffelView& view, int row, const QPoint& point);
    // A move with `buttons` held; true while a drag is pending (the move is the drag's).
    bool move(StaffelView& view, const QPoint& point, Qt::MouseButtons buttons);
    // A release at `point`: ends a pending drag. The dragged record and the record it was
    // dropped on, or -1 for both when there is nothing to drop.
    struct Drop
    {
        int dragged = -1;
        int target = -1;
    };
    Drop release(StaffelView& view, const QPoint& point);

    bool pending() const { return m_pending; }
    // Forgets a pending drag and shows the normal cursor.
    void cancel();

private:
    void showCursor(const QCursor& cursor);

    bool m_pending = false;
    bool m_dragCursorShown = false;
    QElapsedTimer m_pressTime;
    int m_pressRow = -1;
    QPoint m_pressPoint;
    QCursor m_dragCursor;
    QPointer<StaffelView> m_view;
    QPersistentModelIndex m_pressed;
};
