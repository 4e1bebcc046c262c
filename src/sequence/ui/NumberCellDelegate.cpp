/*
 * Lets the style draw the cell's background and selection without text, then writes the text
 * centred within a one-pixel margin on each side, in a font shrunk until it fits.
 */
#include "sequence/ui/NumberCellDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int margin = 1;       // pixels left free on either side
constexpr qreal smallest = 5.0; // points
} // namespace

QFont NumberCellDelegate::fittingFont(const QFont& font, const QString& text, int width)
{
    QFont fitted = font;
    // A font sized in pixels reports no point size, so 9 points is assumed.
    qreal size = fitted.pointSizeF() > 0 ? fitted.pointSizeF() : 9.0;
    // Steps down by half a point and stops at 5 points even when the text is still too wide: 9,
    // 8.5, 8.0 and so on.
    while (QFontMetrics(fitted).horizontalAdvance(text) > width && size > smallest) {
        size -= 0.5;
        fitted.setPointSizeF(size);
    }
    return fitted;
}

void NumberCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear(); // the style draws the cell's background and selection, the number comes below
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    // A 20-pixel cell leaves 18 pixels for the text.
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    painter->save();
    painter->setFont(fittingFont(cell.font, text, area.width()));
    const bool selected = cell.state & QStyle::State_Selected;
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                       selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, Qt::AlignCenter, text);
    painter->restore();
}
