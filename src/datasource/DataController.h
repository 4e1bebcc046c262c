#pragma once

#include "datasource/GridColumn.h"

#include <QList>
#include <QObject>
#include <memory>

class RecordSource;

// The data side of one grid view: its columns and the record source bound to them. The
// source binds item handles to the columns and may add columns of its own; the controller
// owns the source it is given and destroys it when another is bound or it is unbound.
// Views follow columnsChanged() (columns or source replaced) and recordsChanged() (the
// source's DataChanged).
class DataController : public QObject
{
    Q_OBJECT
public:
    explicit DataController(QObject* parent = nullptr);
    ~DataController() override;

    int columnCount() const { return int(m_columns.size()); }
    const GridColumn& column(int index) const { return m_columns.at(index); }
    const QList<GridColumn>& columns() const { return m_columns; }
    int addColumn(const GridColumn& column); // answers its index
    void setColumn(int index, const GridColumn& column);
    // Removes the columns from `first` on.
    void removeColumnsFrom(int first);
    void bindItemHandle(int columnIndex, int itemHandle);
    // The column bound to `itemHandle`, or -1.
    int columnOfItemHandle(int itemHandle) const;

    RecordSource* source() const { return m_source.get(); }
    void setSource(std::unique_ptr<RecordSource> source);
    std::unique_ptr<RecordSource> takeSource();

    // Column changes between these two are announced once, at the end.
    void beginUpdate();
    void endUpdate();

    // Called by the bound source's DataChanged.
    void notifyDataChanged();

signals:
    void columnsChanged();
    void recordsChanged();

private:
    void columnsTouched();

    QList<GridColumn> m_columns;
    std::unique_ptr<RecordSource> m_source;
    int m_updating = 0;
    bool m_columnsPending = false;
};
