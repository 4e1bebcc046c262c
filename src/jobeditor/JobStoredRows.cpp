/*
 * Reads four station tables into maps keyed by each row's first column, and writes such a set back
 * by comparing it with a later read of the same keys. read() loads the part's BOLT and PART rows
 * by PART. It then loads the markers of the given bolts and of every bolt just found, and the
 * AKTION_01 rows of the given operations, through "in" lists of at most 500 numbers. writeOver()
 * goes through the tables in enum order, within the caller's transaction. For each table it first
 * deletes rows the database holds but the snapshot lacks, then inserts missing rows and updates
 * rows whose values differ.
 */
#include "jobeditor/JobStoredRows.h"

#include "firebird/FbStatement.h"

#include <QStringList>
#include <algorithm>

namespace {

// One entry per Table value. The order of tables[] must follow the enum (Bolts, Markers,
// Operations, Picture), because tableColumns() indexes it by that value.
struct TableColumns
{
    const char* name;
    QStringList columns; // the key first
    // For PART, writeOver() neither deletes nor inserts a row; it only updates one that both reads
    // hold.
    bool rowsComeAndGo;  // false: the row is only updated
};

const TableColumns& tableColumns(int table)
{
    static const TableColumns tables[] = {
        {"BOLT", {QStringLiteral("BOLT"), QStringLiteral("NAME"), QStringLiteral("PART"), QStringLiteral("SEQ"),
                  QStringLiteral("POS_CTRL")}, true},
        {"BOLTS_POSITION", {QStringLiteral("BOLT"), QStringLiteral("POS_X"), QStringLiteral("POS_Y"), QStringLiteral("RATIO")},
         true},
        {"AKTION_01", {QStringLiteral("VAR1"), QStringLiteral("T"), QStringLiteral("T_MIN"), QStringLiteral("T_MAX"),
                       QStringLiteral("A"), QStringLiteral("A_MIN"), QStringLiteral("A_MAX"), QStringLiteral("VORSCHRIFT"),
                       QStringLiteral("NAME")}, true},
        {"PART", {QStringLiteral("PART"), QStringLiteral("THUMBNAIL"), QStringLiteral("IMAGE_CRC")}, false},
    };
    // There is no range check, so table must lie in 0..TableCount-1.
    return tables[table];
}

// "in (...)" conditions of at most 500 numbers each (numbers only are written into the text).
QStringList inLists(const QString& column, const QSet<int>& numbers)
{
    // Sorting makes the condition text the same for the same set. For example, 1200 numbers give
    // three conditions of 500, 500 and 200 numbers. An empty set gives no condition at all, so the
    // caller reads nothing for that table.
    QList<int> sorted(numbers.cbegin(), numbers.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList conditions;
    for (int from = 0; from < sorted.size(); from += 500) {
        QStringList part;
        for (int i = from; i < qMin(int(sorted.size()), from + 500); ++i)
            part << QString::number(sorted.at(i));
        conditions << QStringLiteral("%1 in (%2)").arg(column, part.join(QLatin1Char(',')));
    }
    return conditions;
}

} // namespace

void JobStoredRows::readTable(FbTransaction& transaction, Table table, const QString& condition)
{
    const TableColumns& t = tableColumns(table);
    // Columns are selected in their listed order, so index c of a row matches columns.at(c)
    // everywhere else. The condition is pasted into the text as given.
    FbStatement q(transaction, QStringLiteral("select %1 from %2 where %3")
                                   .arg(t.columns.join(QLatin1Char(',')), QLatin1String(t.name), condition));
    q.execute();
    while (q.fetch()) {
        QVector<QVariant> row;
        for (int c = 0; c < t.columns.size(); ++c)
            row.append(q.value(c));
        // Rows are keyed by the first column read as a 64-bit value; a second row with the same
        // key replaces the first.
        m_rows[table].insert(q.int64(0), row);
    }
}

JobStoredRows JobStoredRows::read(FbTransaction& transaction, int part, const QSet<int>& bolts,
                                  const QSet<int>& operations)
{
    JobStoredRows rows;
    rows.m_part = part;
    rows.m_bolts = bolts;
    rows.m_operations = operations;
    rows.readTable(transaction, Bolts, QStringLiteral("PART = %1").arg(part));
    // Markers are read for the bolts the caller knew and for every bolt now in BOLT for the part.
    // This covers bolts an action removed as well as bolts it added.
    QSet<int> markers = bolts;
    for (auto it = rows.m_rows[Bolts].cbegin(); it != rows.m_rows[Bolts].cend(); ++it)
        markers.insert(int(it.key()));
    for (const QString& condition : inLists(QStringLiteral("BOLT"), markers))
        rows.readTable(transaction, Markers, condition);
    // With no operation numbers, no AKTION_01 rows are read and that map stays empty.
    for (const QString& condition : inLists(QStringLiteral("VAR1"), operations))
        rows.readTable(transaction, Operations, condition);
    rows.readTable(transaction, Picture, QStringLiteral("PART = %1").arg(part));
    return rows;
}

void JobStoredRows::writeOver(FbTransaction& transaction, const JobStoredRows& now) const
{
    for (int table = 0; table < TableCount; ++table) {
        const TableColumns& t = tableColumns(table);
        const QString name = QLatin1String(t.name);
        const QString key = t.columns.first();
        const Rows& wanted = m_rows[table];
        const Rows& held = now.m_rows[table];
        // The delete binds the key taken from the database's own row (first column).
        if (t.rowsComeAndGo) {
            for (auto it = held.cbegin(); it != held.cend(); ++it) {
                if (wanted.contains(it.key()))
                    continue;
                FbStatement remove(transaction, QStringLiteral("delete from %1 where %2 = ?").arg(name, key));
                remove.setValue(0, it.value().first());
                remove.execute();
            }
        }
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            const auto found = held.constFind(it.key());
            if (found == held.cend()) {
                // A PART row that is missing now is not created again.
                if (!t.rowsComeAndGo)
                    continue;
                QStringList marks;
                for (int c = 0; c < t.columns.size(); ++c)
                    marks << QStringLiteral("?");
                FbStatement insert(transaction, QStringLiteral("insert into %1 (%2) values (%3)")
                                                    .arg(name, t.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
                for (int c = 0; c < t.columns.size(); ++c)
                    insert.setValue(c, it.value().at(c));
                insert.execute();
            } else if (found.value() != it.value()) {
                QStringList sets;
                for (int c = 1; c < t.columns.size(); ++c)
                    sets << t.columns.at(c) + QStringLiteral(" = ?");
                FbStatement update(transaction, QStringLiteral("update %1 set %2 where %3 = ?")
                                                    .arg(name, sets.join(QStringLiteral(", ")), key));
                for (int c = 1; c < t.columns.size(); ++c)
                    update.setValue(c - 1, it.value().at(c));
                // The key is bound after the n-1 SET values. For example, BOLTS_POSITION binds
                // POS_X, POS_Y and RATIO at 0..2 and BOLT at 3.
                update.setValue(t.columns.size() - 1, it.value().first());
                update.execute();
            }
        }
    }
}
