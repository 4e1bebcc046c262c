/*
 * Holds the columns and the owned record source of one grid and batches its notifications. Every
 * column change goes through columnsTouched, which emits columnsChanged at once, or inside a
 * beginUpdate/endUpdate bracket marks it pending for the outermost endUpdate. The source's back
 * pointer is set when the source is bound and cleared when it is unbound or the controller is
 * destroyed, so a later DataChanged does not reach this controller.
 */
#include "datasource/DataController.h"

#include "datasource/RecordSource.h"

DataController::DataController(QObject* parent) : QObject(parent) {}

DataController::~DataController()
{
    if (m_source)
        m_source->m_controller = nullptr;
}

int DataController::addColumn(const GridColumn& column)
{
    m_columns.append(column);
    columnsTouched();
    return int(m_columns.size()) - 1;
}

void DataController::setColumn(int index, const GridColumn& column)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index] = column;
    columnsTouched();
}

void DataController::removeColumnsFrom(int first)
{
    if (first < 0 || first >= m_columns.size())
        return;
    m_columns.erase(m_columns.begin() + first, m_columns.end());
    columnsTouched();
}

void DataController::bindItemHandle(int columnIndex, int itemHandle)
{
    if (columnIndex < 0 || columnIndex >= m_columns.size())
        return;
    m_columns[columnIndex].itemHandle = itemHandle;
    m_columns[columnIndex].bound = true;
    columnsTouched();
}

int DataController::columnOfItemHandle(int itemHandle) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).bound && m_columns.at(i).itemHandle == itemHandle)
            return i;
    return -1;
}

void DataController::setSource(std::unique_ptr<RecordSource> source)
{
    beginUpdate();
    // The taken source is dropped here, and its column bindings are cleared before the new source
    // is bound. Inside the bracket, the signals from both steps collapse into one columnsChanged.
    takeSource(); // the previous one is destroyed here
    m_source = std::move(source);
    if (m_source)
        m_source->m_controller = this;
    columnsTouched();
    endUpdate();
}

std::unique_ptr<RecordSource> DataController::takeSource()
{
    std::unique_ptr<RecordSource> taken = std::move(m_source);
    if (taken) {
        taken->m_controller = nullptr;
        for (GridColumn& column : m_columns) {
            column.bound = false;
            column.itemHandle = 0;
        }
        columnsTouched();
    }
    return taken;
}

void DataController::beginUpdate()
{
    ++m_updating;
}

void DataController::endUpdate()
{
    // An unmatched endUpdate is ignored instead of driving the count negative. Only the outermost
    // call emits: after two begins, the first end leaves the count at 1 and returns.
    if (m_updating == 0 || --m_updating > 0)
        return;
    if (m_columnsPending) {
        m_columnsPending = false;
        emit columnsChanged();
    }
}

void DataController::columnsTouched()
{
    if (m_updating > 0)
        m_columnsPending = true;
    else
        emit columnsChanged();
}

void DataController::notifyDataChanged()
{
    if (m_updating > 0)
        m_columnsPending = true; // read with the columns at the end
    else
        emit recordsChanged();
}
