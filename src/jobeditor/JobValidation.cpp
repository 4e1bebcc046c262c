// The checks a job passes before it is saved.
#include "jobeditor/JobModel.h"

#include "base/Translation.h"
#include "jobeditor/JobError.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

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
