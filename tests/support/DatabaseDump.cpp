/*
 * Turns the user tables of a database into sorted text rows. dumpDatabase opens its own connection
 * and a read-only transaction, passes it to dumpTables, which lists the tables from the catalogue
 * and reads each one whole, then rolls back and closes.
 */
#include "support/DatabaseDump.h"

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QVariant>

QMap<QString, QStringList> dumpTables(FbTransaction& transaction)
{
    // The scope ends the catalogue statement before the per-table statements run in the same
    // transaction.
    QStringList tables;
    {
        // Leaves out system tables and views (those with view BLR), so only stored data counts.
        FbStatement st(transaction, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
        st.execute();
        while (st.fetch())
            tables.append(st.text(0));
    }
    QMap<QString, QStringList> dump;
    for (const QString& table : tables) {
        // Table names come from the engine's own catalogue (dialect 1 has no quoted names).
        FbStatement st(transaction, QStringLiteral("select * from %1").arg(table));
        st.execute();
        QStringList rows;
        while (st.fetch()) {
            QStringList values;
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                // Nulls print as <null>, so they differ from empty strings.
                if (!v.isValid())
                    values.append(QStringLiteral("<null>"));
                else if (v.typeId() == QMetaType::QByteArray)
                    values.append(QString::fromLatin1(
                        QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex()));
                else
                    values.append(v.toString());
            }
            rows.append(values.join(QLatin1Char('|')));
        }
        rows.sort();
        dump.insert(table, rows);
    }
    return dump;
}

QMap<QString, QStringList> dumpDatabase(const QString& path)
{
    auto connection = TestDatabase::connect(path);
    FbTransaction& tr = connection->defaultTransaction();
    tr.startReadOnly();
    QMap<QString, QStringList> dump = dumpTables(tr);
    // Rollback ends the read-only snapshot; nothing was written.
    tr.rollback();
    connection->close();
    return dump;
}
