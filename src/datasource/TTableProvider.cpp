/*
 * Holds rows of cell values in memory, each a map from item handle to value, under record keys
 * drawn from a counter that all instances share. Each change only touches the maps and then calls
 * DataChanged.
 */
#include "datasource/TTableProvider.h"

#include "datasource/DataController.h"
#include "datasource/RecordSourceError.h"

int TTableProvider::s_nextTableRecordKey = 0;

TTableProvider::TTableProvider(DataController* detailController, bool alwaysHasChildren)
    : m_alwaysHasChildren(alwaysHasChildren)
{
    if (!detailController)
        return;
    // The item count is fixed here, so only these columns are bound and pre-filled by
    // AppendRecord.
    m_itemCount = detailController->columnCount();
    for (int i = 0; i < m_itemCount; ++i)
        detailController->bindItemHandle(i, i);
}

TTableProvider::~TTableProvider() = default;

int TTableProvider::GetRecordCount() const
{
    return int(m_records.size());
}

int TTableProvider::GetRecordHandle(int recordIndex) const
{
    if (recordIndex < 0 || recordIndex >= int(m_records.size()))
        throw RecordSourceError(QStringLiteral("RecordIndex out of bounds (TTableProvider)"));
    // Keys rise with each append, so map order is creation order; reaching an index costs one step
    // per record.
    auto it = m_records.begin();
    std::advance(it, recordIndex);
    return it->first;
}

int TTableProvider::GetItemHandle(int columnIndex) const
{
    return columnIndex;
}

QVariant TTableProvider::GetValue(int recordHandle, int itemHandle) const
{
    return m_records[recordHandle][itemHandle];
}

void TTableProvider::SetValue(int recordHandle, int itemHandle, const QVariant& value)
{
    QVariant& cell = m_records[recordHandle][itemHandle];
    // Values that are equal but differ in being null still count as a change.
    if (cell == value && cell.isNull() == value.isNull())
        return;
    cell = value;
    DataChanged();
}

int TTableProvider::InsertRecord(int beforeRecordHandle)
{
    // The position is not kept: an insert appends at the end.
    Q_UNUSED(beforeRecordHandle);
    return AppendRecord();
}

int TTableProvider::AppendRecord()
{
    const int key = s_nextTableRecordKey++;
    Row& row = m_records[key];
    for (int i = 0; i < m_itemCount; ++i)
        row[i] = QVariant();
    DataChanged();
    return key;
}

void TTableProvider::DeleteRecord(int recordHandle)
{
    m_records.erase(recordHandle);
    DataChanged();
}

bool TTableProvider::GetDetailHasChildren(int recordIndex, int relationIndex) const
{
    Q_UNUSED(recordIndex);
    Q_UNUSED(relationIndex);
    return m_alwaysHasChildren || !m_records.empty();
}
