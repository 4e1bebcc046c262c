#include "catalog/ui/CardDelegate.h"

#include "base/ui/Palette.h"
#include "catalog/EntryNameRules.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardPixmapCache.h"
#include "catalog/ui/CardView.h"
#include "firebird/FbError.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTime>
#include <QPainter>

namespace {

constexpr int seqCellWidth = 30;
constexpr int frame = 2; // room for the focus frame around a card

} // namespace

CardDelegate::CardDelegate(CardPixmapCache& pictures, QObject* parent)
    : QStyledItemDelegate(parent), m_pictures(pictures)
{
}

void CardDelegate::setCardWidth(int width)
{
    m_cardWidth = qMax(80, width);
}

int CardDelegate::headerHeight() const
{
    return QFontMetrics(QApplication::font()).height() + 8;
}

QSize CardDelegate::pictureSize() const
{
    return QSize(m_cardWidth, m_cardWidth * 3 / 4);
}

QSize CardDelegate::cardSize() const
{
    return QSize(m_cardWidth + 2 * frame, headerHeight() + pictureSize().height() + 2 * frame);
}

QPixmap CardDelegate::cardPixmap(int part) const
{
    try {
        return m_pictures.pixmap(part, pictureSize());
    } catch (const std::exception&) {
        return QPixmap();
    }
}

QRect CardDelegate::seqRect(const QRect& card) const
{
    return QRect(card.left() + frame, card.top() + frame, seqCellWidth, headerHeight());
}

QRect CardDelegate::nameRect(const QRect& card) const
{
    return QRect(card.left() + frame + seqCellWidth, card.top() + frame, m_cardWidth - seqCellWidth, headerHeight());
}

QRect CardDelegate::pictureRect(const QRect& card) const
{
    return QRect(QPoint(card.left() + frame, card.top() + frame + headerHeight()), pictureSize());
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return cardSize();
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect card = option.rect;
    // Cards outside the painted area are not drawn (nor their pictures read).
    if (const auto* view = qobject_cast<const CardView*>(option.widget))
        if (!view->exposedRect().isEmpty() && !view->exposedRect().intersects(card))
            return;
    const QRect seq = seqRect(card);
    const QRect name = nameRect(card);
    const QRect picture = pictureRect(card);
    const bool isJob = index.data(CardModel::IsJobRole).toBool();
    painter->save();

    painter->fillRect(seq, Palette::sequence());
    painter->setPen(Qt::black);
    painter->drawText(seq, Qt::AlignCenter, index.data(CardModel::SeqRole).toString());

    painter->fillRect(name, isJob ? Palette::job() : Palette::group());
    QRect text = name.adjusted(4, 0, -4, 0);
    // A job saved in the editor in this session shows the time of its save.
    const QTime saved = index.data(CardModel::SavedRole).toTime();
    if (saved.isValid()) {
        const QString mark = QStringLiteral("\u2713 ") + QLocale().toString(saved, QStringLiteral("HH:mm"));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignRight, mark);
        text.setRight(text.right() - option.fontMetrics.horizontalAdvance(mark) - 4);
    }
    const QString shown = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shown);

    try {
        const QPixmap pixmap = m_pictures.pixmap(index.data(CardModel::PartRole).toInt(), picture.size());
        if (!pixmap.isNull())
            painter->drawPixmap(picture.topLeft(), pixmap);
        else
            painter->fillRect(picture, QColor(0xE8, 0xE8, 0xE8));
    } catch (const FbError& error) {
        emit drawingFailed(error.text() + QStringLiteral("-3-"));
    } catch (const std::exception& error) {
        emit drawingFailed(QString::fromUtf8(error.what()) + QStringLiteral("-3-"));
    }

    painter->setPen(QColor(0x90, 0x90, 0x90));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(seq.topLeft(), picture.bottomRight()).adjusted(0, 0, -1, -1));
    painter->drawLine(seq.topRight(), seq.bottomRight());
    painter->drawLine(seq.bottomLeft(), name.bottomRight());
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(option.palette.highlight(), 3));
        painter->drawRect(card.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

QWidget* CardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("cardNameEditor"));
    editor->setMaxLength(EntryNameRules::maxLength);
    editor->setFrame(false);
    return editor;
}

void CardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString().trimmed());
}

void CardDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    const QString name = line->text().trimmed();
    if (name == index.data(Qt::EditRole).toString().trimmed() && !name.isEmpty())
        return; // unchanged
    if (m_nameCheck && !m_nameCheck(index, name))
        return;
    model->setData(index, name, Qt::EditRole);
}

void CardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(nameRect(option.rect));
}
