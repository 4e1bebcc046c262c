/*
 * Reads the station's stored rows once and turns them into findings. Each catalog job is rebuilt
 * the way the job editor would hold it and passed through JobChecks, and entries without a picture
 * are noted. StationFindings' findings are mapped onto this file's kinds. Three direct queries add
 * tools of the ToolKind::Gwk script kind with no row in GWK, barcode masks of different families
 * that overlap, and families without a model. Items collect in the order they are made; a final
 * stable sort by kind groups them, and report relies on that grouping to print one heading per run
 * of equal kind.
 */
#include "jobeditor/StationCheck.h"

#include "base/Translation.h"
#include "exporter/StationFindings.h"
#include "exporter/StationRows.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "jobeditor/JobChecks.h"
#include "jobeditor/OperationRow.h"
#include "station/BarcodeOverlaps.h"
#include "station/CatalogNode.h"
#include "tools/ToolScript.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

using Item = StationCheck::Item;
using Kind = StationCheck::Kind;

// A task of the bolt list as stored: its number, its SEQ as read (possibly null) and its name.
struct StoredBolt
{
    int bolt = 0;
    QVariant seq;
    QString name;
};

// An action with its task, its stage (only -1, 0 and 1 are placed into a task's steps) and its
// operation number.
struct StoredAction
{
    int action = 0;
    int bolt = 0;
    int stage = 0;
    int operation = 0;
};

// One saved sequence entry: its step number and the action it runs.
struct SequenceRow
{
    int number = 0; // ABLAUF
    int action = 0;
};

// A catalog job: its part number and trimmed short name.
struct Job
{
    int part = 0;
    QString name;
};

// Every stored job through the checks of the job editor's save, read as the editor reads a
// job: its operations are those its actions use (by number), each with its tool rows in
// their order; an operation without tool rows is left out and its steps have none; the
// saved sequence is the job's actions that have a sequence row, by step number.
void checkJobs(const StationRows& rows, const QList<Job>& jobs, QList<Item>& items)
{
    // Tasks without a part are grouped under job 0 through value_or(0), the same key jobOfBolt
    // gives them.
    QHash<int, QList<StoredBolt>> boltsOfJob; // in the order of the bolt list
    QHash<int, int> jobOfBolt;
    for (const StationRows::Bolt& b : rows.bolts) {
        boltsOfJob[b.part.value_or(0)].append({b.bolt, b.seq, b.name});
        jobOfBolt.insert(b.bolt, b.part.value_or(0));
    }
    QHash<int, QList<StoredAction>> actionsOfJob;
    // Keyed by action number; a later row with the same number replaces the earlier one. Actions
    // whose task is not in the bolt list stay here but join no job.
    QHash<int, StoredAction> actions;
    for (const StationRows::Action& row : rows.actions) {
        const StoredAction a{row.action, row.bolt.value_or(0), row.step.value_or(0), row.operation.value_or(0)};
        actions.insert(a.action, a);
        if (jobOfBolt.contains(a.bolt))
            actionsOfJob[jobOfBolt.value(a.bolt)].append(a);
    }
    QHash<int, QList<SequenceRow>> sequenceOfJob;
    {
        // Each distinct sequence row once (they arrive sorted, so repeats are neighbours).
        const StationRows::Step* previous = nullptr;
        // Only neighbouring repeats are caught, so this relies on rows.steps arriving sorted.
        for (const StationRows::Step& step : rows.steps) {
            // A step without an action is skipped before it becomes `previous`, so it does not
            // separate two equal neighbours.
            if (!step.action)
                continue;
            const bool repeated = previous && previous->number == step.number && previous->action == step.action;
            previous = &step;
            if (repeated)
                continue;
            // A step whose action is unknown, or whose action's task is not listed, belongs to no
            // job and is dropped.
            const auto a = actions.constFind(*step.action);
            if (a != actions.constEnd() && jobOfBolt.contains(a->bolt))
                sequenceOfJob[jobOfBolt.value(a->bolt)].append({step.number.value_or(0), a->action});
        }
    }
    QHash<int, JobChecks::Operation> operations;
    for (const StationRows::Operation& row : rows.operations) {
        JobChecks::Operation op;
        op.name = row.name;
        // All six targets and limits go through the same OperationRow::roundedTarget before the
        // checks compare them.
        op.t = OperationRow::roundedTarget(row.t);
        op.tMin = OperationRow::roundedTarget(row.tMin);
        op.tMax = OperationRow::roundedTarget(row.tMax);
        op.a = OperationRow::roundedTarget(row.a);
        op.aMin = OperationRow::roundedTarget(row.aMin);
        op.aMax = OperationRow::roundedTarget(row.aMax);
        operations.insert(row.operation, op);
    }
    // The tool rows of an operation carry its number as VAR2; the process row first.
    for (const StationRows::ToolRow& row : rows.toolRows) {
        // The field toolRows holds the operation number this tool row belongs to; rows of unknown
        // operations are dropped, and a null tool is appended as 0.
        const auto op = operations.find(row.toolRows);
        if (op != operations.end())
            op->tools.append(row.tool.value_or(0));
    }

    for (const Job& job : jobs) {
        const QList<StoredBolt> stored = boltsOfJob.value(job.part);
        // actionsOfJob only has keys for parts that own tasks, so in effect a job is skipped
        // exactly when it has no tasks.
        if (stored.isEmpty() && !actionsOfJob.contains(job.part))
            continue; // nothing to check but its steps, which another check tells
        JobChecks::Job checked;
        QList<JobChecks::ListRow> list;
        QMap<int, JobChecks::Bolt> bolts;
        // `list` keeps every task row, repeats included, while `bolts` keeps the first row per
        // task number, ordered by that number.
        for (const StoredBolt& b : stored) {
            list.append({b.bolt, b.seq, b.name});
            if (!bolts.contains(b.bolt)) {
                JobChecks::Bolt bolt;
                bolt.bolt = b.bolt;
                bolt.name = b.name;
                bolts.insert(b.bolt, bolt);
            }
        }
        checked.list = list;

        // The job's operation numbers, each once and only those with a stored operation,
        // ascending.
        QList<int> numbers;
        for (const StoredAction& a : actionsOfJob.value(job.part))
            if (!numbers.contains(a.operation) && operations.contains(a.operation))
                numbers.append(a.operation);
        std::sort(numbers.begin(), numbers.end());
        QSet<int> kept;
        QList<int> rowNumbers;
        for (int number : numbers) {
            const JobChecks::Operation& op = operations[number];
            // Operations without tool rows are left out; `kept` remembers the rest so a step
            // naming a dropped operation gets operation 0.
            if (op.tools.isEmpty())
                continue;
            kept.insert(number);
            rowNumbers.append(number);
            checked.operations.append(op);
        }

        QList<SequenceRow> sequence = sequenceOfJob.value(job.part);
        // By step number, then action: entries (2,7), (1,9), (1,3) become (1,3), (1,9), (2,7).
        std::sort(sequence.begin(), sequence.end(), [](const SequenceRow& x, const SequenceRow& y) {
            return x.number != y.number ? x.number < y.number : x.action < y.action;
        });
        for (const SequenceRow& row : sequence) {
            const StoredAction& a = actions[row.action];
            auto bolt = bolts.find(a.bolt);
            // Steps of tasks outside this job, or with a stage other than -1, 0 or 1, are ignored.
            if (bolt == bolts.end() || !(a.stage >= -1 && a.stage <= 1))
                continue;
            const qint16 operation = qint16(kept.contains(a.operation) ? a.operation : 0);
            BoltSteps& steps = bolt->steps;
            // A later step of the same stage overwrites the earlier one while stageRows counts
            // them all: final steps 3 and 5 leave finalStepNo 5 and stageRows[1] at 2 (index stage
            // + 1: 0 pre, 1 final, 2 check).
            if (a.stage == -1) {
                steps.preStepNo = row.number;
                steps.preOperation = operation;
            } else if (a.stage == 0) {
                steps.finalStepNo = row.number;
                steps.finalOperation = operation;
            } else {
                steps.checkStepNo = row.number;
                steps.checkOperation = operation;
            }
            ++bolt->stageRows[a.stage + 1];
        }
        for (const JobChecks::Bolt& bolt : bolts)
            checked.bolts.append(bolt);

        for (const JobProblem& problem : JobChecks::check(checked)) {
            Item item;
            item.kind = Kind::JobRefused;
            // Each problem is prefixed with the job, e.g. "Door (12): " followed by the problem's
            // text.
            item.text = QStringLiteral("%1 (%2): %3").arg(job.name).arg(job.part).arg(problem.text);
            item.part = job.part;
            item.bolt = problem.bolt;
            item.operationRow = problem.operationRow;
            items.append(item);
        }
    }
}

// Finding kinds without a case here become Other.
Kind kindOf(StationFindings::Kind kind)
{
    switch (kind) {
    case StationFindings::Kind::JobWithoutSteps: return Kind::JobWithoutSteps;
    case StationFindings::Kind::OperationWithoutTool: return Kind::OperationWithoutTool;
    case StationFindings::Kind::Marker: return Kind::Marker;
    case StationFindings::Kind::PointsAtNothing: return Kind::PointsAtNothing;
    default: return Kind::Other;
    }
}

} // namespace

QList<Item> StationCheck::run(FbTransaction& transaction)
{
    QList<Item> items;
    QList<Job> jobs;
    const StationRows rows = StationRows::read(transaction);
    for (const StationRows::Entry& entry : rows.entries) {
        // Entries of kind Unknown are neither collected as jobs nor checked for a picture.
        const CatalogNode::Kind kind = CatalogNode::kindOf(entry.node);
        const QString name = StationRows::trimmed(entry.shortName);
        if (kind == CatalogNode::Kind::Job)
            jobs.append({entry.part, name});
        if (kind != CatalogNode::Kind::Unknown && !entry.hasPicture) {
            Item item;
            item.kind = Kind::EntryWithoutPicture;
            item.text = (kind == CatalogNode::Kind::Job ? _("job %1 \"%2\" has no picture")
                                                        : _("group %1 \"%2\" has no picture"))
                            .arg(entry.part)
                            .arg(name);
            // Group entries carry part 0, so only a job entry points at a job.
            item.part = kind == CatalogNode::Kind::Job ? entry.part : 0;
            items.append(item);
        }
    }
    checkJobs(rows, jobs, items);

    // StationFindings reads with the same transaction and the rows already read.
    for (const StationFindings::Finding& finding : StationFindings::findings(transaction, rows)) {
        Item item;
        item.kind = kindOf(finding.kind);
        item.text = StationFindings::Finding::fill(_(finding.pattern), finding.cells);
        item.part = finding.part;
        item.bolt = finding.bolt;
        item.family = finding.family;
        items.append(item);
    }

    {
        QSet<int> withPrograms;
        // Every tool number that has at least one row in GWK.
        FbStatement programs(transaction, QStringLiteral("select distinct TOOL from GWK where TOOL is not null"));
        programs.execute();
        while (programs.fetch())
            withPrograms.insert(programs.integer(0));
        FbStatement st(transaction, QStringLiteral("select T.TOOL, T.NAME, Y.SCRIPT from TOOL T "
                                                   "left join TT_TOOLTYPE Y on Y.FID = T.TYP order by T.TOOL"));
        st.execute();
        while (st.fetch()) {
            // Only tools whose type's script has the ToolKind::Gwk kind and that are absent from
            // GWK are reported.
            if (ToolScript::kindOf(st.text(2)) != ToolKind::Gwk || withPrograms.contains(st.integer(0)))
                continue;
            Item item;
            item.kind = Kind::ToolWithoutProgram;
            item.text = _("tool %1 \"%2\" keeps a program list and has no program").arg(st.integer(0)).arg(st.text(1).trimmed());
            item.tool = st.integer(0);
            items.append(item);
        }
    }

    {
        // The masks as the save compares them; only pairs of two families are told here.
        BarcodeOverlaps overlaps;
        // Keyed by family name; if two families share a name, the id read last is kept.
        QHash<QString, int> familyIds;
        FbStatement st(transaction, QStringLiteral("select G.GENERIC, G.NAME, T.NAME, T.BARCODE from TOTALTYP T, FT_FAMILIES G "
                                                   "where G.GENERIC = T.GENERIC"));
        st.execute();
        while (st.fetch()) {
            familyIds.insert(st.text(1), st.integer(0));
            overlaps.add(st.text(1), st.text(2), st.text(3));
        }
        for (const BarcodeOverlaps::Pair& pair : overlaps.pairs()) {
            // Overlaps within one family are not reported here.
            if (pair.earlier.family == pair.later.family)
                continue;
            Item item;
            item.kind = Kind::MaskOverlap;
            item.text = _("%1/%2: '%3' overlaps %4/%5: '%6'")
                            .arg(pair.earlier.family.trimmed(), pair.earlier.model.trimmed(), pair.earlier.mask,
                                 pair.later.family.trimmed(), pair.later.model.trimmed(), pair.later.mask);
            // The finding points at the earlier family of the pair.
            item.family = familyIds.value(pair.earlier.family);
            items.append(item);
        }
    }

    {
        // Families with no model row in TOTALTYP, by family number.
        FbStatement st(transaction, QStringLiteral("select F.GENERIC, F.NAME from FT_FAMILIES F where not exists "
                                                   "(select 1 from TOTALTYP M where M.GENERIC = F.GENERIC) order by F.GENERIC"));
        st.execute();
        while (st.fetch()) {
            Item item;
            item.kind = Kind::FamilyWithoutModel;
            item.text = _("family \"%1\" has no model").arg(st.text(1).trimmed());
            item.family = st.integer(0);
            items.append(item);
        }
    }

    // Stable, so within a kind the order in which items were added is kept; kinds follow the
    // enum's order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.kind < b.kind; });
    return items;
}

QString StationCheck::kindTitle(Kind kind)
{
    switch (kind) {
    case Kind::JobRefused: return _("Jobs the job editor would not save");
    case Kind::JobWithoutSteps: return _("Jobs without steps");
    case Kind::OperationWithoutTool: return _("Operations without a tool");
    case Kind::ToolWithoutProgram: return _("Tools without a program");
    case Kind::Marker: return _("Markers outside the picture or without a usable size");
    case Kind::MaskOverlap: return _("Barcode masks of different families that overlap");
    case Kind::FamilyWithoutModel: return _("Families without a model");
    case Kind::EntryWithoutPicture: return _("Entries without a picture");
    case Kind::PointsAtNothing: return _("Rows that point at nothing");
    case Kind::Other: return _("Other findings");
    }
    // Reached only for a value outside the enumerators; it gives an empty title.
    return QString();
}

QString StationCheck::report(const QList<Item>& items)
{
    if (items.isEmpty())
        return _("The station check found nothing.") + QLatin1Char('\n');
    QString text = _("The station check found %1 problem(s).").arg(items.size()) + QLatin1Char('\n');
    // `i` is advanced by the inner loop, which is why the outer loop has no increment.
    for (int i = 0; i < items.size();) {
        const Kind kind = items.at(i).kind;
        int end = i;
        while (end < items.size() && items.at(end).kind == kind)
            ++end;
        // Three MaskOverlap items give a blank line, the kind's title with " (3)", then three
        // lines each indented by two spaces.
        text += QLatin1Char('\n') + kindTitle(kind) + QStringLiteral(" (%1)\n").arg(end - i);
        for (; i < end; ++i)
            text += QStringLiteral("  ") + items.at(i).text + QLatin1Char('\n');
    }
    return text;
}
