#include "jobeditor/StoredJobRows.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "station/TDBModule.h"

#include <QSet>

#include <algorithm>

namespace {

// The kinds of rows the statement gives; each row's first column tells which it is.
enum Kind
{
    EndOfRows = 0,
    ActionRow = 1,
    UserRow = 3,
    TaskPropertyRow,
    ActionPropertyRow,
    JobPropertyRow,
    BoltRow = 8,
    TargetRow,         // an operation without tool rows
    TargetWithToolRow  // an operation with one of its tool rows
};

// Columns: KIND, I1 ... I7 (whole numbers), D1 ... D6 (numbers with a fraction), T1 (names),
// T2 (values; an action's description as stored). The one parameter is the job's PART. Each
// row is as narrow as the widest kind needs: the narrower the rows, the fewer exchanges their
// fetching takes with a server.
//
// After the last row of the job a row of kind 0 tells that everything is read; the block then
// takes the job's stored sequence, its actions and the tool rows of its own operations (those
// no other job's actions, nor actions without a job, name) out of the transaction, before it
// ends. The engine runs that part in the fetch that ends the rows, under that fetch's own
// savepoint: all of it or, with an error, none of it. The numbers others use are those of the
// rows of kind 3, noted in SHARED as they pass; a job that names more of them than SHARED
// holds has the rest looked up again.
const char* const statement =
    "execute block (P integer = ?) returns (KIND integer, I1 integer, I2 integer, I3 integer, I4 integer, "
    "I5 integer, I6 integer, I7 integer, D1 double precision, D2 double precision, D3 double precision, "
    "D4 double precision, D5 double precision, D6 double precision, T1 varchar(64) character set none, "
    "T2 varchar(256) character set none) as "
    "declare variable K integer; "
    "declare variable SHARED varchar(4000) character set none = ','; "
    "declare variable MORE smallint = 0; "
    "begin "
    "for "
    // The numbers the job's actions name, and the parts (none for actions without a job)
    // other than this job whose actions name them too, each number and part once: every
    // action that names a number is looked at once, whether by VAR1 or by VAR2.
    "with N as (select A.VAR1 as NUM from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = :P and A.VAR1 <> 0 "
    "union select A.VAR2 from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = :P and A.VAR2 <> 0), "
    "U as (select distinct N.NUM, B.PART from N join AKTION A on A.VAR1 = N.NUM or A.VAR2 = N.NUM "
    "left join BOLT B on B.BOLT = A.BOLT where B.PART is distinct from :P), "
    // The job's operation numbers.
    "V as (select distinct A.VAR1 from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = :P) "
    "select 1, A.AKTION, A.BOLT, A.STEP, A.VAR1, A.VAR2, L.AKTION, L.ABLAUF, null, null, null, null, null, null, "
    "cast(A.NAME as varchar(64)), cast(A.DESC as varchar(256)) "
    "from AKTION A join BOLT B on B.BOLT = A.BOLT left join ABLAUF L on L.AKTION = A.AKTION where B.PART = :P "
    "union all select 3, U.NUM, iif(O.VAR1 is null, 0, 1), null, null, null, null, null, null, null, null, null, null, null, "
    "J.SHORT, O.NAME from U left join PART J on J.PART = U.PART left join AKTION_01 O on O.VAR1 = U.NUM "
    "union all select 4, T.TASK, null, null, null, null, null, null, null, null, null, null, null, null, T.NAME, T.VAL "
    "from TT_TASK_PARAMS T join BOLT B on B.BOLT = T.TASK where B.PART = :P "
    "union all select 5, T.TASK, T.STEP, null, null, null, null, null, null, null, null, null, null, null, T.NAME, T.VAL "
    "from TT_ACTION_PARAMS T join BOLT B on B.BOLT = T.TASK where B.PART = :P "
    "union all select 6, null, null, null, null, null, null, null, null, null, null, null, null, null, J.NAME, J.VAL "
    "from TT_JOB_PARAMS J where J.JOB = :P "
    // Every task of the job, also one without a marker row.
    "union all select 8, B.BOLT, B.PART, B.SEQ, B.POS_CTRL, M.RATIO, M.BOLT, null, M.POS_X, M.POS_Y, null, null, null, "
    "null, B.NAME, null from BOLT B left join BOLTS_POSITION M on M.BOLT = B.BOLT where B.PART = :P "
    // The values of the job's operations, each with one of its tool rows (an operation's rows
    // carry its VAR1 as VAR2) or alone when it has none.
    "union all select iif(T.VAR2 is null, 9, 10), O.VAR1, O.VORSCHRIFT, T.TOOL, T.PROGRAM, T.SEQ, T.BIT, T.STATION, "
    "O.T, O.T_MIN, O.T_MAX, O.A, O.A_MAX, O.A_MIN, O.NAME, null from V join AKTION_01 O on O.VAR1 = V.VAR1 "
    "left join AKTION_02 T on T.VAR2 = V.VAR1 "
    "into :KIND, :I1, :I2, :I3, :I4, :I5, :I6, :I7, :D1, :D2, :D3, :D4, :D5, :D6, :T1, :T2 do begin "
    "if (KIND = 3 and MORE = 0 and position(',' || cast(I1 as varchar(11)) || ',' in SHARED) = 0) then "
    "if (char_length(SHARED) > 3980) then MORE = 1; else SHARED = SHARED || cast(I1 as varchar(11)) || ','; "
    "suspend; end "
    "KIND = 0; suspend; "
    "for select A.AKTION from BOLT B join AKTION A on A.BOLT = B.BOLT where B.PART = :P into :K do "
    "delete from ABLAUF where AKTION = :K; "
    "for select distinct A.VAR1 from BOLT B join AKTION A on A.BOLT = B.BOLT join AKTION_01 O on O.VAR1 = A.VAR1 "
    "where B.PART = :P and A.VAR1 <> 0 into :K do "
    "if (position(',' || cast(K as varchar(11)) || ',' in SHARED) = 0) then "
    "if (MORE = 0) then delete from AKTION_02 where VAR2 = :K; "
    "else if (not exists (select 1 from AKTION A left join BOLT B on B.BOLT = A.BOLT where (A.VAR1 = :K or A.VAR2 = :K) "
    "and B.PART is distinct from :P)) then delete from AKTION_02 where VAR2 = :K; "
    "for select BOLT from BOLT where PART = :P into :K do delete from AKTION where BOLT = :K; "
    "end";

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
    QSet<int> seen;       // actions read
    QSet<int> operations; // operations read
    const auto value = [&q](int column) { return q.isNull(column) ? QVariant() : q.value(column); };
    bool allRead = false;
    const auto next = [&q, &allRead] {
        try {
            return q.fetch();
        } catch (const FbError& error) {
            if (allRead)
                throw TakingOutFailed(error);
            throw;
        }
    };
    while (next()) {
        switch (q.integer(0)) {
        case EndOfRows:
            allRead = true;
            break;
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
        case BoltRow: // in the columns of boltColumns()
            rows.boltRows.append(
                {value(1), value(T1), value(2), value(3), value(4), value(D1), value(D1 + 1), value(5), value(6)});
            break;
        case TargetRow: // in the columns of targetColumns(), once for each operation
        case TargetWithToolRow:
            if (!operations.contains(q.integer(1))) {
                operations.insert(q.integer(1));
                rows.targetRows.append({value(1), value(D1), value(D1 + 1), value(D1 + 2), value(D1 + 3), value(D1 + 4),
                                        value(D1 + 5), value(2), value(T1)});
            }
            if (q.integer(0) == TargetWithToolRow)
                rows.toolRows.append({value(1), value(3), value(4), value(5), value(6), value(7)});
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
