/*
 * Keeps every tool of one type in memory as a record of cells keyed by item handle, and updates
 * those cells one at a time as each edit is written through to the three data sets. Negative
 * handles stand for TOOL fields and positive ones for parameter FIDs, which itemName tells apart.
 * SetValue routes each edit by that sign to writeToolField, renumberTool or writeParameterValue,
 * and each of those commits through changeRow. hasTool both checks a tool number and leaves the
 * tool data set's current row on it, which the writes to the current row depend on. Record keys
 * only rise, so the key order of m_records is the order the grid shows.
 */
#include "datasource/TPolymorphDataSource.h"

#include "base/Translation.h"
#include "datasource/DataController.h"
#include "datasource/RecordSourceError.h"
#include "datasource/ToolCellValues.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "station/Savepoint.h"

#include <algorithm>

namespace {

// Field names of TOOL; kParameterMarker is the name itemName gives every parameter handle.
const QString kTool = QStringLiteral("TOOL");
const QString kTyp = QStringLiteral("TYP");
const QString kName = QStringLiteral("NAME");
const QString kParameterMarker = QStringLiteral("FID");
// The parameter by which a value data set is limited to one tool type.
const QString kTypeParameter = QStringLiteral("TOOLTYPE");

// Runs a change of the current row of `rows`; a failure drops the pending change before
// it reaches the caller, so the data set is never left half edited.
template <typename Change>
void changeRow(RowSet& rows, Change change)
{
    // The change and the post form one step, so an exception from either lands in the handler.
    try {
        change();
        rows.post();
    } catch (...) {
        // An error while cancelling is swallowed so that the first exception, not this one, is
        // rethrown.
        try {
            rows.cancel();
        } catch (const FbError&) {
        }
        throw;
    }
}

} // namespace

TPolymorphDataSource::Record::iterator TPolymorphDataSource::Record::find(int handle)
{
    // Binary search, which works because operator[] keeps the cells sorted by handle; a missing
    // handle answers end() rather than the insertion point.
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), handle,
                                     [](const Cell& cell, int h) { return cell.first < h; });
    return at != m_cells.end() && at->first == handle ? at : m_cells.end();
}

TPolymorphDataSource::Record::const_iterator TPolymorphDataSource::Record::find(int handle) const
{
    const auto at = std::lower_bound(m_cells.cbegin(), m_cells.cend(), handle,
                                     [](const Cell& cell, int h) { return cell.first < h; });
    return at != m_cells.cend() && at->first == handle ? at : m_cells.cend();
}

// Answers the cell of `handle` and creates an empty one at its sorted place when it is missing, so
// the array stays ordered for find.
QVariant& TPolymorphDataSource::Record::operator[](int handle)
{
    // Cells are mostly added in the order of their handles.
    if (m_cells.empty() || m_cells.back().first < handle)
        return m_cells.emplace_back(handle, QVariant()).second;
    // A handle that is out of order is inserted in place: with cells {-2, 5}, handle -1 is
    // inserted at index 1.
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), handle,
                                     [](const Cell& cell, int h) { return cell.first < h; });
    if (at != m_cells.end() && at->first == handle)
        return at->second;
    return m_cells.emplace(at, handle, QVariant())->second;
}

TPolymorphDataSource::TPolymorphDataSource(RowSet& toolData, RowSet& paramData, RowSet& valueData, int toolTypeId)
    : m_toolData(toolData), m_paramData(paramData), m_valueData(valueData), m_toolTypeId(toolTypeId)
{
}

TPolymorphDataSource::~TPolymorphDataSource() = default;

const std::vector<int>& TPolymorphDataSource::handlesInOrder() const
{
    // Rebuilt only after recordsAddedOrRemoved cleared the flag; std::map iterates keys in
    // ascending order, which is creation order since keys only grow.
    if (!m_handlesValid) {
        m_handles.clear();
        m_handles.reserve(m_records.size());
        for (const auto& entry : m_records)
            m_handles.push_back(entry.first);
        m_handlesValid = true;
    }
    return m_handles;
}

int TPolymorphDataSource::GetRecordHandle(int recordIndex) const
{
    if (recordIndex < 0 || recordIndex >= int(m_records.size()))
        throw RecordSourceError(_("RecordIndex out of bounds (TPolymorphDataSource)"));
    // Once the cache is built, each call is a direct index, where walking the map would cost one
    // step per position.
    return handlesInOrder()[size_t(recordIndex)];
}

QVariant TPolymorphDataSource::GetValue(int recordHandle, int itemHandle) const
{
    // An unknown record and a cell never filled both read as an invalid variant.
    const auto record = m_records.find(recordHandle);
    if (record == m_records.end())
        return {};
    const auto cell = record->second.find(itemHandle);
    return cell == record->second.end() ? QVariant() : cell->second;
}

QString TPolymorphDataSource::itemName(int itemHandle) const
{
    const auto it = m_itemNames.find(itemHandle);
    return it == m_itemNames.end() ? QString() : it->second;
}

int TPolymorphDataSource::handleOfField(const QString& field) const
{
    // Only handles up to 0 are searched, so a parameter's FID never matches a field name; case is
    // ignored.
    for (const auto& [handle, name] : m_itemNames)
        if (handle <= 0 && name.compare(field, Qt::CaseInsensitive) == 0)
            return handle;
    return 0;
}

int TPolymorphDataSource::toolOf(int recordHandle) const
{
    const int handle = handleOfField(kTool);
    // Without a TOOL column every record reads as tool 0.
    return handle == 0 ? 0 : GetValue(recordHandle, handle).toInt();
}

bool TPolymorphDataSource::hasTool(int tool) const
{
    // locate also moves the current row onto the tool, and the later writes to the current row
    // depend on that.
    if (!m_toolData.isOpen())
        m_toolData.open();
    return m_toolData.locate(kTool, tool);
}

void TPolymorphDataSource::SetValue(int recordHandle, int itemHandle, const QVariant& value)
{
    // An edit of an unknown record is dropped without notice.
    const auto found = m_records.find(recordHandle);
    if (found == m_records.end())
        return;
    Record& record = found->second;
    const int tool = toolOf(recordHandle);
    const QVariant stored = GetValue(recordHandle, itemHandle);

    // A handle up to 0 is a TOOL field and a positive one is a parameter.
    if (itemHandle <= 0) {
        const QString field = itemName(itemHandle);
        // A tool is never moved to another tool type here: its TYP cell keeps its value.
        if (field.isEmpty() || field.compare(kTyp, Qt::CaseInsensitive) == 0)
            return;
        // The value is typed like the field's stored values, so that "12" and 12 compare alike and
        // no write happens.
        const QVariant typed = ToolCellValues::likeField(value, m_toolData, field);
        if (ToolCellValues::same(stored, typed) || !hasTool(tool))
            return;
        // A change of the TOOL column is a renumbering: the parameter cells shown belong to the
        // old number, so they are read again under the new one.
        if (itemHandle == handleOfField(kTool)) {
            renumberTool(tool, typed);
            record[itemHandle] = typed;
            reloadParameterCells(record, typed.toInt());
            return;
        }
        // hasTool above left the tool data set on this tool's row, and that is the row the write
        // edits.
        writeToolField(tool, field, typed);
        record[itemHandle] = typed;
        return;
    }

    // Parameter values are stored as text, so the stored cell is compared with the text form; an
    // unchanged value writes nothing.
    const QVariant text = ToolCellValues::parameterText(value);
    if (ToolCellValues::same(stored, text))
        return;
    writeParameterValue(tool, itemHandle, text.toString());
    record[itemHandle] = text;
}

void TPolymorphDataSource::writeToolField(int tool, const QString& field, const QVariant& value)
{
    Q_UNUSED(tool); // the caller located its row
    // edit and setValue act on the current row, which the caller's hasTool placed.
    changeRow(m_toolData, [&] {
        m_toolData.edit();
        m_toolData.setValue(field, value);
    });
}

void TPolymorphDataSource::renumberTool(int tool, const QVariant& number)
{
    // All or nothing: the tool's parameter values, and what the hook moves (its programs,
    // the operations' tool rows), go with the TOOL row to the new number.
    Savepoint savepoint(m_toolData.transaction(), "TOOL_NUMBER");
    // Example: renumbering tool 5 to 7 deletes the TT_VALUES rows of 7, moves those of 5 to 7, and
    // then lets the hook move the rest.
    const int to = number.toInt();
    // Values left under the new number belong to no tool (the number is free): the tool's
    // own take their place. A number that a tool has is refused below, undoing this.
    FbStatement(m_valueData.transaction(), QString::asprintf("delete from TT_VALUES where TOOL_ID = %d", to))
        .execute();
    FbStatement(m_valueData.transaction(),
                QString::asprintf("update TT_VALUES set TOOL_ID = %d where TOOL_ID = %d", to, tool))
        .execute();
    if (m_renumberHook)
        m_renumberHook(tool, to);
    // The statements and the hook may have moved the tool data set, so the row is located again
    // before its TOOL field is written; a missing row throws before the savepoint is released.
    if (!hasTool(tool))
        throw FbError(_("The tool %1 is no longer stored.").arg(tool));
    writeToolField(tool, kTool, number);
    // Reached only when every step above succeeded.
    savepoint.release();
    // The values were moved behind the value data set's back.
    openValues(true);
}

void TPolymorphDataSource::openValues(bool afresh)
{
    RowSet& values = m_valueData;
    // A value data set limited to one tool type (parameter TOOLTYPE) holds this type's rows.
    const bool limited = values.paramNames().contains(kTypeParameter);
    // The value data set is reopened with this type's id when it is closed or set to another type.
    // A data set with no type limit is reopened only for `afresh`, or opened when it is closed.
    if (limited && (!values.isOpen() || values.param(kTypeParameter) != QVariant(m_toolTypeId))) {
        values.close();
        values.setParam(kTypeParameter, m_toolTypeId);
        values.open();
    } else if (afresh) {
        values.reopen();
    } else if (!values.isOpen()) {
        values.open();
    }
}

void TPolymorphDataSource::writeParameterValue(int tool, int paramId, const QString& text)
{
    RowSet& values = m_valueData;
    openValues(false);
    // Empty text is written as null.
    const QVariant val = text.isEmpty() ? QVariant() : QVariant(text);
    // The pair (parameter, tool) finds the value row; when there is none, a row is appended with
    // all three fields.
    if (values.locate({QStringLiteral("PARAMID"), QStringLiteral("TOOL_ID")}, {paramId, tool})) {
        changeRow(values, [&] {
            values.edit();
            values.setValue(QStringLiteral("VAL"), val);
        });
    } else {
        changeRow(values, [&] {
            values.append();
            values.setValue(QStringLiteral("PARAMID"), paramId);
            values.setValue(QStringLiteral("VAL"), val);
            values.setValue(QStringLiteral("TOOL_ID"), tool);
        });
    }
}

void TPolymorphDataSource::reloadParameterCells(Record& record, int tool)
{
    // All positive handles, which are the parameter cells, are dropped, so a parameter with no
    // value under the new number reads as empty.
    for (auto it = record.begin(); it != record.end();)
        it = it->first > 0 ? record.erase(it) : std::next(it);
    openValues(false);
    const int paramColumn = m_valueData.columnIndex(QStringLiteral("PARAMID"));
    const int toolColumn = m_valueData.columnIndex(QStringLiteral("TOOL_ID"));
    const int valColumn = m_valueData.columnIndex(QStringLiteral("VAL"));
    // Scans every row of the value data set and takes only parameters that have a column, that is,
    // a handle named "FID".
    for (int row = 0; row < m_valueData.rowCount(); ++row) {
        if (m_valueData.valueAt(row, toolColumn).toInt() != tool)
            continue;
        const int paramId = m_valueData.valueAt(row, paramColumn).toInt();
        if (paramId > 0 && itemName(paramId) == kParameterMarker)
            record[paramId] = m_valueData.valueAt(row, valColumn);
    }
}

int TPolymorphDataSource::InsertRecord(int beforeRecordHandle)
{
    // Checked before toolOf, which answers 0 for an unknown handle. A new row is inserted before a
    // known record whose tool is found; in every other case it is appended.
    const bool known = m_records.count(beforeRecordHandle) > 0;
    const int tool = toolOf(beforeRecordHandle);
    if (!m_toolData.isOpen())
        m_toolData.open();
    if (known && m_toolData.locate(kTool, tool))
        m_toolData.insert();
    else
        m_toolData.append();
    return newRecordFromCurrentTool();
}

int TPolymorphDataSource::AppendRecord()
{
    if (!m_toolData.isOpen())
        m_toolData.open();
    m_toolData.append();
    return newRecordFromCurrentTool();
}

bool TPolymorphDataSource::numberTakenByAnotherRow(const QVariant& number) const
{
    // The current row is skipped because it is the pending new row whose number is being tested.
    const int column = m_toolData.columnIndex(kTool);
    for (int row = 0; row < m_toolData.rowCount(); ++row)
        if (row != m_toolData.currentRow() && ToolCellValues::same(m_toolData.valueAt(row, column), number))
            return true;
    return false;
}

int TPolymorphDataSource::newRecordFromCurrentTool()
{
    // Tools are renumbered to their channels, so the generator may hand out a number that
    // a tool already has: the new row draws again until its number is free.
    for (int draws = 0; numberTakenByAnotherRow(m_toolData.value(kTool)) && draws < 1000; ++draws) {
        m_toolData.cancel();
        m_toolData.append();
    }
    // Keys only rise, so the new record comes last in handle order wherever its TOOL row was
    // placed.
    const int key = m_nextRecordKey++;
    Record record;
    // The cells are filled in the same step as the TOOL row's fields, and the record is stored
    // only after the post succeeded.
    changeRow(m_toolData, [&] {
        // The new row carries its number from the generator already.
        if (const int handle = handleOfField(kTool))
            record[handle] = m_toolData.value(kTool);
        m_toolData.setValue(kTyp, m_toolTypeId);
        if (const int handle = handleOfField(kTyp))
            record[handle] = m_toolTypeId;
        const QString unknown = QStringLiteral("unbekannt");
        m_toolData.setValue(kName, unknown);
        if (const int handle = handleOfField(kName))
            record[handle] = unknown;
    });
    m_records[key] = record;
    // The cached handle order is marked stale before the views are told of the change.
    recordsAddedOrRemoved();
    DataChanged();
    return key;
}

void TPolymorphDataSource::DeleteRecord(int recordHandle)
{
    const auto found = m_records.find(recordHandle);
    if (found == m_records.end())
        return;
    // hasTool also places the current row on the tool, so remove deletes that row.
    if (!hasTool(toolOf(recordHandle)))
        return; // the row went away by other means: the record stays
    m_toolData.remove();
    m_records.erase(found);
    recordsAddedOrRemoved();
    DataChanged();
}
