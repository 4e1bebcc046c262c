// What a pick in the tools window does to the operations of the open job.

#include "jobeditor/OperationList.h"

#include "base/Translation.h"
#include "station/TextEntry.h"
#include "tools/tTightOperation.h"

// The counter is shared by every list in the process and only moves forward: applyOperationPick
// commits a new value only after the suffixed name has been found to fit, so a refused pick leaves
// it unchanged.
int OperationList::s_pickCounter = 0;

namespace {
// The pick record carries single precision; the grid holds hundredths as loading gives them.
double target(float value)
{
    // The float is widened first and then snapped to two decimals, so a picked target is held in
    // the same hundredths form as the grid's other values.
    return OperationRow::roundedTarget(double(value));
}
} // namespace

void OperationList::applyToolPick(int row, int toolRow, const tTightOperation& pick, bool withProgram)
{
    // A tool of 0 means nothing was picked; a row or tool row out of range is ignored without any
    // message.
    if (pick.tool == 0 || row < 0 || row >= count())
        return;
    OperationRow& op = *m_rows[row];
    if (toolRow < 0 || toolRow >= op.toolCount())
        return;
    op.setToolCell(toolRow, OperationRow::ToolTool, pick.tool);
    if (withProgram)
        op.setToolCell(toolRow, OperationRow::ToolProgram, pick.program);
    // Only the detail row is repainted, because the operation row's own columns are untouched.
    const QModelIndex detail = detailIndex(row);
    emit dataChanged(detail, detail);
}

QString OperationList::applyOperationPick(int row, const tTightOperation& pick,
                                          const std::function<void(const QString&)>& clash, QString* refusal)
{
    // These cases return "" and leave `refusal` untouched, the same result a refusal gives.
    if (pick.tool == 0 || row < 0 || row >= count())
        return QString();
    // The name with its suffixes is worked out first: a name that would not fit changes nothing.
    QString name = pick.name;
    QStringList clashes;
    int counter = s_pickCounter;
    // Example with counter 0: picking "Tighten" while rows hold "Tighten" and then "Tighten_1"
    // turns the first match into "Tighten_1" and the second into "Tighten_1_2". A row above the
    // first match that held "Tighten_1" is not caught, because the name grows only after that row
    // is passed.
    for (int i = 0; i < count(); ++i) {
        if (i == row || m_rows[i]->name.trimmed() != name)
            continue;
        clashes << name;
        name += QLatin1Char('_') + QString::number(++counter);
    }
    // The refusal quotes the whole appended suffix, so "_1_2" appears when two clashes were found.
    if (name.size() > TextEntry::operationNameLength) {
        if (refusal)
            *refusal = _("The operation \"%1\" cannot be taken: another operation has its name, and with the suffix "
                         "\"%2\" the name would have %3 characters, %4 fit. Rename the other operation first.")
                           .arg(pick.name, name.mid(pick.name.size()))
                           .arg(name.size())
                           .arg(TextEntry::operationNameLength);
        return QString();
    }
    s_pickCounter = counter;
    if (clash) {
        for (const QString& taken : std::as_const(clashes))
            clash(taken);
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
    // An operation without tool rows gets a process row (SEQ 1, empty tool and program, socket and
    // station 0), so that tool row 0 exists for the three cells set below.
    if (op.toolCount() == 0)
        op.appendToolRow(1, QVariant(), QVariant(), 0, 0);
    op.setToolCell(0, OperationRow::ToolTool, pick.tool);
    op.setToolCell(0, OperationRow::ToolProgram, pick.program);
    op.setToolCell(0, OperationRow::ToolSocket, pick.socket);
    // Drops the open editor's pending text for this row, so OperationText answers the picked name
    // and not the stale edit.
    if (m_editedRow == row)
        m_editedRow = -1;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    const QModelIndex detail = detailIndex(row);
    emit dataChanged(detail, detail);
    emit operationRenamed(op.number);
    // Passing the former name makes its entry in the name list become the new one, or the new one
    // is appended.
    UpdateOperationName(name, formerName);
    return name;
}
