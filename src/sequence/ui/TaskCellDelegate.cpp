/*
 * Colours the background of the bolt column's cells by stage through StageStyles. A row lacking
 * stage or bolt data, or one whose stage has no colour, keeps the default background.
 */
#include "sequence/ui/TaskCellDelegate.h"

#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "sequence/ui/StageStyles.h"

TaskCellDelegate::TaskCellDelegate(const StageStyles& styles, tTighteningFrame& frame, QObject* parent)
    : QStyledItemDelegate(parent), m_styles(styles), m_frame(frame)
{
}

void TaskCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != tStaffel::BoltColumn)
        return;
    try {
        const QVariant stage = index.data(tStaffel::StageRole);
        const QVariant bolt = index.data(tStaffel::BoltRole);
        if (stage.isNull() || bolt.isNull())
            return;
        const QColor colour = m_styles.forStage(stage.toInt());
        if (colour.isValid())
            option->backgroundBrush = colour;
    } catch (...) {
        m_frame.reportDisplayFailure(tTighteningFrame::FailedColour);
    }
}
