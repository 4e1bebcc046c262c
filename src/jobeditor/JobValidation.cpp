// The checks a job passes before it is saved.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobError.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

namespace {

// What is wrong with the bolt's number in the bolt list (none, 0 or less, or the number of
// another bolt too); "" when nothing is.
QString boltNumberProblem(const RowSet& list, int bolt)
{
    if (!list.isOpen())
        return QString();
    const int boltColumn = list.columnIndex(QStringLiteral("BOLT"));
    const int seqColumn = list.columnIndex(QStringLiteral("SEQ"));
    const int nameColumn = list.columnIndex(QStringLiteral("NAME"));
    int own = -1;
    for (int row = 0; row < list.rowCount() && own < 0; ++row) {
        if (list.valueAt(row, boltColumn).toInt() == bolt)
            own = row;
    }
    if (own < 0)
        return QString();
    const QString hint = QLatin1Char('\n') + _("Drag the task to its place in the task list to number the tasks anew.");
    const QVariant seq = list.valueAt(own, seqColumn);
    if (seq.isNull())
        return _("the task has no number!") + hint;
    if (seq.toInt() <= 0)
        return _("the task number must be 1 or more!") + hint;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QVariant other = list.valueAt(row, seqColumn);
        if (row != own && !other.isNull() && other.toInt() == seq.toInt())
            return _("%1 has the same task number!").arg(list.valueAt(row, nameColumn).toString().trimmed()) + hint;
    }
    return QString();
}

} // namespace

void JobModel::ValidateJob()
{
    const QString separator = QStringLiteral(" : ");
    for (int at = 0; at < m_operations.count(); ++at) {
        OperationRow& op = m_operations.row(at);
        if (op.name.trimmed().isEmpty())
            throw JobError(_("Operation name is missing!"));
        for (int i = 0; i < op.toolCount(); ++i) {
            if (op.toolCell(i, OperationRow::ToolTool).toInt() == 0)
                throw JobError(op.name + separator + _("tool is not defined!"));
            if (op.toolCell(i, OperationRow::ToolProgram).toString().isEmpty())
                op.setToolCell(i, OperationRow::ToolProgram, 0);
        }
    }

    for (auto& [bolt, record] : m_boltMarkers) {
        tSST& r = *record;
        BoltStepNumbers(r);
        const QString prefix = QString::number(BoltNumber(bolt)) + QLatin1Char(':') + r.name;
        const auto fail = [&](const QString& message) { throw JobError(prefix + separator + message); };
        if (const QString problem = boltNumberProblem(bolts(), bolt); !problem.isEmpty())
            fail(problem);
        if (r.finalStepNo == 0)
            fail(_("final torque is not defined!"));
        if (r.finalOperation <= 0)
            fail(_("Tool for final torque is not defined!"));
        if (r.preStepNo != 0) {
            if (r.preStepNo > r.finalStepNo)
                fail(_("pre-torque has to precede the final torque!"));
            if (r.preStepNo == r.finalStepNo)
                fail(_("pre-torque and final torque sequence numbers must be different!"));
            if (r.preOperation <= 0)
                fail(_("Tool for pre-torque is not defined!!"));
        }
        if (r.checkStepNo != 0) {
            if (r.checkStepNo < r.finalStepNo)
                fail(_("final torque has to precede the check torque!"));
            if (r.checkStepNo == r.finalStepNo)
                fail(_("final torque and check torque sequence numbers must be different!"));
            if (r.checkOperation <= 0)
                fail(_("Tool for bolt's check torque is not defined!!"));
        }
        int rows[3] = {0, 0, 0};
        if (m_frame) {
            for (const SequenceStep& step : m_frame->left().records()) {
                if (step.bolt == bolt && step.stage >= -1 && step.stage <= 1)
                    ++rows[step.stage + 1];
            }
        }
        if (rows[0] > 1)
            throw JobError(prefix + _("(pre-torque) - multiple definition"));
        if (rows[1] > 1)
            throw JobError(prefix + _("(final torque) - multiple definition"));
        if (rows[2] > 1)
            throw JobError(prefix + _("(check torque) - multiple definition"));
    }
}
