#pragma once

#include <QStyledItemDelegate>

// Draws a picture card: the picture (Qt::DecorationRole, a QImage) stretched into a cell
// of the card width and 0.75 times as high, with the name (Qt::DisplayRole) below it.
class PictureCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PictureCardDelegate(QObject* parent = nullptr);

    void setCardWidth(int width);
    int cardWidth() const { return m_width; }
    // The picture cell of a card whose item rectangle is `item`.
    QRect pictureRect(const QRect& item) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_width = 120;
};
