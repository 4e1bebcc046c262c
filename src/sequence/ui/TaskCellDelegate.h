#pragma once

#include <QStyledItemDelegate>

struct StageStyles;
class tTighteningFrame;

// Paints the "Task seq." cell of a step row on the colour of the row's stage.
class TaskCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TaskCellDelegate(const StageStyles& styles, tTighteningFrame& frame, QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const StageStyles& m_styles;
    tTighteningFrame& m_frame;
};
