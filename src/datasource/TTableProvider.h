#pragma once

#include "datasource/RecordSource.h"

#include <QVariant>
#include <map>

// A plain table of cell values behind a grid's detail level, with nothing stored behind
// it: whoever owns the level fills it and reads it back. Column i of the view carries item
// handle i. Record keys come from one counter shared by every table provider of the
// process, so no two providers ever hand out the same key; new records come last.
class TTableProvider : public RecordSource
{
public:
    // Binds item handle i to column i of the controller's current columns; the controller
    // is not told of the source (bind it with DataController::setSource).
    TTableProvider(DataController* detailController, bool alwaysHasChildren);
    ~TTableProvider() override;

    int GetRecordCount() const override;
    // Raises "RecordIndex out of bounds (TTableProvider)" for an index outside the records.
    int GetRecordHandle(int recordIndex) const override;
    int GetItemHandle(int columnIndex) const override;
    // A cell not yet there is created empty (with its record when the key is new) and
    // read so.
    QVariant GetValue(int recordHandle, int itemHandle) const override;
    void SetValue(int recordHandle, int itemHandle, const QVariant& value) override;
    int InsertRecord(int beforeRecordHandle) override;
    int AppendRecord() override;
    void DeleteRecord(int recordHandle) override;
    bool GetDetailHasChildren(int recordIndex, int relationIndex) const override;

    int itemCount() const { return m_itemCount; }
    // The key the next new record of any table provider takes.
    static int nextTableRecordKey() { return s_nextTableRecordKey; }

private:
    using Row = std::map<int, QVariant>;
    mutable std::map<int, Row> m_records; // reading a missing cell creates it
    int m_itemCount = 0;
    bool m_alwaysHasChildren = false;

    static int s_nextTableRecordKey;
};
