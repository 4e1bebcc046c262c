/*
 * Sizes and paints fixed-width cards: a 4:3 picture cell inset by a 3-pixel margin with a one-line
 * elided name below. sizeHint and pictureRect use the same arithmetic, so the cell painted is the
 * one the size hint made room for.
 */
#include "catalog/ui/PictureCardDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {
constexpr int margin = 3;
}

PictureCardDelegate::PictureCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void PictureCardDelegate::setCardWidth(int width)
{
    // Widths below 16 become 16, so the picture cell is never narrower than 10 pixels.
    m_width = qMax(16, width);
}

QRect PictureCardDelegate::pictureRect(const QRect& item) const
{
    const int w = m_width - 2 * margin;
    // A 120-wide card gives a cell 114 wide and 85 high (114 × 0.75 = 85.5, truncated).
    return QRect(item.left() + margin, item.top() + margin, w, int(w * 0.75));
}

QSize PictureCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int w = m_width - 2 * margin;
    // A 120-wide card with a 15-pixel font is 85 + 15 + 9 = 109 pixels high.
    return QSize(m_width, int(w * 0.75) + option.fontMetrics.height() + 3 * margin);
}

void PictureCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect item = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(item, option.palette.highlight());
    const QRect cell = pictureRect(item);
    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    if (!picture.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(cell, picture);
    }
    painter->setPen(option.palette.color(QPalette::Mid));
    // The frame is shrunk by one pixel so its right and bottom edges stay inside the cell.
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
    const QRect text(item.left() + margin, cell.bottom() + margin, item.width() - 2 * margin,
                     option.fontMetrics.height());
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    text.width()));
    painter->restore();
}
