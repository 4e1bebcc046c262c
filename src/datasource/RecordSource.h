#pragma once

#include <QVariant>

class DataController;

// The contract between a grid view and an in-memory record source. The view asks for the
// number of records, a record's handle by its index, the item handle bound to a column and
// a cell's value; it hands edits, inserts, appends and deletes to the source. The source
// tells the view to read everything again through DataChanged().
//
// Cell values are variants: empty, integer, floating point or text. Errors are raised as
// RecordSourceError (or the database's FbError) to whoever called.
class RecordSource
{
public:
    virtual ~RecordSource();

    virtual int GetRecordCount() const = 0;
    virtual int GetRecordHandle(int recordIndex) const = 0;
    // The item handle the view's column `columnIndex` carries (0 for an unknown column).
    virtual int GetItemHandle(int columnIndex) const;
    virtual QVariant GetValue(int recordHandle, int itemHandle) const = 0;
    virtual void SetValue(int recordHandle, int itemHandle, const QVariant& value) = 0;
    virtual int InsertRecord(int beforeRecordHandle) = 0;
    virtual int AppendRecord() = 0;
    virtual void DeleteRecord(int recordHandle) = 0;
    virtual bool GetDetailHasChildren(int recordIndex, int relationIndex) const;

    // The view this source feeds (set when the view binds it).
    DataController* detailController() const { return m_controller; }

protected:
    // The records changed: the view reads them again.
    void DataChanged();

private:
    friend class DataController;
    DataController* m_controller = nullptr;
};
