#pragma once

#include <QStyledItemDelegate>

// Paints the numbers of the narrow step and "N" columns whole: a number wider than its
// 20-pixel cell is written in a smaller font instead of being cut short.
class NumberCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The font, at most `font`, in which `text` fits into `width` pixels.
    static QFont fittingFont(const QFont& font, const QString& text, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
