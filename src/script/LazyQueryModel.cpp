#include "script/LazyQueryModel.h"

#include "db/FbError.h"
#include "db/FbStatement.h"

LazyQueryModel::LazyQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

LazyQueryModel::~LazyQueryModel() = default;

void LazyQueryModel::setQuery(std::unique_ptr<FbStatement> statement)
{
    beginResetModel();
    m_rows.clear();
    m_columns = statement ? statement->columnNames() : QStringList();
    m_statement = std::move(statement);
    endResetModel();
    if (m_statement)
        fetchMore(QModelIndex());
}

void LazyQueryModel::clear()
{
    beginResetModel();
    m_statement.reset();
    m_rows.clear();
    m_columns.clear();
    endResetModel();
}

int LazyQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LazyQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LazyQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return QVariant();
    const QVariant& value = m_rows.at(index.row()).at(index.column());
    if (role == Qt::DisplayRole) {
        if (value.isNull())
            return QVariant();
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("(BLOB %1 bytes)").arg(value.toByteArray().size());
        return value;
    }
    if (role == Qt::TextAlignmentRole) {
        const int type = value.typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant LazyQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_columns.value(section);
    return section + 1;
}

bool LazyQueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_statement != nullptr;
}

void LazyQueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_statement)
        return;
    QVector<QVector<QVariant>> batch;
    batch.reserve(batchSize);
    const int columns = int(m_columns.size());
    bool more = true;
    try {
        while (batch.size() < batchSize) {
            if (!m_statement->fetch()) {
                more = false;
                break;
            }
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = m_statement->value(c);
            batch.append(std::move(row));
        }
    } catch (const FbError& error) {
        // The cursor is gone (its transaction ended): keep what was fetched.
        more = false;
        emit fetchFailed(error.text());
    }
    if (!batch.isEmpty()) {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + batch.size() - 1));
        m_rows += batch;
        endInsertRows();
    }
    if (!more) {
        m_statement.reset();
        emit fetchedAll();
    }
}
