/*
 * Checks a job's plain values in three passes and collects every problem in check order. The first
 * pass covers each operation's name and tool rows. The second covers each bolt's list number, step
 * order, stage tools and repeated stage rows. The third covers each operation's values and limits.
 * Operation problems carry their index into operations and bolt 0; bolt problems carry row -1 and
 * the bolt id. The bolt list is consulted only when the job has one, and caption supplies the
 * column names the messages quote.
 */
#include "jobeditor/JobChecks.h"

#include "base/NumberEntry.h"
#include "base/Translation.h"
#include "jobeditor/OperationList.h"

namespace {

// Joins a problem's subject (operation name or bolt prefix) to its message; the
// multiple-definition messages are appended without it.
const QString separator = QStringLiteral(" : ");

// What is wrong with the bolt's number in the bolt list (none, 0 or less, or the number of
// another bolt too); "" when nothing is.
QString boltNumberProblem(const QList<JobChecks::ListRow>& list, int bolt)
{
    // The loop stops at the first row holding the bolt, so a bolt listed twice is judged by its
    // first row, as boltNumber reads it.
    int own = -1;
    for (int row = 0; row < list.size() && own < 0; ++row) {
        if (list.at(row).bolt == bolt)
            own = row;
    }
    // A bolt that is not in the list has no number problem to report.
    if (own < 0)
        return QString();
    const QString hint = QLatin1Char('\n') + _("Drag the task to its place in the task list to number the tasks anew.");
    const QVariant seq = list.at(own).seq;
    if (seq.isNull())
        return _("the task has no number!") + hint;
    // toInt gives 0 for a value that is no number, so such a number also gets this problem.
    if (seq.toInt() <= 0)
        return _("the task number must be 1 or more!") + hint;
    // Only the first other row with an equal number is named, and rows without a number are
    // skipped. Example: A and B both numbered 2; checking A names B, and checking B names A.
    for (int row = 0; row < list.size(); ++row) {
        const QVariant other = list.at(row).seq;
        if (row != own && !other.isNull() && other.toInt() == seq.toInt())
            return _("%1 has the same task number!").arg(list.at(row).name.trimmed()) + hint;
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
    // Formats a caption followed by its value as NumberEntry shows it, for the messages below.
    const auto show = [](const QString& name, double value) { return name + QLatin1Char(' ') + NumberEntry::shown(value); };
    // Every limit problem is about the operation row, with bolt 0.
    const auto add = [&](const QString& text) { problems.append({operation + separator + text, row, 0}); };
    // A limit of exactly 0 counts as unset. Crossed limits make the target comparisons
    // meaningless, so only that problem is reported. Example: T(-) 50 and T(+) 40 report that T(-)
    // lies above T(+), and nothing about Torque.
    if (v.lower != 0 && v.upper != 0 && v.lower > v.upper) {
        add(_("%1 lies above %2!").arg(show(v.lowerName, v.lower), show(v.upperName, v.upper)));
        return;
    }
    // At most one of the two checks below fires, because limits that are both set are in order
    // here. Example: Torque 30 with T(-) 40 and T(+) 0 reports only that Torque lies below T(-).
    if (v.lower != 0 && v.value < v.lower)
        add(_("%1 lies below %2!").arg(show(v.name, v.value), show(v.lowerName, v.lower)));
    if (v.upper != 0 && v.value > v.upper)
        add(_("%1 lies above %2!").arg(show(v.name, v.value), show(v.upperName, v.upper)));
}

} // namespace

namespace JobChecks {

QString caption(int section)
{
    // Unknown sections give an empty caption; the number column keeps its stored name VAR1
    // untranslated.
    switch (section) {
    case OperationList::NameColumn: return _("Operation");
    case OperationList::TMinColumn: return _("T(-)");
    case OperationList::TColumn: return _("Torque");
    case OperationList::TMaxColumn: return _("T(+)");
    case OperationList::AMinColumn: return _("A(-)");
    case OperationList::AColumn: return _("Angle");
    case OperationList::AMaxColumn: return _("A(+)");
    case OperationList::CheckColumn: return _("Check");
    case OperationList::NumberColumn: return QStringLiteral("VAR1");
    default: return QString();
    }
}

int boltNumber(const QList<ListRow>& list, int bolt)
{
    // A null number reads as 0, the same as a bolt that is not in the list.
    for (const ListRow& row : list)
        if (row.bolt == bolt)
            return row.seq.toInt();
    return 0;
}

QList<JobProblem> check(const Job& job)
{
    QList<JobProblem> problems;
    // One problem for each operation whose name is blank or only spaces, and one for each tool row
    // with tool 0. An unnamed operation with unset tools gets both.
    for (int at = 0; at < job.operations.size(); ++at) {
        const Operation& op = job.operations.at(at);
        if (op.name.trimmed().isEmpty())
            problems.append({_("Operation name is missing!"), at, 0});
        for (int tool : op.tools) {
            if (tool == 0)
                problems.append({op.name + separator + _("tool is not defined!"), at, 0});
        }
    }

    for (const Bolt& b : job.bolts) {
        const BoltSteps& r = b.steps;
        // Without a list every bolt is prefixed with number 0. Example: bolt M8 numbered 3 gives
        // messages such as "3:M8 : final torque is not defined!".
        const int number = job.list ? boltNumber(*job.list, b.bolt) : 0;
        const QString prefix = QString::number(number) + QLatin1Char(':') + b.name;
        const int boltId = b.bolt;
        // Bolt problems name no operation row (-1) but the bolt id, so the problem can be tied to
        // the bolt.
        const auto fail = [&](const QString& message) { problems.append({prefix + separator + message, -1, boltId}); };
        if (job.list) {
            if (const QString problem = boltNumberProblem(*job.list, b.bolt); !problem.isEmpty())
                fail(problem);
        }
        // Without a final-torque step there is nothing to compare the other steps with.
        const bool hasFinal = r.finalStepNo != 0;
        // Without a final step only its absence is reported; the final tool is checked only when
        // the step exists.
        if (!hasFinal)
            fail(_("final torque is not defined!"));
        else if (r.finalOperation <= 0)
            fail(_("Tool for final torque is not defined!"));
        // Step number 0 means the stage is absent. The order checks need a final step, while the
        // tool check does not. Example: pre step 5 and final step 3 report that pre-torque has to
        // precede the final torque.
        if (r.preStepNo != 0) {
            if (hasFinal && r.preStepNo > r.finalStepNo)
                fail(_("pre-torque has to precede the final torque!"));
            if (hasFinal && r.preStepNo == r.finalStepNo)
                fail(_("pre-torque and final torque sequence numbers must be different!"));
            if (r.preOperation <= 0)
                fail(_("Tool for pre-torque is not defined!!"));
        }
        // The check step must come after the final one. Example: final 4 and check 4 report that
        // the numbers must be different.
        if (r.checkStepNo != 0) {
            if (hasFinal && r.checkStepNo < r.finalStepNo)
                fail(_("final torque has to precede the check torque!"));
            if (hasFinal && r.checkStepNo == r.finalStepNo)
                fail(_("final torque and check torque sequence numbers must be different!"));
            if (r.checkOperation <= 0)
                fail(_("Tool for bolt's check torque is not defined!!"));
        }
        // stageRows counts the bolt's saved rows per stage (pre, final, check). More than one row
        // of a stage is a multiple definition, reported once per stage.
        if (b.stageRows[0] > 1)
            problems.append({prefix + _("(pre-torque) - multiple definition"), -1, boltId});
        if (b.stageRows[1] > 1)
            problems.append({prefix + _("(final torque) - multiple definition"), -1, boltId});
        if (b.stageRows[2] > 1)
            problems.append({prefix + _("(check torque) - multiple definition"), -1, boltId});
    }

    // Plausibility of the values a station would execute.
    for (int at = 0; at < job.operations.size(); ++at) {
        const Operation& op = job.operations.at(at);
        // Each value is paired with its column, so a negative-value message names that column's
        // caption.
        const std::pair<int, double> values[] = {
            {OperationList::TMinColumn, op.tMin}, {OperationList::TColumn, op.t}, {OperationList::TMaxColumn, op.tMax},
            {OperationList::AMinColumn, op.aMin}, {OperationList::AColumn, op.a}, {OperationList::AMaxColumn, op.aMax}};
        // Each negative value is its own problem. A negative limit can also lead to a limit
        // problem below.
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
    // An empty list means the job may be saved.
    return problems;
}

} // namespace JobChecks
