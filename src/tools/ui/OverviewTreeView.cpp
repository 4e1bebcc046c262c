/*
 * Draws the operations overview tree with two row styles chosen by the model's GroupRole flag and
 * reports double clicks on data rows only. The constructor installs the custom header and fixes
 * the view to single whole-row selection with no editing or sorting. drawRow lets Qt paint data
 * rows and then adds grid lines. Group rows are painted by hand, so their caption spans every
 * column.
 */
#include "tools/ui/OverviewTreeView.h"

#include "tools/OperationsOverviewModel.h"
#include "tools/ui/OverviewHeader.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

OverviewTreeView::OverviewTreeView(QWidget* parent) : QTreeView(parent)
{
    // Set up as the tree sets up its own header.
    auto* header = new OverviewHeader(this);
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHeader(header);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setExpandsOnDoubleClick(true);
}

void OverviewTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Data rows keep the standard painting, and the grid is drawn over it. Each visible section
    // gets a line at its right edge, one pixel inside so that it stays within the section, plus a
    // line along the row's bottom.
    if (!index.data(OperationsOverviewModel::GroupRole).toBool()) {
        QTreeView::drawRow(painter, option, index);
        // vertical grid lines between the cells
        painter->save();
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        for (int section = 0; section < header()->count(); ++section) {
            if (header()->isSectionHidden(section))
                continue;
            const int x = header()->sectionViewportPosition(section) + header()->sectionSize(section) - 1;
            painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
        }
        painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
        painter->restore();
        return;
    }
    // A group row fills its whole rect and draws its branch indicator one indentation step per
    // ancestor. Its bold column-0 text starts one step further in. Example: with indentation 20, a
    // nested group of depth 1 has its branch at 20..40 and its text from 42.
    QStyleOptionViewItem row = option;
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    painter->fillRect(row.rect, selected ? palette().highlight() : palette().alternateBase());
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++depth;
    const int indent = indentation() * (depth + 1);
    drawBranches(painter, QRect(row.rect.left() + indentation() * depth, row.rect.top(), indentation(), row.rect.height()),
                 index);
    QFont bold = font();
    bold.setBold(true);
    painter->save();
    painter->setFont(bold);
    painter->setPen(selected ? palette().highlightedText().color() : palette().text().color());
    painter->drawText(row.rect.adjusted(indent + 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.siblingAtColumn(0).data().toString());
    painter->restore();
}

void OverviewTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The index is taken before the base handler runs, because that handler may expand or collapse
    // a group and move other rows under the cursor.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (index.isValid() && !index.data(OperationsOverviewModel::GroupRole).toBool())
        emit dataRowDoubleClicked(index);
}
