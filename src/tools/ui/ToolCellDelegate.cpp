/*
 * Edits and draws the cells of a tool list. createEditor makes a drop-down for the channel column,
 * filled by the choices function, a drop-down of empty, True and False for Boolean cells, and a
 * frameless line edit for all others. The object name given to each drop-down is read back by
 * setEditorData and setModelData, to choose between matching by text or by stored data and between
 * writing an int or a string. The static drawing parts are also used by the tool list's own
 * painting, so both draw cells alike.
 */
#include "tools/ui/ToolCellDelegate.h"

#include "base/ui/Palette.h"
#include "datasource/RecordSourceModel.h"
#include "tools/ToolListModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace {

// The names by which setEditorData and setModelData tell apart the two drop-downs that
// createEditor made.
const char* const kChannelEditor = "channelEditor";
const char* const kBooleanEditor = "booleanEditor";

} // namespace

ToolCellDelegate::ToolCellDelegate(int channelColumn, ChannelChoices choices, QObject* parent)
    : QStyledItemDelegate(parent), m_channelColumn(channelColumn), m_choices(std::move(choices))
{
}

void ToolCellDelegate::attachMenu(QWidget* editor) const
{
    // Without a menu set, editors keep their default context menu.
    if (!m_menu)
        return;
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu pointer is captured as it is now, so a later setEditorMenu leaves editors already
    // open unchanged; the editor is the connection's context, so the connection ends with it.
    QMenu* menu = m_menu;
    connect(editor, &QWidget::customContextMenuRequested, editor,
            [editor, menu](const QPoint& pos) { menu->exec(editor->mapToGlobal(pos)); });
}

void ToolCellDelegate::fillCell(QPainter& painter, const QRect& cell, bool selected, bool notFitting,
                                const QPalette& palette, QPalette::ColorGroup group)
{
    // The highlight of a selected cell wins over the not-fitting mark; an unselected cell that
    // fits is not filled at all.
    if (selected)
        painter.fillRect(cell, palette.brush(group, QPalette::Highlight));
    else if (notFitting)
        painter.fillRect(cell, Palette::refusedCell()); // a stored value that does not fit
}

void ToolCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // The not-fitting mark is only asked of the model for unselected cells, because the highlight
    // would cover it.
    fillCell(*painter, option.rect, selected, !selected && index.data(ToolListModel::NotFittingRole).toBool(),
             option.palette, group);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // The columns are as wide as their texts: clipped at the cell's edge, not elided.
    const QRect room = textRoom(option.rect);
    painter->save();
    painter->setClipRect(room, Qt::IntersectClip);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textOrigin(room, option.fontMetrics), text);
    painter->restore();
}

QWidget* ToolCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const QString type = index.data(RecordSourceModel::ValueTypeRole).toString();
    QWidget* editor = nullptr;
    if (index.column() == m_channelColumn) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QLatin1String(kChannelEditor));
        const int current = index.data(Qt::EditRole).toInt();
        // Without a choices function the drop-down holds the current channel alone; with one, it
        // holds what the function returns for the current number, such as 3, 5, 6 for tool 3 with
        // channels 5 and 6 free.
        for (int channel : m_choices ? m_choices(current) : QList<int>{current})
            combo->addItem(QString::number(channel), channel);
        editor = combo;
    } else if (type == QLatin1String("Boolean")) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QLatin1String(kBooleanEditor));
        // shown in the planner's language, stored as the stations read it
        for (const QString& stored : {QString(), QStringLiteral("True"), QStringLiteral("False")})
            combo->addItem(ToolListModel::booleanText(stored), stored);
        editor = combo;
    } else {
        // Numbers are read by the model's number rule when the edit ends, which names the
        // column when it refuses the text.
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        // A length of 0 or less, or none given (read as 0), leaves the edit without a limit.
        const int maxLength = index.data(RecordSourceModel::MaxLengthRole).toInt();
        if (maxLength > 0)
            line->setMaxLength(maxLength);
        editor = line;
    }
    Q_UNUSED(option);
    attachMenu(editor);
    return editor;
}

void ToolCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        // Boolean drop-downs match the stored value in the item data, and channel drop-downs match
        // the shown number, both ignoring case, so "true" finds "True"; a value not found selects
        // the first item.
        const int at = combo->objectName() == QLatin1String(kBooleanEditor)
            ? combo->findData(text, Qt::UserRole, Qt::MatchFixedString)
            : combo->findText(text, Qt::MatchFixedString);
        combo->setCurrentIndex(qMax(0, at));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ToolCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // Channels are written as ints, Booleans as the stored string of the chosen item (empty,
    // "True" or "False").
    if (combo && combo->objectName() == QLatin1String(kChannelEditor)) {
        model->setData(index, combo->currentData().toInt());
        return;
    }
    if (combo) {
        model->setData(index, combo->currentData().toString());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
