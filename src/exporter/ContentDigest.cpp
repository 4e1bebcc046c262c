#include "exporter/ContentDigest.h"

#include "exporter/Sha256.h"
#include "exporter/Xxh128.h"
#include "firebird/FbError.h"
#include "firebird/FbRow.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QStringList userTables(FbTransaction& transaction)
{
    QStringList tables;
    FbStatement st(transaction, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                               "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    st.execute();
    while (st.fetch())
        tables.append(st.text(0));
    tables.sort();
    return tables;
}

// The statement that reads every row of a table. The names come from the engine's own
// catalogue (dialect 1 has no quoted names).
QString allRowsOf(const QString& table)
{
    return QStringLiteral("select * from %1").arg(table);
}

// ---- The form new packages record -------------------------------------------------------

// Each value is its kind, its bytes and then their length (8 bytes), so that read from the
// end no two rows run together alike; a NULL is a kind of its own with no bytes.
void addField(Xxh128& hash, char kind, const void* bytes, quint64 length)
{
    hash.addData(&kind, 1);
    hash.addData(bytes, size_t(length));
    hash.addData(&length, sizeof length);
}

// How many bytes a value of a fixed-size type takes in the row message; 0 for others.
unsigned fixedSize(unsigned type)
{
    switch (type) {
    case SQL_SHORT: return sizeof(ISC_SHORT);
    case SQL_LONG: return sizeof(ISC_LONG);
    case SQL_INT64: return sizeof(ISC_INT64);
    case SQL_FLOAT: return sizeof(float);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return sizeof(double);
    case SQL_TIMESTAMP: return sizeof(ISC_TIMESTAMP);
    case SQL_TYPE_DATE: return sizeof(ISC_DATE);
    case SQL_TYPE_TIME: return sizeof(ISC_TIME);
    case SQL_BOOLEAN: return 1;
    default: return 0;
    }
}

class RowHasher
{
public:
    Xxh128::Digest rowDigest(const FbRow& row)
    {
        m_row.reset();
        const unsigned char* message = row.message();
        const std::vector<FbRow::Column>& columns = row.columns();
        for (size_t i = 0; i < columns.size(); ++i) {
            const FbRow::Column& c = columns[i];
            ISC_SHORT null = 0;
            std::memcpy(&null, message + c.nullOffset, sizeof null);
            if (null != 0) {
                addField(m_row, 'N', nullptr, 0);
                continue;
            }
            const unsigned char* p = message + c.offset;
            switch (c.type) {
            case SQL_BLOB: {
                const char kind = 'B';
                m_row.addData(&kind, 1);
                const quint64 length = quint64(row.readBlobPieces(int(i), m_buffer.data(), unsigned(m_buffer.size()),
                                                                  [this](const char* data, unsigned n) {
                                                                      m_row.addData(data, n);
                                                                  }));
                m_row.addData(&length, sizeof length);
                break;
            }
            case SQL_TEXT:
                addField(m_row, 'S', p, c.length);
                break;
            case SQL_VARYING: {
                ISC_USHORT length = 0;
                std::memcpy(&length, p, sizeof length);
                addField(m_row, 'S', p + sizeof length, std::min<unsigned>(length, c.length));
                break;
            }
            default:
                if (const unsigned size = fixedSize(c.type)) {
                    addField(m_row, 'V', p, size);
                    break;
                }
                throw FbError(QStringLiteral("The column %1 has a type the content digest cannot read (%2).")
                                  .arg(c.name)
                                  .arg(c.type));
            }
        }
        return m_row.result();
    }

private:
    Xxh128 m_row;
    std::vector<char> m_buffer = std::vector<char>(65535);
};

// The table's name with its columns' names and types, and its number of rows.
QByteArray tableHeading(const QString& table, const FbRow& row, size_t rowCount)
{
    QByteArray heading = table.toUtf8() + '(';
    for (const FbRow::Column& c : row.columns())
        heading += c.name.toUtf8() + ' ' + QByteArray::number(c.type) + ':' + QByteArray::number(c.subType) + ':'
            + QByteArray::number(c.scale) + ':' + QByteArray::number(c.length) + ',';
    heading += ") " + QByteArray::number(quint64(rowCount)) + '\n';
    return heading;
}

// ---- The form packages recorded before ----------------------------------------------------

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
    const QStringList tables = userTables(transaction);
    Xxh128 digest;
    RowHasher hasher;
    std::vector<Xxh128::Digest> rows;
    for (const QString& table : tables) {
        FbStatement st(transaction, allRowsOf(table));
        st.execute();
        rows.clear();
        while (st.fetch())
            rows.push_back(hasher.rowDigest(st.currentRow()));
        std::sort(rows.begin(), rows.end());
        digest.addData(tableHeading(table, st.currentRow(), rows.size()));
        if (!rows.empty())
            digest.addData(rows.data(), rows.size() * sizeof(Xxh128::Digest));
    }
    return digest.hexResult();
}

QString sha256Of(FbTransaction& transaction)
{
    const QStringList tables = userTables(transaction);
    Sha256 digest;
    for (const QString& table : tables) {
        FbStatement st(transaction, allRowsOf(table));
        st.execute();
        QList<QByteArray> rows;
        while (st.fetch()) {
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
