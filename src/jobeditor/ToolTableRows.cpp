/*
 * Takes a snapshot of six tool tables and can write that snapshot back. readTable finds a table's
 * stored columns in the system tables and refuses any column name that is not plain. It then
 * selects every row and sorts the rows with lessRow, so two readings of equal contents compare
 * equal. read takes the tables in the fixed toolTables order. writeOver rereads each table in the
 * given transaction and deletes and reinserts only the tables whose columns or rows differ.
 * operator== compares tables by position.
 */
#include "jobeditor/ToolTableRows.h"

#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// This order fixes the order of m_tables, which operator== relies on when it pairs tables by
// index.
const char* const toolTables[] = {"TOOL", "TT_TOOLTYPE", "TT_PARAMS", "TT_VALUES", "GWK", "AKTION_02"};

// A column name as the engine reports it goes into a statement only when it is a plain
// name (letters, digits, underscore and dollar): nothing else can be made of it.
bool plainName(const QString& name)
{
    // Only upper-case names pass, so any other reported name makes readTable throw.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return plain.match(name).hasMatch();
}

bool lessRow(const QVector<QVariant>& a, const QVector<QVariant>& b)
{
    for (int c = 0; c < qMin(a.size(), b.size()); ++c) {
        const QString x = a.at(c).isNull() ? QString() : a.at(c).toString();
        const QString y = b.at(c).isNull() ? QString() : b.at(c).toString();
        // A null sorts before any non-null value, even an empty string, although both give the
        // same empty text in x and y.
        if (a.at(c).isNull() != b.at(c).isNull())
            return a.at(c).isNull();
        if (x != y)
            return x < y;
    }
    // When one row is a prefix of the other, the shorter row sorts first.
    return a.size() < b.size();
}

} // namespace

ToolTableRows::Table ToolTableRows::readTable(FbTransaction& transaction, const QString& name)
{
    Table table;
    table.name = name;
    // The stored columns (a computed one is not written).
    FbStatement columns(transaction, QStringLiteral("select trim(R.RDB$FIELD_NAME) from RDB$RELATION_FIELDS R "
                                                    "join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                                    "where R.RDB$RELATION_NAME = ? and F.RDB$COMPUTED_BLR is null "
                                                    "order by R.RDB$FIELD_POSITION"));
    // The table name is bound as given; a name with no stored columns leaves the column list
    // empty.
    columns.setText(0, name);
    columns.execute();
    while (columns.fetch()) {
        const QString column = columns.text(0);
        if (!plainName(column))
            throw FbError(_("The table %1 has a column whose name cannot be written back: %2").arg(name, column));
        table.columns << column;
    }
    // With no stored columns, the table comes back with no rows and no select is run.
    if (table.columns.isEmpty())
        return table;
    // The column names are joined into the statement text; the plainName check above is what
    // allows this.
    FbStatement q(transaction, QStringLiteral("select %1 from %2").arg(table.columns.join(QLatin1Char(',')), name));
    q.execute();
    while (q.fetch()) {
        QVector<QVariant> row;
        row.reserve(table.columns.size());
        for (int c = 0; c < table.columns.size(); ++c)
            row.append(q.value(c));
        table.rows.append(row);
    }
    // Columns are compared as text, so the order is a text order: "10" sorts before "9".
    std::sort(table.rows.begin(), table.rows.end(), lessRow);
    return table;
}

ToolTableRows ToolTableRows::read(FbTransaction& transaction)
{
    ToolTableRows rows;
    for (const char* name : toolTables)
        rows.m_tables.append(readTable(transaction, QLatin1String(name)));
    return rows;
}

void ToolTableRows::writeOver(FbTransaction& transaction) const
{
    for (const Table& wanted : m_tables) {
        const Table held = readTable(transaction, wanted.name);
        // A snapshot table with no columns is never written. An unchanged table is skipped, so
        // nothing in it is deleted or inserted.
        if (wanted.columns.isEmpty() || (held.columns == wanted.columns && held.rows == wanted.rows))
            continue;
        // The table is emptied and refilled inside the caller's transaction, so a throw part way
        // through leaves the rollback to the caller.
        FbStatement(transaction, QStringLiteral("delete from %1").arg(wanted.name)).execute();
        QStringList marks;
        for (int c = 0; c < wanted.columns.size(); ++c)
            marks << QStringLiteral("?");
        FbStatement insert(transaction, QStringLiteral("insert into %1 (%2) values (%3)")
                                            .arg(wanted.name, wanted.columns.join(QLatin1Char(',')),
                                                 marks.join(QLatin1Char(','))));
        for (const QVector<QVariant>& row : wanted.rows) {
            // Values are bound by position to the snapshot's columns, not to the table's current
            // ones.
            for (int c = 0; c < row.size(); ++c)
                insert.setValue(c, row.at(c));
            insert.execute();
        }
    }
}

bool ToolTableRows::operator==(const ToolTableRows& other) const
{
    if (m_tables.size() != other.m_tables.size())
        return false;
    for (int t = 0; t < m_tables.size(); ++t)
        if (m_tables.at(t).columns != other.m_tables.at(t).columns || m_tables.at(t).rows != other.m_tables.at(t).rows)
            return false;
    return true;
}
