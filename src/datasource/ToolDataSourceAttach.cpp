// TPolymorphDataSource: attaching to a view, building the parameter columns and loading
// the records; rebuilding.
#include "datasource/TPolymorphDataSource.h"

#include "base/Translation.h"
#include "datasource/DataController.h"
#include "datasource/RecordSourceModel.h"
#include "datasource/ToolTypeRows.h"
#include "firebird/FbError.h"
#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kParameterMarker = QStringLiteral("FID");

// FbError carries its own message text; any other exception falls back to what().
QString errorText(const std::exception& error)
{
    if (const auto* fb = dynamic_cast<const FbError*>(&error))
        return fb->text();
    return QString::fromUtf8(error.what());
}

// SUBSET is stored as text; a null or blank one counts as 0. One that is not a whole
// number gives -1, which no subset filter contains.
int subsetOf(const QVariant& value, bool* ok)
{
    *ok = true;
    // Example: " 3 " gives 3, a blank text gives 0, and "x" gives -1 with *ok false.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    const int subset = text.toInt(ok);
    return *ok ? subset : -1;
}

// The parameter's name as its column shows it.
QString captionOf(const QString& name, const QString& description)
{
    return description.isEmpty() ? name : description;
}

} // namespace

void TPolymorphDataSource::bindFixedColumns(DataController& detail)
{
    // Every column present now counts as fixed; parameter columns are added after them, which lets
    // RebuildToolDataSource remove them by position.
    m_fixedItemCount = detail.columnCount();
    m_detailController = &detail;
    const QStringList fields = m_toolData.columnNames();
    for (int i = 0; i < m_fixedItemCount; ++i) {
        // A fixed column binds to a TOOL field through its alternate caption, and column i gets
        // handle -(i + 1), e.g. column 0 gets -1.
        const int field = m_toolData.columnIndex(detail.column(i).alternateCaption);
        if (field < 0 || detail.column(i).alternateCaption.isEmpty())
            continue; // names no field: left unbound
        detail.bindItemHandle(i, -(i + 1));
        // The field name is kept in the data set's own spelling, whatever case the caption uses.
        m_itemNames[-(i + 1)] = fields.at(field);
    }
}

void TPolymorphDataSource::BuildParameterColumns(QStringList& errors)
{
    DataController* detail = m_detailController;
    if (!detail)
        return;
    const auto addColumn = [&](const QVariant& fidValue, const QVariant& paramType, const QVariant& name,
                               const QVariant& description, const QVariant& strlen, const QVariant& subsetValue) {
        // A definition without an FID has no handle, so it gets no column.
        if (fidValue.isNull())
            return;
        const QString caption = captionOf(name.toString(), description.toString());
        bool wholeNumber = true;
        const int subset = subsetOf(subsetValue, &wholeNumber);
        if (!wholeNumber) // the column is built all the same
            errors << _("Tool type %1, parameter \"%2\": the subset \"%3\" is not a whole number.")
                          .arg(m_toolTypeId)
                          .arg(caption, subsetValue.toString());
        // With a filter set, a parameter outside it is left out, and so is an unreadable subset
        // (-1); with no bit set every parameter gets a column.
        if (m_subsetFilter.any() && (subset < 0 || subset > 255 || !m_subsetFilter.test(size_t(subset))))
            return;
        GridColumn column;
        // The column's tag keeps the subset.
        column.tag = subset;
        column.caption = caption;
        const int fid = fidValue.toInt();
        column.valueType = paramType.toString();
        const int length = strlen.toInt();
        // Example: a String of length 20 is 160 wide and takes 20 characters; length 0 gives width
        // 0 and a limit of 128; any greater length is limited to 128.
        if (column.valueType == QLatin1String("String")) {
            column.width = length * 8;
            column.maxLength = length > 0 ? qMin(length, 128) : 128;
        } else {
            column.width = 64;
        }
        const int index = detail->addColumn(column);
        // The FID becomes the item handle, and the marker name tells parameter handles apart from
        // TOOL field handles.
        detail->bindItemHandle(index, fid);
        m_itemNames[fid] = kParameterMarker;
    };
    // The prefetched rows replace the query entirely; a type absent from them gets no columns and
    // no error.
    if (m_prefetched) {
        const auto found = m_prefetched->definitions.constFind(m_toolTypeId);
        if (found != m_prefetched->definitions.constEnd())
            for (const ToolTypeRows::Definition& d : *found)
                addColumn(d.fid, d.paramType, d.name, d.description, d.strlen, d.subset);
        return;
    }
    // Only this type's definitions are read, afresh, in their order; the parameter grid's
    // data set (which holds those of every type) stays as it is.
    try {
        // Prepared once per connection: every expanded type reads it again.
        FbTransaction& transaction = m_paramData.transaction();
        FbStatement& params = transaction.connection().prepared(transaction, ToolTypeRows::definitionsOfTypeSql());
        // The statement is shared, so its parameter is set again before each run.
        params.setInt(0, m_toolTypeId);
        // A failing fetch ends the walk in the handler below, and the columns already added stay.
        params.execute();
        while (params.fetch())
            addColumn(params.value(0), params.value(1), params.value(2), params.value(3), params.value(4),
                      params.value(5));
        params.close();
    } catch (const std::exception& error) {
        errors << errorText(error);
    }
}

void TPolymorphDataSource::LoadToolRecords(QStringList& errors)
{
    RowSet& tools = m_toolData;
    const int toolHandle = handleOfField(QStringLiteral("TOOL"));
    try {
        // Without a type, the tools listed are those whose TYP is null or matches no FID of
        // TT_TOOLTYPE, so every known type id is read first.
        const bool withoutType = m_toolTypeId == WithoutType;
        QSet<int> types;
        if (withoutType) {
            FbStatement known(tools.transaction(), QStringLiteral("select FID from TT_TOOLTYPE"));
            known.execute();
            while (known.fetch())
                types << known.value(0).toInt();
        }
        // The rows are read where they are held (a pending change posted first, as any walk
        // does); the data set's current row stays.
        tools.checkBrowseMode();
        // All rows are fetched, so rowCount covers the whole result before the walk.
        tools.fetchAll();
        const int typeColumn = tools.columnIndex(QStringLiteral("TYP"));
        const int toolColumn = tools.columnIndex(QStringLiteral("TOOL"));
        std::vector<std::pair<int, int>> fields; // handle, column
        // Only negative handles are TOOL fields; their columns are looked up once here rather than
        // once per row.
        for (const auto& [handle, field] : m_itemNames)
            if (handle < 0)
                fields.emplace_back(handle, tools.columnIndex(field));
        for (int row = 0; row < tools.rowCount(); ++row) {
            const QVariant type = tools.valueAt(row, typeColumn);
            const bool listed = withoutType ? type.isNull() || !types.contains(type.toInt())
                                            : !type.isNull() && type.toInt() == m_toolTypeId;
            if (!listed)
                continue;
            // Each listed row gets a fresh rising key, so the records keep the data set's row
            // order.
            Record& record = m_records[m_nextRecordKey++];
            recordsAddedOrRemoved();
            if (toolHandle != 0)
                record[toolHandle] = tools.valueAt(row, toolColumn).toInt();
            for (const auto& [handle, column] : fields)
                record[handle] = tools.valueAt(row, column);
        }
    } catch (const std::exception& error) {
        errors << errorText(error);
    }
}

void TPolymorphDataSource::LoadParameterValues(QStringList& errors)
{
    const int toolHandle = handleOfField(QStringLiteral("TOOL"));
    // The records of each tool number (a record without a number has no values).
    QHash<int, QList<int>> recordsOfTool;
    // One tool number may belong to several records, and each of them gets the value; a record
    // with a null number is skipped.
    for (const auto& [key, record] : m_records) {
        const auto cell = record.find(toolHandle);
        if (toolHandle != 0 && cell != record.end() && !cell->second.isNull())
            recordsOfTool[cell->second.toInt()].append(key);
    }
    if (m_prefetched) {
        const auto found = m_prefetched->values.constFind(m_toolTypeId);
        if (found != m_prefetched->values.constEnd())
            for (const ToolTypeRows::Value& v : *found) {
                const int paramId = v.paramId.toInt();
                // Values for parameters without a column, or for tools that are not listed, are
                // skipped.
                if (paramId <= 0 || itemName(paramId) != kParameterMarker)
                    continue;
                const auto keys = recordsOfTool.constFind(v.toolId.toInt());
                if (keys == recordsOfTool.constEnd())
                    continue;
                for (int key : *keys)
                    m_records[key][paramId] = v.val;
            }
        reportValuesNotFitting(errors);
        return;
    }
    RowSet& values = m_valueData;
    try {
        // Reopened, limited to this type when the data set allows it, so that the rows read are
        // current.
        openValues(true);
        // Read where they are held: the data set's current row stays.
        values.fetchAll();
        const int paramColumn = values.columnIndex(QStringLiteral("PARAMID"));
        const int toolColumn = values.columnIndex(QStringLiteral("TOOL_ID"));
        const int valColumn = values.columnIndex(QStringLiteral("VAL"));
        // The records of a tool in a row of their own, their handles in order.
        std::vector<std::pair<int, std::vector<Record*>>> recordsByTool;
        for (auto tool = recordsOfTool.cbegin(); tool != recordsOfTool.cend(); ++tool) {
            std::vector<Record*> records;
            for (int key : tool.value())
                records.push_back(&m_records[key]);
            recordsByTool.emplace_back(tool.key(), std::move(records));
        }
        // Sorted by tool number for the binary search made for each value row below.
        std::sort(recordsByTool.begin(), recordsByTool.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        int lastParam = 0;
        bool lastIsColumn = false;
        for (int row = 0; row < values.rowCount(); ++row) {
            const int paramId = values.valueAt(row, paramColumn).toInt();
            // The column test runs again only when the parameter differs from the previous row's,
            // so a run of one parameter costs one map lookup.
            if (paramId != lastParam) {
                lastParam = paramId;
                const auto name = m_itemNames.find(paramId);
                lastIsColumn = paramId > 0 && name != m_itemNames.end() && name->second == kParameterMarker;
            }
            if (!lastIsColumn)
                continue; // no column for this parameter
            const int tool = values.valueAt(row, toolColumn).toInt();
            const auto records = std::lower_bound(recordsByTool.cbegin(), recordsByTool.cend(), tool,
                                                  [](const auto& entry, int number) { return entry.first < number; });
            if (records == recordsByTool.cend() || records->first != tool)
                continue; // a tool of another type, or none
            const QVariant val = values.valueAt(row, valColumn);
            for (Record* record : records->second)
                (*record)[paramId] = val;
        }
    } catch (const std::exception& error) {
        errors << errorText(error);
    }
    // Also reached after a read error, and then it checks whatever values were loaded.
    reportValuesNotFitting(errors);
}

void TPolymorphDataSource::reportValuesNotFitting(QStringList& errors) const
{
    if (!m_detailController)
        return;
    // The tool's SHORT field names the tool in the message when the view has that column.
    const int nameHandle = handleOfField(QStringLiteral("SHORT"));
    // Only numeric parameter columns can hold a value that does not fit.
    std::map<int, int> numericColumns; // item handle, column
    for (int column = 0; column < m_detailController->columnCount(); ++column) {
        const GridColumn& c = m_detailController->column(column);
        // Only bound parameter columns (handle > 0) of a numeric type can hold a value that does
        // not fit.
        if (c.bound && c.itemHandle > 0 && RecordSourceModel::isNumericType(c.valueType))
            numericColumns.emplace(c.itemHandle, column);
    }
    QStringList lines;
    for (const auto& [key, record] : m_records) {
        if (numericColumns.empty())
            break;
        for (const auto& [handle, value] : record) {
            const auto numeric = handle > 0 ? numericColumns.find(handle) : numericColumns.end();
            if (numeric == numericColumns.end())
                continue;
            const int column = numeric->second;
            if (valueFitsType(value, m_detailController->column(column).valueType))
                continue;
            lines << _("Tool %1 \"%2\", parameter \"%3\": \"%4\" is not a valid %5 value")
                         .arg(toolOf(key))
                         .arg(nameHandle ? GetValue(key, nameHandle).toString() : QString(),
                              m_detailController->column(column).caption, value.toString(),
                              m_detailController->column(column).valueType);
        }
    }
    if (!lines.isEmpty())
        errors << _("These stored values do not fit their parameter's type and are shown marked:") + QLatin1Char('\n')
                      + lines.join(QLatin1Char('\n'));
}

bool TPolymorphDataSource::valueFitsType(const QVariant& value, const QString& valueType)
{
    QString refusal;
    // A value fits exactly when typedValue sets no refusal; the caption is empty because the
    // message is discarded.
    RecordSourceModel::typedValue(value, valueType, QString(), &refusal);
    return refusal.isEmpty();
}

TPolymorphDataSource* AttachToolDataSource(DataController* detail, int toolTypeId, RowSet& toolData,
                                           RowSet& paramData, RowSet& valueData, const SubsetFilter& filter,
                                           QStringList& errors, const ToolTypeRows* prefetched)
{
    if (!detail) {
        errors << _("illegal DataController type!");
        return nullptr;
    }
    // The source is created first; until setSource takes it, `owned` destroys it on an early
    // return.
    auto owned = std::make_unique<TPolymorphDataSource>(toolData, paramData, valueData, toolTypeId);
    TPolymorphDataSource* source = owned.get();
    // Every return path below ends the update begun here.
    detail->beginUpdate();
    try {
        if (!toolData.isOpen())
            toolData.open();
        // From here the controller owns the source, and `source` stays valid while the controller
        // holds it.
        detail->setSource(std::move(owned));
        source->bindFixedColumns(*detail);
        source->setSubsetFilter(filter);
        source->setPrefetched(prefetched);
    } catch (const std::exception& error) {
        // A failure after setSource unbinds the half-built source, so the view is not left holding
        // it.
        if (detail->source() == source)
            detail->takeSource(); // unbound and destroyed
        errors << errorText(error);
        detail->endUpdate();
        return nullptr;
    }
    // Each step catches its own errors, so a failure leaves the source bound with what was read.
    source->BuildParameterColumns(errors);
    source->LoadToolRecords(errors);
    source->LoadParameterValues(errors);
    source->setPrefetched(nullptr); // later reads go to the database
    detail->notifyDataChanged();
    detail->endUpdate();
    return source;
}

TPolymorphDataSource* RebuildToolDataSource(DataController* detail, QStringList& errors)
{
    // Any other kind of source, or no view, leaves everything as it is.
    auto* old = detail ? dynamic_cast<TPolymorphDataSource*>(detail->source()) : nullptr;
    if (!old)
        return nullptr;
    // Everything needed is copied out before takeSource destroys `old`; the data sets belong to
    // others and outlive it.
    RowSet& toolData = old->toolData();
    RowSet& paramData = old->paramData();
    RowSet& valueData = old->valueData();
    const int toolTypeId = old->toolTypeId();
    const int fixed = old->fixedItemCount();
    const SubsetFilter filter = old->subsetFilter();
    const TPolymorphDataSource::RenumberHook hook = old->renumberHook();
    detail->beginUpdate();
    detail->takeSource(); // destroyed here
    // Drops the parameter columns, which bindFixedColumns placed after the first `fixed` columns.
    detail->removeColumnsFrom(fixed);
    // No prefetched rows are passed, so definitions and values are read from the database.
    TPolymorphDataSource* source = AttachToolDataSource(detail, toolTypeId, toolData, paramData, valueData, filter, errors);
    // The hook is carried over, because a newly attached source starts with none.
    if (source)
        source->setRenumberHook(hook);
    detail->endUpdate();
    return source;
}
