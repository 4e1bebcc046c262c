/*
 * Presents the rows of an open cursor as a flat table model that grows in batches. setQuery()
 * takes the statement and either keeps the columns (old rows removed, then a batch inserted) or
 * resets the model around the first batch. fetchMore(), called by views while canFetchMore() is
 * true, appends later batches. fetchBatch() is the only place rows are read; it closes the cursor
 * at the end of the result or on an FbError, which ends canFetchMore(). m_shown counts the rows
 * announced to views and trails m_rows only inside a fetch.
 */
#include "script/LazyQueryModel.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"

#include <QElapsedTimer>

LazyQueryModel::LazyQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

LazyQueryModel::~LazyQueryModel() = default;

bool LazyQueryModel::setQuery(std::unique_ptr<FbStatement> statement)
{
    // A null statement gives no columns, so it never keeps the columns and goes through the reset,
    // leaving an empty model.
    const QStringList columns = statement ? statement->columnNames() : QStringList();
    const bool keepColumns = !columns.isEmpty() && columns == m_columns;
    if (keepColumns) {
        // close() announces the removal of the old rows while m_shown still counts them. The new
        // statement is moved in only afterwards, so that close() does not drop it.
        close();
        m_statement = std::move(statement);
        m_rows.reset(*m_statement);
        // fetchMore() inserts the first batch and emits the end signals. Unlike the reset path,
        // this batch may run on for up to batchMilliseconds.
        fetchMore(QModelIndex());
        return true;
    }
    // New columns: the reset delivers them with the first batch of rows.
    beginResetModel();
    m_rows.clear();
    m_shown = 0;
    m_columns = columns;
    m_statement = std::move(statement);
    if (m_statement)
        m_rows.reset(*m_statement);
    // With 0 ms the loop stops at the first multiple of batchSize, so exactly 256 rows come in, or
    // fewer when the result ends. With no statement the batch is empty.
    const Batch batch = fetchBatch(0);
    // Counted before endResetModel() so the views read the first rows with the reset. The signals
    // follow once the model is consistent.
    m_shown = m_rows.rowCount();
    endResetModel();
    reportEnd(batch);
    return false;
}

void LazyQueryModel::close()
{
    m_statement.reset();
    // With nothing shown there is no removal to announce, since beginRemoveRows with rows 0 to -1
    // is not a valid range.
    if (m_shown == 0) {
        m_rows.clearRows();
        return;
    }
    beginRemoveRows(QModelIndex(), 0, m_shown - 1);
    m_rows.clearRows();
    m_shown = 0;
    endRemoveRows();
}

void LazyQueryModel::clear()
{
    beginResetModel();
    m_statement.reset();
    m_rows.clear();
    m_shown = 0;
    m_columns.clear();
    endResetModel();
}

int LazyQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int LazyQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LazyQueryModel::data(const QModelIndex& index, int role) const
{
    // Rows past m_shown are fetched but not yet announced, so they are not served.
    if (!index.isValid() || index.row() >= m_shown || index.column() >= m_columns.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return QVariant();
    const QVariant value = m_rows.value(index.row(), index.column());
    if (role == Qt::DisplayRole) {
        if (value.isNull())
            return QVariant();
        // Byte-array values show their size instead of their bytes; for example, 1024 bytes show
        // as (BLOB 1024 bytes).
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("(BLOB %1 bytes)").arg(value.toByteArray().size());
        if (value.typeId() == QMetaType::QString) {
            // CHAR columns arrive padded with blanks: shown without them, so that columns
            // are sized to what can be read.
            const QString text = value.toString();
            qsizetype end = text.size();
            while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                --end;
            // Example: "ABC  " gives "ABC", and an all-blank value gives an empty string. A value
            // without trailing blanks is returned as it came.
            return end == text.size() ? value : QVariant(text.left(end));
        }
        return value;
    }
    // Only TextAlignmentRole gets here: integers and doubles are right-aligned, and other types
    // use the view's default.
    const int type = value.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant LazyQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_columns.value(section);
    // Row headers count from 1, so section 0 shows 1.
    return section + 1;
}

bool LazyQueryModel::canFetchMore(const QModelIndex& parent) const
{
    // True exactly while a cursor is open; fetchBatch() closes it at the end of the result.
    return !parent.isValid() && m_statement != nullptr;
}

void LazyQueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_statement)
        return;
    const Batch batch = fetchBatch(batchMilliseconds);
    if (batch.rows > 0) {
        beginInsertRows(QModelIndex(), m_shown, m_shown + batch.rows - 1);
        m_shown += batch.rows;
        endInsertRows();
    }
    reportEnd(batch);
}

LazyQueryModel::Batch LazyQueryModel::fetchBatch(int milliseconds)
{
    Batch batch;
    if (!m_statement)
        return batch;
    QElapsedTimer timer;
    timer.start();
    // Only FbError is caught. Any other exception leaves the cursor open and reaches the caller,
    // with the rows appended so far not yet counted in m_shown.
    try {
        for (;;) {
            if (!m_statement->fetch()) {
                batch.last = true;
                break;
            }
            m_rows.append(*m_statement);
            ++batch.rows;
            // The clock is checked only at multiples of batchSize, so a batch ends on 256, 512, …
            // rows unless the result ends first. Example with 40 ms: checks at 18 ms (256 rows)
            // and 37 ms (512 rows) go on, and the batch ends at 768 rows if 40 ms have passed by
            // then.
            if (batch.rows % batchSize == 0 && timer.elapsed() >= milliseconds)
                break;
        }
    } catch (const FbError& error) {
        // The cursor is gone (its transaction ended or the connection was closed): keep
        // what was fetched.
        batch.last = true;
        batch.failure = error.text();
    }
    // Views that react to the new rows already see whether more can be fetched.
    if (batch.last) {
        m_statement.reset();
        m_rows.squeeze();
    }
    return batch;
}

void LazyQueryModel::reportEnd(const Batch& batch)
{
    // A failed fetch always sets last as well, so fetchFailed is emitted and then fetchedAll.
    if (!batch.failure.isNull())
        emit fetchFailed(batch.failure);
    if (batch.last)
        emit fetchedAll();
}
