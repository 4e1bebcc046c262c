/*
 * Builds and runs the grid of one sequence column on top of its tStaffel model, sharing the
 * column's own selection model so that focus and selection set by commands and by clicks are the
 * same. Rows get the RowIndicator header and fixed pitch, the bolt cell gets stage colours, and
 * the step and N cells share one number delegate. Mouse events go to the base table first for
 * selection, then to the host's MouseHandler. During a pending drag the handler takes the moves,
 * so the table cannot extend the selection.
 */
#include "sequence/ui/StaffelView.h"

#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "sequence/ui/NumberCellDelegate.h"
#include "sequence/ui/RowIndicator.h"
#include "sequence/ui/TaskCellDelegate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

StaffelView::StaffelView(tStaffel& column, const StageStyles& styles, MouseHandler& handler, QWidget* parent)
    : QTableView(parent), m_column(column), m_handler(handler)
{
    setObjectName(QStringLiteral("sequence%1").arg(column.slot()));
    setVerticalHeader(new RowIndicator(this));
    setModel(&column);
    // setModel made a default selection model; setSelectionModel does not delete the one it
    // replaces, so it is deleted here by hand.
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(column.selectionModel()); // the column's focus and selection are the commands'
    delete own;
    setItemDelegateForColumn(tStaffel::BoltColumn, new TaskCellDelegate(styles, column.owner(), this));
    auto* numbers = new NumberCellDelegate(this);
    setItemDelegateForColumn(tStaffel::StepColumn, numbers);
    setItemDelegateForColumn(tStaffel::NColumn, numbers);

    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsMovable(false);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignCenter);
    columns->setMinimumSectionSize(1);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setStretchLastSection(false);
    columns->setFixedHeight(columnHeaderHeight);
    // Widths go by model column index to the first four columns; the stage and description columns
    // are then hidden.
    const int widths[] = {20, 20, 60, 130};
    for (int c = 0; c < 4; ++c)
        columns->resizeSection(c, widths[c]);
    setColumnHidden(tStaffel::StageColumn, true);
    setColumnHidden(tStaffel::DescriptionColumn, true);

    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowPitch);

    // The selection model is the column's, so a focus change from a command also repaints the row
    // indicator and moves its mark.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, rows->viewport(),
            [rows] { rows->viewport()->update(); });
}

QPoint StaffelView::gridPoint(const QMouseEvent* event) const
{
    // Mouse positions arrive in viewport coordinates; mapping to the view adds the row indicator's
    // width and the header height.
    return viewport()->mapTo(this, event->position().toPoint());
}

int StaffelView::rowAtGridPoint(const QPoint& point) const
{
    const QPoint inViewport = viewport()->mapFrom(this, point);
    // A point over the row indicator or the column headers maps to a negative viewport coordinate
    // and yields -1. For example, y = 10 in the grid lies above the 20-pixel header. Below the
    // last row, indexAt gives an invalid index, whose row is also -1.
    if (!viewport()->rect().contains(inViewport))
        return -1;
    return indexAt(inViewport).row();
}

void StaffelView::mousePressEvent(QMouseEvent* event)
{
    // The base class updates the shared selection first, so the handler sees the selection this
    // press made when it picks the row menu.
    QTableView::mousePressEvent(event);
    m_handler.columnPressed(*this, event);
}

// A quick second press arrives as a double click; the host form has its own rule for it.
void StaffelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Routing through mousePressEvent gives the handler the second press too. StepDrag then treats
    // it as a double click when it falls on the same row in time.
    mousePressEvent(event);
}

void StaffelView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are withheld from the base class while a drag is pending, so dragging a row does not
    // stretch the extended selection.
    if (m_handler.columnMoved(*this, event))
        return;
    QTableView::mouseMoveEvent(event);
}

void StaffelView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    m_handler.columnReleased(*this, event);
}
