// The checks a job passes before it is saved. Every problem is collected, so that the
// person sees all of them at once.
#include "jobeditor/JobModel.h"

#include "base/NumberEntry.h"
#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobError.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

namespace {

const QString separator = QStringLiteral(" : ");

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


// A target with its two limits, each with the caption of its column.
struct Limited
{
    QString name;
    double value;
    QString lowerName;
    double lower;
    QString upperName;
    double upper;
};

// Whether the target lies within its limits, where they are set (not 0), and the lower
// limit is not above the upper one.
void checkLimits(const Limited& v, const QString& operation, int row, QList<JobProblem>& problems)
{
    const auto show = [](const QString& name, double value) { return name + QLatin1Char(' ') + NumberEntry::shown(value); };
    const auto add = [&](const QString& text) { problems.append({operation + separator + text, row, 0}); };
    if (v.lower != 0 && v.upper != 0 && v.lower > v.upper) {
        add(_("%1 lies above %2!").arg(show(v.lowerName, v.lower), show(v.upperName, v.upper)));
        return;
    }
    if (v.lower != 0 && v.value < v.lower)
        add(_("%1 lies below %2!").arg(show(v.name, v.value), show(v.lowerName, v.lower)));
    if (v.upper != 0 && v.value > v.upper)
        add(_("%1 lies above %2!").arg(show(v.name, v.value), show(v.upperName, v.upper)));
}

} // namespace

QList<JobProblem> JobModel::CheckJob()
{
    QList<JobProblem> problems;
    for (int at = 0; at < m_operations.count(); ++at) {
        OperationRow& op = m_operations.row(at);
        if (op.name.trimmed().isEmpty())
            problems.append({_("Operation name is missing!"), at, 0});
        for (int i = 0; i < op.toolCount(); ++i) {
            if (op.toolCell(i, OperationRow::ToolTool).toInt() == 0)
                problems.append({op.name + separator + _("tool is not defined!"), at, 0});
            if (op.toolCell(i, OperationRow::ToolProgram).toString().isEmpty())
                op.setToolCell(i, OperationRow::ToolProgram, 0);
        }
    }

    for (auto& [bolt, record] : m_boltMarkers) {
        tSST& r = *record;
        BoltStepNumbers(r);
        const QString prefix = QString::number(BoltNumber(bolt)) + QLatin1Char(':') + r.name;
        const int boltId = bolt;
        const auto fail = [&](const QString& message) { problems.append({prefix + separator + message, -1, boltId}); };
        if (const QString problem = boltNumberProblem(bolts(), bolt); !problem.isEmpty())
            fail(problem);
        // Without a final-torque step there is nothing to compare the other steps with.
        const bool hasFinal = r.finalStepNo != 0;
        if (!hasFinal)
            fail(_("final torque is not defined!"));
        else if (r.finalOperation <= 0)
            fail(_("Tool for final torque is not defined!"));
        if (r.preStepNo != 0) {
            if (hasFinal && r.preStepNo > r.finalStepNo)
                fail(_("pre-torque has to precede the final torque!"));
            if (hasFinal && r.preStepNo == r.finalStepNo)
                fail(_("pre-torque and final torque sequence numbers must be different!"));
            if (r.preOperation <= 0)
                fail(_("Tool for pre-torque is not defined!!"));
        }
        if (r.checkStepNo != 0) {
            if (hasFinal && r.checkStepNo < r.finalStepNo)
                fail(_("final torque has to precede the check torque!"));
            if (hasFinal && r.checkStepNo == r.finalStepNo)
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
            problems.append({prefix + _("(pre-torque) - multiple definition"), -1, boltId});
        if (rows[1] > 1)
            problems.append({prefix + _("(final torque) - multiple definition"), -1, boltId});
        if (rows[2] > 1)
            problems.append({prefix + _("(check torque) - multiple definition"), -1, boltId});
    }

    // Plausibility of the values a station would execute.
    const auto caption = [this](int column) {
        return m_operations.headerData(column, Qt::Horizontal).toString();
    };
    for (int at = 0; at < m_operations.count(); ++at) {
        const OperationRow& op = m_operations.row(at);
        const std::pair<int, double> values[] = {
            {OperationList::TMinColumn, op.tMin}, {OperationList::TColumn, op.t}, {OperationList::TMaxColumn, op.tMax},
            {OperationList::AMinColumn, op.aMin}, {OperationList::AColumn, op.a}, {OperationList::AMaxColumn, op.aMax}};
        for (const auto& [column, value] : values) {
            if (value < 0)
                problems.append({op.name + separator
                                     + _("%1 is negative!").arg(caption(column) + QLatin1Char(' ') + NumberEntry::shown(value)),
                                 at, 0});
        }
        checkLimits({caption(OperationList::TColumn), op.t, caption(OperationList::TMinColumn), op.tMin,
                     caption(OperationList::TMaxColumn), op.tMax},
                    op.name, at, problems);
        checkLimits({caption(OperationList::AColumn), op.a, caption(OperationList::AMinColumn), op.aMin,
                     caption(OperationList::AMaxColumn), op.aMax},
                    op.name, at, problems);
    }
    return problems;
}

void JobModel::ValidateJob()
{
    const QList<JobProblem> problems = CheckJob();
    if (!problems.isEmpty())
        throw JobCheckError(problems);
}
