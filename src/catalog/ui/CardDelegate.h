#pragma once

#include <QStyledItemDelegate>

#include <functional>

class CardPixmapCache;

// Draws one card of the Jobs tab: a narrow light green cell with the sequence number, the
// name in the group or job colour beside it, and below them the entry's picture in a cell
// 0.75 times as high as wide. The name is edited in place; a new name is stored only when
// the name check accepts it.
class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Shows its own refusal and answers whether `name` may be stored for the card.
    using NameCheck = std::function<bool(const QModelIndex& card, const QString& name)>;

    CardDelegate(CardPixmapCache& pictures, QObject* parent = nullptr);

    void setNameCheck(NameCheck check) { m_nameCheck = std::move(check); }
    void setCardWidth(int width);
    int cardWidth() const { return m_cardWidth; }
    QSize pictureSize() const;
    QSize cardSize() const;
    // The entry's picture as a card shows it (null when it cannot be read).
    QPixmap cardPixmap(int part) const;

    // The parts of a card drawn in `card` (the item rectangle).
    QRect seqRect(const QRect& card) const;
    QRect nameRect(const QRect& card) const;
    QRect pictureRect(const QRect& card) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // Drawing a card failed: the error text followed by the tag of the cell (" -2-" name,
    // "-3-" picture). The cell is drawn plainly.
    void drawingFailed(const QString& text) const;

private:
    int headerHeight() const;

    CardPixmapCache& m_pictures;
    NameCheck m_nameCheck;
    int m_cardWidth = 176;
};
