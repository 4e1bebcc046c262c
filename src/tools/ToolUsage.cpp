/*
 * Finds where a tool, or one program of it, is used in jobs: each action step linking the tool,
 * with its job, bolt, stage and operation, ordered by job name, job, bolt number, bolt, stage and
 * tool row. Each use then gets the family lines of its job, found by walking up from the job
 * through its groups using PARTGROUP, SEQPART and TOTALTYP. stageName and jobLines turn the
 * results into text.
 */
#include "tools/ToolUsage.h"

#include "base/Translation.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace ToolUsage {

namespace {

// The steps; `condition` is a fixed text with a '?' for each key.
QList<Use> steps(FbTransaction& transaction, const QString& condition, const QList<int>& keys)
{
    // Only the fixed condition text is joined into the statement; the keys are bound in order to
    // its '?' markers, so the markers must match the keys in count and order.
    FbStatement st(transaction,
                   QStringLiteral("select B.PART, trim(P.SHORT), B.BOLT, B.NAME, B.SEQ, A.STEP, A.VAR1, O.NAME, T.SEQ, T.PROGRAM, T.TOOL "
                                  "from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 join BOLT B on B.BOLT = A.BOLT "
                                  "join PART P on P.PART = B.PART left join AKTION_01 O on O.VAR1 = A.VAR1 where ")
                       + condition + QStringLiteral(" order by 2, 1, 5, 3, 6, 9"));
    for (int i = 0; i < keys.size(); ++i)
        st.setInt(i, keys.at(i));
    st.execute();
    QList<Use> uses;
    while (st.fetch()) {
        Use use;
        use.part = st.integer(0);
        use.job = st.text(1);
        use.bolt = st.integer(2);
        // Bolt and operation names are trimmed here, while the job name is already trimmed by the
        // query.
        use.boltName = st.text(3).trimmed();
        use.boltNumber = st.integer(4);
        use.stage = st.integer(5);
        use.operation = st.integer(6);
        use.operationName = st.text(7).trimmed();
        use.toolRow = st.integer(8);
        use.program = st.integer(9);
        use.tool = st.integer(10);
        uses.append(use);
    }
    return uses;
}

// The list of parts may repeat a part; selectingFamilies handles each part once, and every use
// gets its job's lines, which are empty when no family includes the job.
void addFamilies(FbTransaction& transaction, QList<Use>& uses)
{
    if (uses.isEmpty())
        return;
    QList<int> parts;
    for (const Use& use : uses)
        parts.append(use.part);
    const QHash<int, QStringList> selecting = selectingFamilies(transaction, parts);
    for (Use& use : uses)
        use.families = selecting.value(use.part);
}

} // namespace

QHash<int, QStringList> selectingFamilies(FbTransaction& transaction, const QList<int>& parts)
{
    QHash<int, QStringList> selecting;
    if (parts.isEmpty())
        return selecting;
    QHash<int, QList<int>> familiesOfMember;
    QMap<int, QString> familyNames;
    {
        // Every family membership is read, not only those of the given parts, because a group
        // above a job can also be a member.
        FbStatement st(transaction, QStringLiteral("select G.PART, F.GENERIC, trim(F.NAME) from PARTGROUP G "
                                                   "join FT_FAMILIES F on F.GENERIC = G.GENERIC order by F.GENERIC"));
        st.execute();
        while (st.fetch()) {
            familiesOfMember[st.integer(0)].append(st.integer(1));
            familyNames.insert(st.integer(1), st.text(2));
        }
    }
    if (familiesOfMember.isEmpty())
        return selecting;
    QHash<int, QList<int>> parents;
    {
        // Rows with ROOT 0 are left out; every other row gives one parent of its PART.
        FbStatement st(transaction, QStringLiteral("select PART, ROOT from SEQPART where ROOT <> 0"));
        st.execute();
        while (st.fetch())
            parents[st.integer(0)].append(st.integer(1));
    }
    QHash<int, QStringList> models;
    {
        FbStatement st(transaction, QStringLiteral("select GENERIC, trim(NAME) from TOTALTYP order by GENERIC, TOTALTYP"));
        st.execute();
        while (st.fetch())
            models[st.integer(0)].append(st.text(1));
    }
    for (int part : parts) {
        if (selecting.contains(part))
            continue;
        // The job and every group above it (a damaged catalog's cycle ends at a group seen).
        QSet<int> seen;
        QList<int> open{part};
        QSet<int> families;
        // Each entry is expanded once, so a group reached by two paths adds its families and
        // parents only once.
        while (!open.isEmpty()) {
            const int entry = open.takeLast();
            if (seen.contains(entry))
                continue;
            seen.insert(entry);
            for (int family : familiesOfMember.value(entry))
                families.insert(family);
            open.append(parents.value(entry));
        }
        QStringList lines;
        // Walking the QMap lists the families in ascending family number, each as "name: model,
        // model"; family 7 named X with models A and B gives "X: A, B".
        for (auto it = familyNames.cbegin(); it != familyNames.cend(); ++it)
            if (families.contains(it.key()))
                lines << it.value() + QStringLiteral(": ") + models.value(it.key()).join(QStringLiteral(", "));
        selecting.insert(part, lines);
    }
    return selecting;
}

QList<Use> ofTool(FbTransaction& transaction, int tool)
{
    QList<Use> uses = steps(transaction, QStringLiteral("T.TOOL = ?"), {tool});
    addFamilies(transaction, uses);
    return uses;
}

QList<Use> ofProgram(FbTransaction& transaction, int tool, int program)
{
    QList<Use> uses = steps(transaction, QStringLiteral("T.TOOL = ? and T.PROGRAM = ?"), {tool, program});
    addFamilies(transaction, uses);
    return uses;
}

// Stages other than -1, 0 and 1 are shown as their number.
QString stageName(int stage)
{
    switch (stage) {
    case -1: return _("pre-torque");
    case 0: return _("final torque");
    case 1: return _("check torque");
    default: return QString::number(stage);
    }
}

// Lists each job once, in the order it first appears, as "job (part)". At most limit jobs are
// listed and the rest are counted: with limit 2 and four distinct jobs this gives two lines and
// then "and 2 more jobs". A limit of 0 or less lists no job.
QString jobLines(const QList<Use>& uses, int limit)
{
    QStringList lines;
    QSet<int> listed;
    int more = 0;
    for (const Use& use : uses) {
        if (listed.contains(use.part))
            continue;
        listed.insert(use.part);
        if (lines.size() < limit)
            lines << QStringLiteral("%1 (%2)").arg(use.job).arg(use.part);
        else
            ++more;
    }
    if (more > 0)
        lines << _("and %1 more jobs").arg(more);
    return lines.join(QLatin1Char('\n'));
}

} // namespace ToolUsage
