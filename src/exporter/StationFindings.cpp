#include "exporter/StationFindings.h"

#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/CatalogNode.h"

#include <QPair>
#include <QSet>

namespace {

using Kind = StationFindings::Kind;

using Found = QList<StationFindings::Finding>;
// A check that reads whole tables and compares them here: the columns it compares have no
// index, so that a statement would read one table once per row of the other.
using Computed = void (*)(FbTransaction& transaction, const char* message, Found& found);

void jobsWithoutSteps(FbTransaction& transaction, const char* message, Found& found);
void operationsWithoutTool(FbTransaction& transaction, const char* message, Found& found);
void toolRowsOfNoAction(FbTransaction& transaction, const char* message, Found& found);

struct Check
{
    Kind kind;
    const char* sql;     // its rows are the findings (none: `computed` finds them)
    const char* message; // %1, %2 ... the row's columns (at most nine)
    // Columns that hold the job, the bolt and the family the finding is in (-1: none).
    int part = -1;
    int bolt = -1;
    int family = -1;
    Computed computed = nullptr;
};

// Only fixed statements: nothing from the rows is ever formatted into them.
const Check checks[] = {
    // A job in the recycle bin is no station's work.
    {Kind::JobWithoutSteps, nullptr, "job %1 \"%2\" has no tightening step", 0, -1, -1, jobsWithoutSteps},
    {Kind::PointsAtNothing, "select B.BOLT, trim(B.NAME), B.PART from BOLT B where not exists "
     "(select 1 from PART P where P.PART = B.PART and P.NODE = 1) order by B.BOLT",
     "bolt %1 \"%2\" belongs to entry %3, which is no job", -1, 0, -1},
    {Kind::Marker, "select B.BOLT, trim(B.NAME), B.PART from BOLT B where not exists "
     "(select 1 from BOLTS_POSITION M where M.BOLT = B.BOLT) order by B.BOLT",
     "bolt %1 \"%2\" of job %3 has no marker", 2, 0, -1},
    {Kind::Marker, "select M.BOLT, M.POS_X, M.POS_Y, B.PART from BOLTS_POSITION M left join BOLT B on B.BOLT = M.BOLT "
     "where M.POS_X is null or M.POS_Y is null "
     "or M.POS_X < 0 or M.POS_X > 1 or M.POS_Y < 0 or M.POS_Y > 1 order by M.BOLT",
     "the marker of bolt %1 lies outside the picture (x %2, y %3)", 3, 0, -1},
    {Kind::Marker, "select M.BOLT, M.RATIO, B.PART from BOLTS_POSITION M left join BOLT B on B.BOLT = M.BOLT "
     "where M.RATIO is null or M.RATIO < 1 order by M.BOLT",
     "the marker of bolt %1 has no usable size (size divisor %2)", 2, 0, -1},
    {Kind::PointsAtNothing, "select M.BOLT from BOLTS_POSITION M where not exists (select 1 from BOLT B where B.BOLT = M.BOLT) order by M.BOLT",
     "a marker belongs to bolt %1, which does not exist", -1, -1, -1},
    {Kind::PointsAtNothing, "select A.AKTION, A.BOLT from AKTION A where not exists (select 1 from BOLT B where B.BOLT = A.BOLT) order by A.AKTION",
     "action %1 belongs to bolt %2, which does not exist", -1, -1, -1},
    {Kind::PointsAtNothing, "select A.AKTION, A.VAR1, A.BOLT, B.PART from AKTION A left join BOLT B on B.BOLT = A.BOLT "
     "where A.VAR1 is null or (A.VAR1 <> 0 and not exists "
     "(select 1 from AKTION_01 O where O.VAR1 = A.VAR1)) order by A.AKTION",
     "action %1 of bolt %3 uses operation %2, which does not exist", 3, 2, -1},
    {Kind::OperationWithoutTool, nullptr, "operation %1 of job %2 has no tightening tool", 1, -1, -1, operationsWithoutTool},
    {Kind::PointsAtNothing, "select S.ABLAUF, S.AKTION from ABLAUF S where S.AKTION is null or not exists "
     "(select 1 from AKTION A where A.AKTION = S.AKTION) order by S.ABLAUF, S.AKTION",
     "sequence step %1 points at action %2, which does not exist", -1, -1, -1},
    {Kind::PointsAtNothing, "select T.VAR2, T.SEQ, T.TOOL from AKTION_02 T where T.TOOL is not null and T.TOOL <> 0 and not exists "
     "(select 1 from TOOL W where W.TOOL = T.TOOL) order by T.VAR2, T.SEQ",
     "tool row %1/%2 names tool %3, which does not exist", -1, -1, -1},
    {Kind::PointsAtNothing, nullptr, "tool row %1/%2 belongs to no action", -1, -1, -1, toolRowsOfNoAction},
    {Kind::PointsAtNothing, "select M.TOTALTYP, trim(M.NAME), M.GENERIC from TOTALTYP M where not exists "
     "(select 1 from FT_FAMILIES F where F.GENERIC = M.GENERIC) order by M.TOTALTYP",
     "model %1 \"%2\" belongs to family %3, which does not exist", -1, -1, -1},
    {Kind::PointsAtNothing, "select C.GENERIC, C.PART, C.SEQ, C.CODE from PARTCODE C where not exists "
     "(select 1 from PARTGROUP G where G.GENERIC = C.GENERIC and G.PART = C.PART) order by C.GENERIC, C.PART, C.SEQ",
     "barcode mask %3 \"%4\" of family %1 belongs to entry %2, which is no member of that family", -1, -1, 0},
    {Kind::PointsAtNothing, "select G.GENERIC, G.PART from PARTGROUP G where not exists (select 1 from FT_FAMILIES F where F.GENERIC = G.GENERIC) "
     "or not exists (select 1 from PART P where P.PART = G.PART) order by G.GENERIC, G.PART",
     "member %2 of family %1: the family or the entry does not exist", -1, -1, -1},
    {Kind::PointsAtNothing, "select S.ROOT, S.PART from SEQPART S where not exists (select 1 from PART P where P.PART = S.PART) "
     "or (S.ROOT <> 0 and not exists (select 1 from PART P where P.PART = S.ROOT)) order by S.ROOT, S.PART",
     "the listing of entry %2 in group %1 points at an entry that does not exist", -1, -1, -1},
    // The save's own rule: tool names are unique, regardless of case and outer blanks.
    {Kind::ToolNameTwice, "select min(trim(NAME)), count(*) from TOOL group by lower(trim(coalesce(NAME, ''))) having count(*) > 1 "
     "order by 1",
     "the tool name \"%1\" is used by %2 tools", -1, -1, -1},
    {Kind::StampRows, "select count(*) from IDENT having count(*) <> 1", "table IDENT holds %1 rows instead of the one row of the save stamp", -1, -1, -1},
};

QString cell(const FbStatement& row, int column)
{
    return row.isNull(column) ? QStringLiteral("empty") : row.text(column).trimmed();
}

int id(const FbStatement& row, int column)
{
    return column >= 0 && column < row.columnCount() && !row.isNull(column) ? row.integer(column) : 0;
}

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

// A job in the recycle bin is no station's work.
void jobsWithoutSteps(FbTransaction& transaction, const char* message, Found& found)
{
    QSet<int> withSteps;
    {
        const QSet<int> boltsWithActions = integers(transaction, QStringLiteral("select distinct BOLT from AKTION"));
        FbStatement st(transaction, QStringLiteral("select BOLT, PART from BOLT"));
        st.execute();
        while (st.fetch())
            if (boltsWithActions.contains(st.integer(0)) && !st.isNull(1))
                withSteps.insert(st.integer(1));
    }
    FbStatement st(transaction, QStringLiteral("select P.PART, trim(P.SHORT) from PART P where P.NODE = 1 and exists "
                                               "(select 1 from SEQPART S where S.PART = P.PART) order by P.PART"));
    st.execute();
    while (st.fetch())
        if (!withSteps.contains(st.integer(0)))
            found.append({Kind::JobWithoutSteps, message, {cell(st, 0), cell(st, 1)}, st.integer(0)});
}

void operationsWithoutTool(FbTransaction& transaction, const char* message, Found& found)
{
    const QSet<int> withTool = integers(
        transaction, QStringLiteral("select VAR2 from AKTION_02 where SEQ = 1 and TOOL is not null and TOOL <> 0"));
    QSet<QPair<int, int>> told;
    FbStatement st(transaction, QStringLiteral("select A.VAR1, B.PART, A.VAR2 from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                               "where A.VAR1 <> 0 order by B.PART, A.VAR1"));
    st.execute();
    while (st.fetch()) {
        if ((!st.isNull(2) && withTool.contains(st.integer(2))) || told.contains({st.integer(1), st.integer(0)}))
            continue;
        told.insert({st.integer(1), st.integer(0)});
        found.append({Kind::OperationWithoutTool, message, {cell(st, 0), cell(st, 1)}, st.integer(1)});
    }
}

void toolRowsOfNoAction(FbTransaction& transaction, const char* message, Found& found)
{
    const QSet<int> used = integers(transaction, QStringLiteral("select distinct VAR2 from AKTION"));
    FbStatement st(transaction, QStringLiteral("select T.VAR2, T.SEQ from AKTION_02 T order by T.VAR2, T.SEQ"));
    st.execute();
    while (st.fetch())
        if (st.isNull(0) || !used.contains(st.integer(0)))
            found.append({Kind::PointsAtNothing, message, {cell(st, 0), cell(st, 1)}});
}

} // namespace

namespace StationFindings {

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
    QList<Finding> found;
    {
        // The catalog's kinds, by the rule the editor reads them with.
        FbStatement st(transaction, QStringLiteral("select PART, trim(SHORT), NODE from PART order by PART"));
        st.execute();
        while (st.fetch())
            if (CatalogNode::kindOf(st.value(2)) == CatalogNode::Kind::Unknown)
                found.append({Kind::UnknownEntry, "entry %1 \"%2\" is neither a group nor a job (NODE %3)",
                              {QString::number(st.integer(0)), st.text(1), CatalogNode::storedText(st.value(2))}});
    }
    for (const Check& c : checks) {
        if (c.computed) {
            c.computed(transaction, c.message, found);
            continue;
        }
        FbStatement st(transaction, QString::fromLatin1(c.sql));
        st.execute();
        while (st.fetch()) {
            Finding finding{c.kind, c.message, {}};
            for (int column = 0; column < st.columnCount() && column < 9; ++column)
                finding.cells.append(cell(st, column));
            finding.part = id(st, c.part);
            finding.bolt = id(st, c.bolt);
            finding.family = id(st, c.family);
            found.append(finding);
        }
    }
    return found;
}

QStringList check(FbTransaction& transaction)
{
    QStringList lines;
    for (const Finding& finding : findings(transaction))
        lines.append(finding.text());
    return lines;
}

} // namespace StationFindings
