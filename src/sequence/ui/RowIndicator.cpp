/*
 * A vertical header of fixed width that paints every row section as a bordered strip and marks the
 * row holding the selection model's current index with a small triangle.
 */
#include "sequence/ui/RowIndicator.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPolygon>

RowIndicator::RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // Sections cannot be clicked, are never highlighted and keep a fixed size.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedWidth(width);
}

QSize RowIndicator::sizeHint() const
{
    return {width, QHeaderView::sizeHint().height()};
}

void RowIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().mid().color());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (selectionModel() && selectionModel()->currentIndex().isValid()
        && selectionModel()->currentIndex().row() == logicalIndex) {
        const int middle = rect.center().y();
        // A triangle pointing right, four pixels wide and seven tall, centred on the row.
        const QPolygon mark({QPoint(rect.left() + 1, middle - 3), QPoint(rect.left() + 5, middle),
                             QPoint(rect.left() + 1, middle + 3)});
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().text());
        painter->drawPolygon(mark);
    }
    painter->restore();
}
