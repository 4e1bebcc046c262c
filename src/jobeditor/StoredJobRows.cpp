#include "jobeditor/StoredJobRows.h"

#include "firebird/FbStatement.h"
#include "station/TDBModule.h"

#include <QSet>

#include <algorithm>

namespace {

// The kinds of rows the statement gives; each row's first column tells which it is.
enum Kind
{
    ActionRow = 1,
    UserRow = 3,
    TaskPropertyRow,
    ActionPropertyRow,
    JobPropertyRow,
    ToolRowKind,
    BoltRow,
    TargetRow
};

// Columns: KIND, I1 ... I7 (whole numbers), D1 ... D6 (numbers with a fraction), T1 (names),
// T2 (values; an action's description as stored). Every "?" is the job's PART. Each row is as
// narrow as the widest kind needs: the narrower the rows, the fewer exchanges their fetching
// takes with a server.
const char* const statement =
    // The numbers the job's actions name, and the other jobs (or actions without a job) that
    // name them too: each number, job short name and job number once.
    "with N as (select A.VAR1 as NUM from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ? and A.VAR1 <> 0 "
    "union select A.VAR2 from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ? and A.VAR2 <> 0), "
    "U as (select N.NUM, P.SHORT, B.PART from N join AKTION A on A.VAR1 = N.NUM left join BOLT B on B.BOLT = A.BOLT "
    "left join PART P on P.PART = B.PART where B.PART is null or B.PART <> ? "
    "union select N.NUM, P.SHORT, B.PART from N join AKTION A on A.VAR2 = N.NUM left join BOLT B on B.BOLT = A.BOLT "
    "left join PART P on P.PART = B.PART where B.PART is null or B.PART <> ?), "
    // The job's operation numbers.
    "V as (select distinct A.VAR1 from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?) "
    "select 1 as KIND, A.AKTION as I1, A.BOLT as I2, A.STEP as I3, A.VAR1 as I4, A.VAR2 as I5, L.AKTION as I6, "
    "L.ABLAUF as I7, cast(null as double precision) as D1, cast(null as double precision) as D2, "
    "cast(null as double precision) as D3, cast(null as double precision) as D4, cast(null as double precision) as D5, "
    "cast(null as double precision) as D6, cast(A.NAME as varchar(64)) as T1, cast(A.DESC as varchar(256)) as T2 "
    "from AKTION A join BOLT B on B.BOLT = A.BOLT left join ABLAUF L on L.AKTION = A.AKTION where B.PART = ? "
    "union all select 3, U.NUM, iif(O.VAR1 is null, 0, 1), null, null, null, null, null, null, null, null, null, null, null, "
    "U.SHORT, O.NAME from U left join AKTION_01 O on O.VAR1 = U.NUM "
    "union all select 4, P.TASK, null, null, null, null, null, null, null, null, null, null, null, null, P.NAME, P.VAL "
    "from TT_TASK_PARAMS P join BOLT B on B.BOLT = P.TASK where B.PART = ? "
    "union all select 5, P.TASK, P.STEP, null, null, null, null, null, null, null, null, null, null, null, P.NAME, P.VAL "
    "from TT_ACTION_PARAMS P join BOLT B on B.BOLT = P.TASK where B.PART = ? "
    "union all select 6, null, null, null, null, null, null, null, null, null, null, null, null, null, J.NAME, J.VAL "
    "from TT_JOB_PARAMS J where J.JOB = ? "
    // The tool rows of the job's operations (an operation's rows carry its VAR1 as VAR2).
    "union all select 7, T.VAR2, T.TOOL, T.PROGRAM, T.SEQ, T.BIT, T.STATION, null, null, null, null, null, null, null, "
    "null, null from V join AKTION_02 T on T.VAR2 = V.VAR1 "
    // Every task of the job, also one without a marker row.
    "union all select 8, B.BOLT, B.PART, B.SEQ, B.POS_CTRL, P.RATIO, P.BOLT, null, P.POS_X, P.POS_Y, null, null, null, null, "
    "B.NAME, null from BOLT B left join BOLTS_POSITION P on P.BOLT = B.BOLT where B.PART = ? "
    // The values of the job's operations.
    "union all select 9, O.VAR1, O.VORSCHRIFT, null, null, null, null, null, O.T, O.T_MIN, O.T_MAX, O.A, O.A_MAX, O.A_MIN, "
    "O.NAME, null from V join AKTION_01 O on O.VAR1 = V.VAR1";

// Nulls first, as the engine orders an ascending column.
bool lessOrNull(const QVariant& a, const QVariant& b)
{
    if (a.isNull() != b.isNull())
        return a.isNull();
    return !a.isNull() && a.toInt() < b.toInt();
}

} // namespace

QStringList StoredJobRows::boltColumns()
{
    return {QStringLiteral("BOLT"),  QStringLiteral("NAME"),  QStringLiteral("PART"),
            QStringLiteral("SEQ"),   QStringLiteral("POS_CTRL"), QStringLiteral("POS_X"),
            QStringLiteral("POS_Y"), QStringLiteral("V_SIZE"),   QStringLiteral("MARKER_ROW")};
}

QStringList StoredJobRows::targetColumns()
{
    return {QStringLiteral("VAR1"), QStringLiteral("T"),     QStringLiteral("T_MIN"),
            QStringLiteral("T_MAX"), QStringLiteral("A"),    QStringLiteral("A_MAX"),
            QStringLiteral("A_MIN"), QStringLiteral("VORSCHRIFT"), QStringLiteral("NAME")};
}

QString StoredJobRows::sql()
{
    return QString::fromLatin1(statement);
}

StoredJobRows StoredJobRows::read(TDBModule& db, int part)
{
    StoredJobRows rows;
    FbStatement& q = db.prepared(sql());
    for (int i = 0; i < q.parameterCount(); ++i)
        q.setInt(i, part);
    q.execute();
    constexpr int D1 = 8, T1 = 14, T2 = 15;
    QSet<int> seen; // actions read
    const auto value = [&q](int column) { return q.isNull(column) ? QVariant() : q.value(column); };
    while (q.fetch()) {
        switch (q.integer(0)) {
        case ActionRow: // with its entry of the sequence (I6 and I7), one row for each entry
            if (!seen.contains(q.integer(1))) {
                seen.insert(q.integer(1));
                rows.actions.append({q.integer(1), q.integer(2), q.integer(3), q.integer(4), q.integer(5), q.text(T1),
                                     q.isNull(T2) ? QByteArray() : q.blob(T2)});
            }
            if (!q.isNull(6))
                rows.steps.append({q.isNull(7) ? std::nullopt : std::optional<int>(q.integer(7)), q.integer(1)});
            break;
        case UserRow:
            rows.users.append({q.integer(1), q.isNull(T1) ? std::nullopt : std::optional<QString>(q.text(T1))});
            if (q.integer(2) != 0)
                rows.operationNames.insert(q.integer(1), q.text(T2));
            break;
        case TaskPropertyRow:
        case ActionPropertyRow:
            rows.properties.append({q.integer(1), q.integer(0) == TaskPropertyRow ? std::nullopt : std::optional<int>(q.integer(2)),
                                    q.text(T1), q.text(T2)});
            break;
        case JobPropertyRow:
            rows.jobProperties.append({q.text(T1), q.text(T2)});
            break;
        case ToolRowKind:
            rows.toolRows.append({value(1), value(2), value(3), value(4), value(5), value(6)});
            break;
        case BoltRow: // in the columns of boltColumns()
            rows.boltRows.append(
                {value(1), value(T1), value(2), value(3), value(4), value(D1), value(D1 + 1), value(5), value(6)});
            break;
        case TargetRow: // in the columns of targetColumns()
            rows.targetRows.append(
                {value(1), value(D1), value(D1 + 1), value(D1 + 2), value(D1 + 3), value(D1 + 4), value(D1 + 5), value(2),
                 value(T1)});
            break;
        default:
            break;
        }
    }
    q.close();
    // The task list by SEQ, then BOLT; the operations by number.
    std::stable_sort(rows.boltRows.begin(), rows.boltRows.end(), [](const auto& a, const auto& b) {
        if (lessOrNull(a.at(3), b.at(3)) || lessOrNull(b.at(3), a.at(3)))
            return lessOrNull(a.at(3), b.at(3));
        return a.at(0).toInt() < b.at(0).toInt();
    });
    std::stable_sort(rows.targetRows.begin(), rows.targetRows.end(),
                     [](const auto& a, const auto& b) { return a.at(0).toInt() < b.at(0).toInt(); });
    std::stable_sort(rows.actions.begin(), rows.actions.end(),
                     [](const Action& a, const Action& b) { return a.aktion < b.aktion; });
    // An entry listed twice is one entry (the sequence read it with DISTINCT).
    const auto before = [](const Step& a, const Step& b) {
        if (a.ablauf.has_value() != b.ablauf.has_value())
            return !a.ablauf.has_value();
        if (a.ablauf != b.ablauf)
            return *a.ablauf < *b.ablauf;
        return a.aktion < b.aktion;
    };
    std::sort(rows.steps.begin(), rows.steps.end(), before);
    rows.steps.erase(std::unique(rows.steps.begin(), rows.steps.end(),
                                 [](const Step& a, const Step& b) { return a.ablauf == b.ablauf && a.aktion == b.aktion; }),
                     rows.steps.end());
    return rows;
}
