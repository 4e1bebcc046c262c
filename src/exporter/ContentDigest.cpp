#include "exporter/ContentDigest.h"

#include "exporter/Sha256.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// Each value with its kind and length, so that no two rows run together alike.
void addValue(Sha256& hash, const QVariant& value)
{
    QByteArray bytes;
    char kind = 'V';
    switch (value.typeId()) {
    case QMetaType::UnknownType: kind = 'N'; break;
    case QMetaType::QByteArray: kind = 'B'; bytes = value.toByteArray(); break;
    case QMetaType::QString: kind = 'S'; bytes = value.toString().toUtf8(); break;
    case QMetaType::Double:
    case QMetaType::Float: kind = 'D'; bytes = QByteArray::number(value.toDouble(), 'g', 17); break;
    case QMetaType::QDateTime: kind = 'T'; bytes = value.toDateTime().toString(Qt::ISODateWithMs).toLatin1(); break;
    case QMetaType::QDate: kind = 'T'; bytes = value.toDate().toString(Qt::ISODate).toLatin1(); break;
    case QMetaType::QTime: kind = 'T'; bytes = value.toTime().toString(Qt::ISODateWithMs).toLatin1(); break;
    default: bytes = value.toString().toUtf8(); break;
    }
    hash.addData(QByteArray(1, kind) + QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}

} // namespace

namespace ContentDigest {

QString of(FbTransaction& transaction)
{
    QStringList tables;
    {
        FbStatement st(transaction, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
        st.execute();
        while (st.fetch())
            tables.append(st.text(0));
    }
    tables.sort();
    Sha256 digest;
    for (const QString& table : std::as_const(tables)) {
        // The names come from the engine's own catalogue (dialect 1 has no quoted names).
        FbStatement st(transaction, QStringLiteral("select * from %1").arg(table));
        st.execute();
        QList<QByteArray> rows;
        while (st.fetch()) {
            // The system's SHA-256 (the processor's instructions): the rows hold every picture.
            Sha256 row;
            for (int c = 0; c < st.columnCount(); ++c)
                addValue(row, st.value(c));
            rows.append(row.result());
        }
        std::sort(rows.begin(), rows.end());
        digest.addData(QStringLiteral("%1(%2) %3\n").arg(table, st.columnNames().join(QLatin1Char(','))).arg(rows.size()).toUtf8());
        for (const QByteArray& row : std::as_const(rows))
            digest.addData(row);
    }
    return digest.hexResult();
}

} // namespace ContentDigest
