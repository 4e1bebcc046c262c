#pragma once

#include "datasource/RecordSource.h"

#include <QString>
#include <QStringList>
#include <bitset>
#include <functional>
#include <limits>
#include <map>
#include <vector>

class DataController;
class RowSet;
struct ToolTypeRows;

// Parameter subsets a tool list shows (0..255); none set means all of them.
using SubsetFilter = std::bitset<256>;

// The tools of one tool type as grid records: one record per TOOL row of the type, with
// the TOOL fields that the view's fixed columns name by their alternate captions (item
// handles -1, -2, ... by column position) and one column per parameter the type defines
// in TT_PARAMS (item handle = the parameter's FID), whose cells are the TT_VALUES of the
// tool. Every edit is written at once: TOOL fields to the TOOL row (found by the record's
// tool number), parameter values to the TT_VALUES row of (parameter, tool), appended when
// missing. The type of a tool (TYP) is never changed here.
//
// The three data sets belong to others (tools, parameter definitions, parameter values);
// the source reads and writes through them.
class TPolymorphDataSource : public RecordSource
{
public:
    // The tool type id of a source that lists the tools without a tool type: TYP null, or
    // naming no row of TT_TOOLTYPE. They have no parameter columns.
    static constexpr int WithoutType = std::numeric_limits<int>::min();

    TPolymorphDataSource(RowSet& toolData, RowSet& paramData, RowSet& valueData, int toolTypeId);
    ~TPolymorphDataSource() override;

    int GetRecordCount() const override { return int(m_records.size()); }
    int GetRecordHandle(int recordIndex) const override;
    QVariant GetValue(int recordHandle, int itemHandle) const override;
    void SetValue(int recordHandle, int itemHandle, const QVariant& value) override;
    int InsertRecord(int beforeRecordHandle) override;
    int AppendRecord() override;
    void DeleteRecord(int recordHandle) override;

    RowSet& toolData() const { return m_toolData; }
    RowSet& paramData() const { return m_paramData; }
    RowSet& valueData() const { return m_valueData; }
    int toolTypeId() const { return m_toolTypeId; }
    int fixedItemCount() const { return m_fixedItemCount; }
    const SubsetFilter& subsetFilter() const { return m_subsetFilter; }
    // The TOOL field (its own spelling) or "FID" for a parameter handle; empty when unbound.
    QString itemName(int itemHandle) const;
    // The handle of the column bound to `field` of TOOL, or 0 when the view has none.
    int handleOfField(const QString& field) const;
    // The tool number of a record (its cell under the TOOL column), 0 when it has none.
    int toolOf(int recordHandle) const;

    // Runs when a tool takes a new number, inside the change of its TOOL row, to move what
    // else is stored under the number (programs, operations' tool rows). An exception
    // undoes the whole change.
    using RenumberHook = std::function<void(int from, int to)>;
    void setRenumberHook(RenumberHook hook) { m_renumberHook = std::move(hook); }
    const RenumberHook& renumberHook() const { return m_renumberHook; }
    // Opens the value data set on this type's rows when it is limited to one type (its
    // parameter TOOLTYPE) and holds another type's, or is closed; `afresh` reads it again
    // in any case.
    void openValues(bool afresh);

    // The steps of attaching (AttachToolDataSource). Each catches its own errors: the
    // message is added to `errors`, the step stops at the failing row.
    void bindFixedColumns(DataController& detail);
    void setSubsetFilter(const SubsetFilter& filter) { m_subsetFilter = filter; }
    // Definitions and values read before for many types: the two steps below take this
    // type's from there instead of reading them (null: they read them).
    void setPrefetched(const ToolTypeRows* rows) { m_prefetched = rows; }
    void BuildParameterColumns(QStringList& errors);
    void LoadToolRecords(QStringList& errors);
    void LoadParameterValues(QStringList& errors);
    // Whether a stored value reads as a value of the column's type (numbers: whole numbers
    // in range for "Integer" and "Smallint", numbers for "Float" and "Currency"; empty
    // always fits; other types take any text).
    static bool valueFitsType(const QVariant& value, const QString& valueType);

private:
    // The cells of a record by item handle, held in one array in the order of the handles
    // (a grid reads every cell on every paint).
    class Record
    {
    public:
        using Cell = std::pair<int, QVariant>;
        using iterator = std::vector<Cell>::iterator;
        using const_iterator = std::vector<Cell>::const_iterator;
        iterator begin() { return m_cells.begin(); }
        iterator end() { return m_cells.end(); }
        const_iterator begin() const { return m_cells.begin(); }
        const_iterator end() const { return m_cells.end(); }
        iterator find(int handle);
        const_iterator find(int handle) const;
        QVariant& operator[](int handle);
        iterator erase(iterator at) { return m_cells.erase(at); }

    private:
        std::vector<Cell> m_cells;
    };
    int newRecordFromCurrentTool(); // posts the pending TOOL row of an insert or append
    bool numberTakenByAnotherRow(const QVariant& number) const;
    void writeToolField(int tool, const QString& field, const QVariant& value);
    void renumberTool(int tool, const QVariant& number);
    void writeParameterValue(int tool, int paramId, const QString& text);
    void reloadParameterCells(Record& record, int tool);
    bool hasTool(int tool) const;
    // One error that lists every loaded value which does not fit its column's type.
    void reportValuesNotFitting(QStringList& errors) const;

    // The record handles in the order of the records, made again after a record is added
    // or removed (the views ask for a handle by position for every cell).
    const std::vector<int>& handlesInOrder() const;
    void recordsAddedOrRemoved() { m_handlesValid = false; }

    DataController* m_detailController = nullptr;
    std::map<int, Record> m_records;
    mutable std::vector<int> m_handles;
    mutable bool m_handlesValid = false;
    std::map<int, QString> m_itemNames;
    int m_nextRecordKey = 1;
    RowSet& m_toolData;
    RowSet& m_paramData;
    RowSet& m_valueData;
    int m_toolTypeId;
    int m_fixedItemCount = 0;
    SubsetFilter m_subsetFilter;
    RenumberHook m_renumberHook;
    const ToolTypeRows* m_prefetched = nullptr;
};

// Binds a new source for the tools of `toolTypeId` to `detail`, creates its parameter
// columns and loads its records. Errors are added to `errors` for the caller to show:
// without a view ("illegal DataController type!") or when the tool data set cannot be
// read, no source is bound and nullptr is answered; errors while building the columns or
// loading leave the source bound with what it could read. `prefetched`, when given, holds
// the type's definitions and values (ToolTypeRows::read): nothing more is read for them.
TPolymorphDataSource* AttachToolDataSource(DataController* detail, int toolTypeId, RowSet& toolData,
                                           RowSet& paramData, RowSet& valueData, const SubsetFilter& filter,
                                           QStringList& errors, const ToolTypeRows* prefetched = nullptr);
// Throws the view's tool source and its parameter columns away and attaches a new one for
// the same tool type, data sets and filter. Nothing happens when the view has another kind
// of source or none.
TPolymorphDataSource* RebuildToolDataSource(DataController* detail, QStringList& errors);
