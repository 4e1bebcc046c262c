/*
 * Presents a RowSet as a Qt table model. The row set's reset, insert, remove and row-changed
 * signals are forwarded to the model's begin/end calls and to dataChanged, so a grid follows every
 * change made through the row set, whoever makes it. Cells are read by the row-set column name
 * configured for each model column. An edit first takes the cell's old type, then either runs at
 * once through the row set or is handed to the edit runner as a closure that can run again. Lazy
 * loading reads further rows 256 at a time, except while a reset is being reported.
 */
#include "firebird/RowSetModel.h"

#include "firebird/FbError.h"
#include "firebird/RowSet.h"

// The row set is held through a QPointer, so once it is destroyed the model reports no rows and
// refuses edits.
RowSetModel::RowSetModel(RowSet* rowSet, const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_rowSet(rowSet), m_columns(columns)
{
    connect(rowSet, &RowSet::rowsAboutToBeReset, this, &RowSetModel::beginResetModel);
    connect(rowSet, &RowSet::rowsReset, this, [this]() {
        // Whoever reacts to the reset reads what is there; reading further rows while the
        // reset is being announced would insert rows inside the reset.
        m_resetting = true;
        endResetModel();
        m_resetting = false;
    });
    connect(rowSet, &RowSet::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(rowSet, &RowSet::rowsInserted, this, &RowSetModel::endInsertRows);
    connect(rowSet, &RowSet::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(rowSet, &RowSet::rowsRemoved, this, &RowSetModel::endRemoveRows);
    connect(rowSet, &RowSet::rowChanged, this, &RowSetModel::rowChanged);
}

int RowSetModel::columnOf(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_rowSet)
        return 0;
    return m_rowSet->rowCount();
}

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_rowSet || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A column that the row set lacks still passes this check; valueAt() then gets -1 as the
    // index.
    if (index.row() >= m_rowSet->rowCount() || index.column() >= m_columns.size())
        return {};
    return m_rowSet->valueAt(index.row(), m_columns.at(index.column()).name);
}

bool RowSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.model() != this || !m_rowSet)
        return false;
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    RowSet& rows = *m_rowSet;
    const QString column = m_columns.at(index.column()).name;
    QVariant stored = value;
    const QVariant old = rows.valueAt(index.row(), column);
    // A typed cell keeps its type: "12" typed into a number column is stored as 12.
    if (old.isValid() && !old.isNull() && stored.isValid() && stored.typeId() != old.typeId()
        && stored.canConvert(old.metaType())) {
        // The conversion works on a copy, so a failed convert leaves the value as it was typed.
        QVariant converted = stored;
        if (converted.convert(old.metaType()))
            stored = converted;
    }
    try {
        if (!m_runner) {
            // Making the row current posts any change pending on another row first. If the move
            // fails, the edit is abandoned without an error.
            if (!rows.setCurrentRow(index.row()))
                return false;
            rows.edit();
            rows.setValue(column, stored);
            rows.post();
            return true;
        }
        // The row is found by its key, so that the edit can be made again on the rows as
        // they are then.
        const QStringList keys = rows.table().keyColumns;
        QVariantList key;
        for (const QString& k : keys)
            key << rows.valueAt(index.row(), k);
        QPointer<RowSet> target(&rows);
        const EditWork work = [target, keys, key, column, stored] {
            // If the row set is gone, closed, or the key row is no longer found, the work answers
            // false rather than touching another row.
            if (!target || !target->isOpen() || !target->locate(keys, key))
                return false;
            try {
                target->edit();
                target->setValue(column, stored);
                target->post();
            } catch (const FbError&) {
                // The failed change is cancelled so the set returns to Browse, and the error is
                // rethrown so that the runner sees it.
                try {
                    target->cancel();
                } catch (const FbError&) {
                }
                throw;
            }
            return true;
        };
        return m_runner(index, work);
    } catch (const FbError& error) {
        // A further error from cancel() is swallowed, so editRefused() still carries the error
        // that stopped the edit.
        try {
            rows.cancel();
        } catch (const FbError&) {
        }
        emit editRefused(error.text());
        return false;
    }
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.column() >= m_columns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Cells become editable only when the row set has a table declaration and the model column is
    // marked editable.
    if (m_rowSet && !m_rowSet->isReadOnly() && m_columns.at(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RowSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_resetting && m_rowSet && m_rowSet->canFetchMore();
}

void RowSetModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && !m_resetting && m_rowSet)
        m_rowSet->fetchMore(256);
}

void RowSetModel::rowChanged(int row)
{
    if (row < 0 || row >= rowCount() || m_columns.isEmpty())
        return;
    // The whole row is reported, because a rule run by post may have changed any column of it.
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}
