/*
 * Supplies the default parts of the source contract: item handles are read back from the bound
 * controller's columns, sources report no detail children, and DataChanged is forwarded only while
 * a controller is bound.
 */
#include "datasource/RecordSource.h"

#include "datasource/DataController.h"

RecordSource::~RecordSource() = default;

int RecordSource::GetItemHandle(int columnIndex) const
{
    if (!m_controller || columnIndex < 0 || columnIndex >= m_controller->columnCount())
        return 0;
    return m_controller->column(columnIndex).itemHandle;
}

bool RecordSource::GetDetailHasChildren(int recordIndex, int relationIndex) const
{
    Q_UNUSED(recordIndex);
    Q_UNUSED(relationIndex);
    return false;
}

void RecordSource::DataChanged()
{
    if (m_controller)
        m_controller->notifyDataChanged();
}
