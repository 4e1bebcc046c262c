// What a pick in the tools window does to the operations of the open job.

#include "jobeditor/OperationList.h"

#include "tools/tTightOperation.h"

int OperationList::s_pickCounter = 0;

namespace {
// The pick record carries single precision; the grid holds hundredths as loading gives them.
double target(float value)
{
    return OperationRow::roundedTarget(double(value));
}
} // namespace

void OperationList::applyToolPick(int row, int toolRow, const tTightOperation& pick, bool withProgram)
{
    if (pick.tool == 0 || row < 0 || row >= count())
        return;
    OperationRow& op = *m_rows[row];
    if (toolRow < 0 || toolRow >= op.toolCount())
        return;
    op.setToolCell(toolRow, OperationRow::ToolTool, pick.tool);
    if (withProgram)
        op.setToolCell(toolRow, OperationRow::ToolProgram, pick.program);
    const QModelIndex detail = detailIndex(row);
    emit dataChanged(detail, detail);
}

QString OperationList::applyOperationPick(int row, const tTightOperation& pick,
                                          const std::function<void(const QString&)>& clash)
{
    if (pick.tool == 0 || row < 0 || row >= count())
        return QString();
    QString name = pick.name;
    for (int i = 0; i < count(); ++i) {
        if (i == row || m_rows[i]->name.trimmed() != name)
            continue;
        if (clash)
            clash(name);
        name += QLatin1Char('_') + QString::number(++s_pickCounter);
    }

    OperationRow& op = *m_rows[row];
    const QString formerName = op.name;
    op.name = name;
    op.t = target(pick.T);
    op.a = target(pick.A);
    op.tMin = target(pick.T_MIN);
    op.tMax = target(pick.T_MAX);
    op.aMin = target(pick.A_MIN);
    op.aMax = target(pick.A_MAX);
    op.check = pick.check;
    if (op.toolCount() == 0)
        op.appendToolRow(1, QVariant(), QVariant(), 0, 0);
    op.setToolCell(0, OperationRow::ToolTool, pick.tool);
    op.setToolCell(0, OperationRow::ToolProgram, pick.program);
    op.setToolCell(0, OperationRow::ToolSocket, pick.socket);
    if (m_editedRow == row)
        m_editedRow = -1;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    const QModelIndex detail = detailIndex(row);
    emit dataChanged(detail, detail);
    emit operationRenamed(op.number);
    UpdateOperationName(name, formerName);
    return name;
}
