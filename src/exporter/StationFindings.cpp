/*
 * Collects the findings about a station's rows in a fixed order: first the entries whose NODE the
 * catalog reads as of unknown kind, then the in-memory checks of RowChecks on rows read once by
 * StationRows, then the small engine statements of runChecks. Each finding keeps its kind, its
 * English pattern and its raw cells, and is filled only when text() or fill() is asked for, so a
 * translated pattern can use the same cells. RowChecks holds references to the rows and to the
 * output list, so both must outlive it. The order of the calls in findings() is the order of the
 * lines that check() returns.
 */
#include "exporter/StationFindings.h"

#include "exporter/StationRows.h"

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/CatalogNode.h"

#include <QHash>
#include <algorithm>
#include <iterator>

#include <QPair>
#include <QSet>

namespace {

using Kind = StationFindings::Kind;
using Found = QList<StationFindings::Finding>;
using Rows = StationRows;

// The checks that still ask the engine: their tables are small (models, masks, members,
// tools, the save stamp) and their statements use the tables' keys.
struct Check
{
    Kind kind;
    const char* sql;     // its rows are the findings
    // runChecks turns no more than nine columns into cells, because fill only knows %1 to %9.
    const char* message; // %1, %2 ... the row's columns (at most nine)
    // An index into the statement's columns; the mask check names 0, its C.GENERIC.
    int family = -1;     // the column that holds the family the finding is in (-1: none)
};

// Only fixed statements: nothing from the rows is ever formatted into them.
const Check modelChecks[] = {
    {Kind::PointsAtNothing, "select M.TOTALTYP, trim(M.NAME), M.GENERIC from TOTALTYP M where not exists "
     "(select 1 from FT_FAMILIES F where F.GENERIC = M.GENERIC) order by M.TOTALTYP",
     "model %1 \"%2\" belongs to family %3, which does not exist"},
    {Kind::PointsAtNothing, "select C.GENERIC, C.PART, C.SEQ, C.CODE from PARTCODE C where not exists "
     "(select 1 from PARTGROUP G where G.GENERIC = C.GENERIC and G.PART = C.PART) order by C.GENERIC, C.PART, C.SEQ",
     "barcode mask %3 \"%4\" of family %1 belongs to entry %2, which is no member of that family", 0},
    {Kind::PointsAtNothing, "select G.GENERIC, G.PART from PARTGROUP G where not exists (select 1 from FT_FAMILIES F where F.GENERIC = G.GENERIC) "
     "or not exists (select 1 from PART P where P.PART = G.PART) order by G.GENERIC, G.PART",
     "member %2 of family %1: the family or the entry does not exist"},
};
// In the name check, "Nut" and " NUT" fall into one group and a null name groups with the empty
// one; min(trim(NAME)) shows one of the group's names. The stamp check has an aggregate without
// group by, so it gives exactly one row, and having keeps that row only when the count is not 1.
// For example, an empty IDENT gives "holds 0 rows".
const Check toolChecks[] = {
    // The save's own rule: tool names are unique, regardless of case and outer blanks.
    {Kind::ToolNameTwice, "select min(trim(NAME)), count(*) from TOOL group by lower(trim(coalesce(NAME, ''))) having count(*) > 1 "
     "order by 1",
     "the tool name \"%1\" is used by %2 tools"},
    {Kind::StampRows, "select count(*) from IDENT having count(*) <> 1", "table IDENT holds %1 rows instead of the one row of the save stamp"},
};

// QString::trimmed takes off any whitespace at both ends, not only the blanks that
// StationRows::trimmed removes.
QString cell(const FbStatement& row, int column)
{
    return row.isNull(column) ? QStringLiteral("empty") : row.text(column).trimmed();
}

// A value as a finding shows it: "empty" for a null.
QString cell(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QStringLiteral("empty");
}

QString cell(int value)
{
    return QString::number(value);
}

// A stored text as a finding shows it (null: "empty").
QString cell(const QString& text)
{
    return text.isNull() ? QStringLiteral("empty") : text.trimmed();
}

// Each row becomes one finding. The family is set only when the check names a column and that
// column is not null; otherwise it stays 0.
void runChecks(FbTransaction& transaction, const Check* begin, const Check* end, Found& found)
{
    for (const Check* c = begin; c != end; ++c) {
        FbStatement st(transaction, QString::fromLatin1(c->sql));
        st.execute();
        while (st.fetch()) {
            StationFindings::Finding finding{c->kind, c->message, {}};
            for (int column = 0; column < st.columnCount() && column < 9; ++column)
                finding.cells.append(cell(st, column));
            if (c->family >= 0 && !st.isNull(c->family))
                finding.family = st.integer(c->family);
            found.append(finding);
        }
    }
}

// Ascending as the engine sorts: nulls first.
bool nullsFirstLess(const std::optional<int>& a, const std::optional<int>& b)
{
    // A null against 5 gives true, so the null sorts first. Two nulls are equal, because each is
    // not less than the other.
    if (!a || !b)
        return !a && b;
    return *a < *b;
}

// The checks of the rows read once, in the order and with the texts of the checks that
// asked the engine one statement each.
struct RowChecks
{
    const Rows& rows;
    Found& found;
    QHash<int, const Rows::Entry*> entry;
    QHash<int, const Rows::Bolt*> bolt;
    // The bolts sorted by id, so that bolt findings come in id order while rows.bolts is ordered
    // by part and SEQ.
    QList<const Rows::Bolt*> boltsById;

    // A duplicate key replaces the earlier pointer in the hash, so the last row wins.
    RowChecks(const Rows& r, Found& f) : rows(r), found(f)
    {
        entry.reserve(rows.entries.size());
        for (const Rows::Entry& e : rows.entries)
            entry.insert(e.part, &e);
        bolt.reserve(rows.bolts.size());
        for (const Rows::Bolt& b : rows.bolts) {
            bolt.insert(b.bolt, &b);
            boltsById.append(&b);
        }
        std::sort(boltsById.begin(), boltsById.end(), [](const Rows::Bolt* a, const Rows::Bolt* b) { return a->bolt < b->bolt; });
    }

    // A job is an entry whose NODE is not null and converts to the integer 1. A null part or an
    // unknown part is never a job.
    bool isJob(const std::optional<int>& part) const
    {
        if (!part)
            return false;
        const Rows::Entry* e = entry.value(*part);
        return e && !e->node.isNull() && e->node.toInt() == 1;
    }
    // Empty when the id is null, when the bolt does not exist, or when the bolt's part is null.
    std::optional<int> partOfBolt(const std::optional<int>& id) const
    {
        if (!id)
            return std::nullopt;
        const Rows::Bolt* b = bolt.value(*id);
        return b ? b->part : std::nullopt;
    }
    // A part or boltId of 0 means that the finding is not tied to one.
    void add(Kind kind, const char* message, QStringList cells, int part = 0, int boltId = 0)
    {
        StationFindings::Finding finding{kind, message, std::move(cells)};
        finding.part = part;
        finding.bolt = boltId;
        found.append(finding);
    }

    // A job in the recycle bin is no station's work.
    void jobsWithoutSteps()
    {
        // A job counts as having steps when at least one of its bolts has an action. Only jobs
        // listed in some SEQPART row are checked, so a job that no listing holds is passed over.
        QSet<int> boltsWithActions;
        for (const Rows::Action& a : rows.actions)
            if (a.bolt)
                boltsWithActions.insert(*a.bolt);
        QSet<int> withSteps;
        for (const Rows::Bolt& b : rows.bolts)
            if (boltsWithActions.contains(b.bolt) && b.part)
                withSteps.insert(*b.part);
        QSet<int> listed;
        for (const Rows::Listing& l : rows.listings)
            listed.insert(l.part);
        for (const Rows::Entry& e : rows.entries)
            if (isJob(e.part) && listed.contains(e.part) && !withSteps.contains(e.part))
                add(Kind::JobWithoutSteps, "job %1 \"%2\" has no tightening step", {cell(e.part), cell(StationRows::trimmed(e.shortName))},
                    e.part);
    }

    void bolts()
    {
        // A bolt whose part is null or is no job is reported here with part 0, and is still
        // checked below for its marker.
        for (const Rows::Bolt* b : boltsById)
            if (!isJob(b->part))
                add(Kind::PointsAtNothing, "bolt %1 \"%2\" belongs to entry %3, which is no job",
                    {cell(b->bolt), cell(StationRows::trimmed(b->name)), cell(b->part)}, 0, b->bolt);
        QSet<int> marked;
        for (const Rows::Marker& m : rows.markers)
            marked.insert(m.bolt);
        for (const Rows::Bolt* b : boltsById)
            if (!marked.contains(b->bolt))
                add(Kind::Marker, "bolt %1 \"%2\" of job %3 has no marker", {cell(b->bolt), cell(StationRows::trimmed(b->name)), cell(b->part)},
                    b->part.value_or(0), b->bolt);
    }

    void markers()
    {
        // The passes are separate, so all outside markers come first, then the markers without a
        // size, then those whose bolt is missing. One marker can appear in the first two passes.
        // The part is a trailing cell that the English text does not use, but a translated pattern
        // can use it.
        for (const Rows::Marker& m : rows.markers)
            if (m.outside) {
                const std::optional<int> part = partOfBolt(m.bolt);
                add(Kind::Marker, "the marker of bolt %1 lies outside the picture (x %2, y %3)",
                    {cell(m.bolt), cell(m.x), cell(m.y), cell(part)}, part.value_or(0), m.bolt);
            }
        for (const Rows::Marker& m : rows.markers)
            if (m.noSize) {
                const std::optional<int> part = partOfBolt(m.bolt);
                add(Kind::Marker, "the marker of bolt %1 has no usable size (size divisor %2)",
                    {cell(m.bolt), cell(m.ratio), cell(part)}, part.value_or(0), m.bolt);
            }
        for (const Rows::Marker& m : rows.markers)
            if (!bolt.contains(m.bolt))
                add(Kind::PointsAtNothing, "a marker belongs to bolt %1, which does not exist", {cell(m.bolt)});
    }

    void actions()
    {
        // An action whose bolt is null is reported too; its cell then shows "empty".
        for (const Rows::Action& a : rows.actions)
            if (!a.bolt || !bolt.contains(*a.bolt))
                add(Kind::PointsAtNothing, "action %1 belongs to bolt %2, which does not exist", {cell(a.action), cell(a.bolt)});
        QSet<int> operations;
        for (const Rows::Operation& o : rows.operations)
            operations.insert(o.operation);
        // Operation 0 means no operation and passes. A null operation is reported.
        for (const Rows::Action& a : rows.actions)
            if (!a.operation || (*a.operation != 0 && !operations.contains(*a.operation))) {
                const std::optional<int> part = partOfBolt(a.bolt);
                add(Kind::PointsAtNothing, "action %1 of bolt %3 uses operation %2, which does not exist",
                    {cell(a.action), cell(a.operation), cell(a.bolt), cell(part)}, part.value_or(0), a.bolt.value_or(0));
            }
    }

    void operationsWithoutTool()
    {
        // An operation has a tool when its tool row group (VAR2) has a row with SEQ 1 and a tool
        // other than 0.
        QSet<int> withTool;
        for (const Rows::ToolRow& t : rows.toolRows)
            if (t.seq == 1 && t.tool && *t.tool != 0)
                withTool.insert(t.toolRows);
        struct Use
        {
            std::optional<int> part;
            int operation;
            std::optional<int> toolRows;
        };
        QList<Use> uses;
        for (const Rows::Action& a : rows.actions) {
            // Actions without an operation, without a bolt, or whose bolt is missing are left to
            // actions().
            if (!a.operation || *a.operation == 0 || !a.bolt)
                continue;
            const Rows::Bolt* b = bolt.value(*a.bolt);
            if (b)
                uses.append({b->part, *a.operation, a.toolRows});
        }
        // Sorted by part (nulls first, as the engine sorts) and then by operation, so the findings
        // come ordered as a statement would give them.
        std::stable_sort(uses.begin(), uses.end(), [](const Use& x, const Use& y) {
            if (x.part != y.part)
                return nullsFirstLess(x.part, y.part);
            return x.operation < y.operation;
        });
        QSet<QPair<int, int>> told;
        for (const Use& u : uses) {
            // A null part takes 0 in the key, so it shares its key with part 0.
            const QPair<int, int> key{u.part.value_or(0), u.operation};
            // A use that has a tool is skipped without marking its key. If any use of a (part,
            // operation) pair has no tool, the pair is reported once. For example, three toolless
            // actions of job 1012 with operation 3 give one finding.
            if ((u.toolRows && withTool.contains(*u.toolRows)) || told.contains(key))
                continue;
            told.insert(key);
            add(Kind::OperationWithoutTool, "operation %1 of job %2 has no tightening tool", {cell(u.operation), cell(u.part)},
                u.part.value_or(0));
        }
    }

    void steps()
    {
        QSet<int> actions;
        for (const Rows::Action& a : rows.actions)
            actions.insert(a.action);
        // A step whose action is null is reported as well.
        for (const Rows::Step& s : rows.steps)
            if (!s.action || !actions.contains(*s.action))
                add(Kind::PointsAtNothing, "sequence step %1 points at action %2, which does not exist",
                    {cell(s.number), cell(s.action)});
    }

    // `tools` holds the TOOL ids that the caller read. A tool of 0 or null means no tool and is
    // not reported.
    void toolRows(const QSet<int>& tools)
    {
        for (const Rows::ToolRow& t : rows.toolRows)
            if (t.tool && *t.tool != 0 && !tools.contains(*t.tool))
                add(Kind::PointsAtNothing, "tool row %1/%2 names tool %3, which does not exist",
                    {cell(t.toolRows), cell(t.seq), cell(t.tool)});
        QSet<int> used;
        for (const Rows::Action& a : rows.actions)
            if (a.toolRows)
                used.insert(*a.toolRows);
        // One finding per row, not per group: for example, an unused group 7 with SEQ 1 and 2
        // gives two findings.
        for (const Rows::ToolRow& t : rows.toolRows)
            if (!used.contains(t.toolRows))
                add(Kind::PointsAtNothing, "tool row %1/%2 belongs to no action", {cell(t.toolRows), cell(t.seq)});
    }

    void listings()
    {
        struct Bad
        {
            int root, part;
        };
        QList<Bad> bad;
        for (const Rows::Listing& l : rows.listings)
            if (!entry.contains(l.part) || (l.root != 0 && !entry.contains(l.root)))
                bad.append({l.root, l.part});
        std::sort(bad.begin(), bad.end(),
                  [](const Bad& x, const Bad& y) { return x.root != y.root ? x.root < y.root : x.part < y.part; });
        for (const Bad& b : bad)
            add(Kind::PointsAtNothing, "the listing of entry %2 in group %1 points at an entry that does not exist",
                {cell(b.root), cell(b.part)});
    }
};

// Null values are skipped, and duplicates collapse into one.
QSet<int> integers(FbTransaction& transaction, const QString& sql)
{
    QSet<int> values;
    FbStatement st(transaction, sql);
    st.execute();
    while (st.fetch())
        if (!st.isNull(0))
            values.insert(st.integer(0));
    return values;
}

} // namespace

namespace StationFindings {

// The text is built in one pass, so a cell's own "%2" is never read again as a placeholder. "%"
// followed by a digit is replaced only when that cell exists; "%3" with two cells stays as it is.
// "%10" becomes cell 1 followed by "0".
QString Finding::fill(const QString& pattern, const QStringList& cells)
{
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1) >= QLatin1Char('1')
            && pattern.at(i + 1) <= QLatin1Char('9') && pattern.at(i + 1).unicode() - '1' < cells.size()) {
            text += cells.at(pattern.at(i + 1).unicode() - '1');
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

QList<Finding> findings(FbTransaction& transaction)
{
    // All rows are read first, then the overload checks them.
    return findings(transaction, StationRows::read(transaction));
}

QList<Finding> findings(FbTransaction& transaction, const StationRows& rows)
{
    QList<Finding> found;
    // The catalog's kinds, by the rule the editor reads them with.
    for (const StationRows::Entry& e : rows.entries)
        if (CatalogNode::kindOf(e.node) == CatalogNode::Kind::Unknown)
            found.append({Kind::UnknownEntry, "entry %1 \"%2\" is neither a group nor a job (NODE %3)",
                          {QString::number(e.part), StationRows::trimmed(e.shortName), CatalogNode::storedText(e.node)}});
    // The unknown-entry findings come first, with part left at 0. The order of the calls below
    // sets the order of the findings: the model checks come before the listings, and the tool
    // checks come last.
    RowChecks checks(rows, found);
    checks.jobsWithoutSteps();
    checks.bolts();
    checks.markers();
    checks.actions();
    checks.operationsWithoutTool();
    checks.steps();
    // The tool ids are read just for the tool row check.
    checks.toolRows(integers(transaction, QStringLiteral("select TOOL from TOOL")));
    runChecks(transaction, std::begin(modelChecks), std::end(modelChecks), found);
    checks.listings();
    runChecks(transaction, std::begin(toolChecks), std::end(toolChecks), found);
    return found;
}

// The lines use the English patterns.
QStringList check(FbTransaction& transaction)
{
    QStringList lines;
    for (const Finding& finding : findings(transaction))
        lines.append(finding.text());
    return lines;
}

} // namespace StationFindings
