/*
 * A tree view of family content that replaces the default mouse handling. Left presses go through
 * leftPress, which turns a quick second press on the same part into openJob and arms a hand-made
 * drag for top-level rows. mouseMoveEvent starts that drag through CatalogDrag once the start
 * distance is passed. A dropped catalog row emits catalogRowDropped, and a dropped content row
 * emits moveRequested with the target row's SEQ. The view only emits signals; database work is
 * left to whoever connects them.
 */
#include "catalog/ui/FamilyContentView.h"

#include "catalog/ui/CatalogDrag.h"
#include "catalog/ui/FamilyContentModel.h"
#include "catalog/ui/HintTableView.h"
#include "base/Translation.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

// Marks drags of content rows so that dropMime can tell them apart from catalog rows.
const char* const FamilyContentView::contentRowMime = "application/x-oge-family-content-row";

FamilyContentView::FamilyContentView(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("familyContent"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Left double presses are handled in leftPress as a second press; the tree's own double-click
    // expansion would also toggle groups.
    setExpandsOnDoubleClick(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    m_popup = new QMenu(this);
    // The action only emits removeRequested; the view deletes nothing itself.
    m_deleteAction = m_popup->addAction(_("delete"), this, &FamilyContentView::removeRequested);
    m_deleteAction->setObjectName(QStringLiteral("actRemoveFromFamily"));
}

void FamilyContentView::setContentModel(FamilyContentModel* model)
{
    m_model = model;
    setModel(model);
    // The header is set up after setModel, once it has the model's sections: column 0 fits the
    // number and the name column takes the rest.
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void FamilyContentView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    // Repaints so the hint appears or disappears at once.
    viewport()->update();
}

void FamilyContentView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // Drawn after the rows, over the empty viewport.
    HintTableView::paintEmptyText(*this, m_emptyText);
}

void FamilyContentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A right press on empty space keeps the current row, so the popup's delete still refers
        // to the focused row.
        if (index.isValid())
            setCurrentIndex(index);
        // The base handler is skipped, so a right press changes nothing beyond the current index
        // set above.
        m_popup->exec(viewport()->mapToGlobal(event->position().toPoint()));
        return;
    }
    if (event->button() == Qt::LeftButton) {
        leftPress(event);
        return;
    }
    QTreeView::mousePressEvent(event);
}

// The second press of a quick double press arrives as a double-click event.
void FamilyContentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftPress(event);
    else
        QTreeView::mouseDoubleClickEvent(event);
}

void FamilyContentView::leftPress(QMouseEvent* event)
{
    // Every left press first disarms a drag left over from an earlier press.
    m_dragPending = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Selection and the group's expand mark are the tree's.
    QTreeView::mousePressEvent(event);
    if (!index.isValid()) {
        // A press on empty space breaks off a double-press sequence.
        m_lastPressPart = 0;
        return;
    }
    const int part = index.data(FamilyContentModel::PartRole).toInt();
    // Example: a press on part 7 at 0 ms arms the sequence; a press on part 7 at 300 ms opens it
    // if it is a job; at 600 ms it counts as a new first press. Clearing m_lastPressPart makes a
    // third quick press start over.
    if (part == m_lastPressPart && m_lastPress.isValid() && m_lastPress.elapsed() < 500) {
        m_lastPressPart = 0;
        if (index.data(FamilyContentModel::IsJobRole).toBool())
            emit openJob(part);
        return;
    }
    m_lastPress.start();
    m_lastPressPart = part;
    // Member rows are never reordered, so pressing one arms no drag.
    if (!index.data(FamilyContentModel::IsMemberRole).toBool()) {
        m_dragPending = true;
        m_pressPoint = event->position().toPoint();
        m_pressPart = part;
    }
}

void FamilyContentView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragPending && (event->buttons() & Qt::LeftButton)
        && CatalogDrag::beyondStartDistance(m_pressPoint, event->position().toPoint())) {
        m_dragPending = false;
        // The drag carries only the part number as text, with no image.
        CatalogDrag::start(this, contentRowMime, QString::number(m_pressPart), QImage());
        return;
    }
    // While a drag is armed, the tree's own move handling is skipped.
    if (!m_dragPending)
        QTreeView::mouseMoveEvent(event);
}

void FamilyContentView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without enough movement disarms the drag.
    m_dragPending = false;
    QTreeView::mouseReleaseEvent(event);
}

QModelIndex FamilyContentView::dropTarget(const QPoint& pos, int part) const
{
    const QModelIndex index = indexAt(pos);
    // Empty space and member rows refuse a content row.
    if (!index.isValid() || index.data(FamilyContentModel::IsMemberRole).toBool())
        return {};
    // A row dropped onto itself is refused.
    if (index.data(FamilyContentModel::PartRole).toInt() == part)
        return {};
    return index;
}

bool FamilyContentView::acceptsDrop(QDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    // A catalog row is taken anywhere, because its drop ignores the position.
    if (CatalogDrag::carries(data, CatalogDrag::catalogRowMime))
        return true;
    if (CatalogDrag::carries(data, contentRowMime))
        return dropTarget(event->position().toPoint(), CatalogDrag::valueOf(data, contentRowMime).toInt()).isValid();
    return false;
}

void FamilyContentView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Entry accepts both kinds whatever the position; dragMoveEvent then decides at each point.
    if (CatalogDrag::carries(data, CatalogDrag::catalogRowMime) || CatalogDrag::carries(data, contentRowMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FamilyContentView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FamilyContentView::dropEvent(QDropEvent* event)
{
    // The decision lives in dropMime, which needs only the data and a point.
    if (dropMime(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool FamilyContentView::dropMime(const QMimeData* data, const QPoint& pos)
{
    if (CatalogDrag::carries(data, CatalogDrag::catalogRowMime)) {
        emit catalogRowDropped(CatalogDrag::valueOf(data, CatalogDrag::catalogRowMime).toInt());
        return true;
    }
    if (CatalogDrag::carries(data, contentRowMime)) {
        const int part = CatalogDrag::valueOf(data, contentRowMime).toInt();
        const QModelIndex target = dropTarget(pos, part);
        if (!target.isValid())
            return false;
        // dropTarget rejects member rows, so SeqRole here always holds a content row's SEQ.
        emit moveRequested(part, target.data(FamilyContentModel::SeqRole).toInt());
        return true;
    }
    return false;
}
