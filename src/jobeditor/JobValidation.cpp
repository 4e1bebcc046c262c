// The checks a job passes before it is saved. Every problem is collected, so that the
// person sees all of them at once.
#include "jobeditor/JobModel.h"

#include "jobeditor/JobChecks.h"
#include "firebird/RowSet.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"


// Collects the job into a JobChecks::Job (operations with their tools, bolt records, the stored
// bolt list) and returns what JobChecks::check finds; it also writes to the model on the way,
// setting empty tool program cells to 0 and refreshing each bolt's step numbers.
QList<JobProblem> JobModel::CheckJob()
{
    JobChecks::Job job;
    for (int at = 0; at < m_operations.count(); ++at) {
        OperationRow& op = m_operations.row(at);
        JobChecks::Operation checked{op.name, {}, op.tMin, op.t, op.tMax, op.aMin, op.a, op.aMax};
        for (int i = 0; i < op.toolCount(); ++i) {
            checked.tools.append(op.toolCell(i, OperationRow::ToolTool).toInt());
            // An empty program cell is set to 0 here, so checking a job also changes its tool
            // rows.
            if (op.toolCell(i, OperationRow::ToolProgram).toString().isEmpty())
                op.setToolCell(i, OperationRow::ToolProgram, 0);
        }
        job.operations.append(checked);
    }
    for (auto& [bolt, record] : m_boltMarkers) {
        tSST& r = *record;
        // The step numbers are recomputed first because they are copied into checked.steps just
        // below.
        BoltStepNumbers(r);
        JobChecks::Bolt checked;
        checked.bolt = bolt;
        checked.name = r.name;
        checked.steps = BoltSteps{r.preStepNo, r.finalStepNo, r.checkStepNo,
                                  qint16(r.preOperation), qint16(r.finalOperation), qint16(r.checkOperation)};
        if (m_frame) {
            for (const SequenceStep& step : m_frame->left().records()) {
                // Only stages -1, 0 and 1 are counted, into stageRows[0..2]; for example, a step
                // of stage 0 adds one to stageRows[1], and steps of any other stage are skipped.
                if (step.bolt == bolt && step.stage >= -1 && step.stage <= 1)
                    ++checked.stageRows[step.stage + 1];
            }
        }
        job.bolts.append(checked);
    }
    const RowSet& list = bolts();
    // When the bolt list is not open, job.list keeps its default.
    if (list.isOpen()) {
        const int boltColumn = list.columnIndex(QStringLiteral("BOLT"));
        const int seqColumn = list.columnIndex(QStringLiteral("SEQ"));
        const int nameColumn = list.columnIndex(QStringLiteral("NAME"));
        QList<JobChecks::ListRow> rows;
        for (int row = 0; row < list.rowCount(); ++row)
            rows.append({list.valueAt(row, boltColumn).toInt(), list.valueAt(row, seqColumn),
                         list.valueAt(row, nameColumn).toString()});
        job.list = rows;
    }
    return JobChecks::check(job);
}

void JobModel::ValidateJob()
{
    // Any problem at all makes this throw, with every problem found; an empty list returns
    // normally.
    const QList<JobProblem> problems = CheckJob();
    if (!problems.isEmpty())
        throw JobCheckError(problems);
}
