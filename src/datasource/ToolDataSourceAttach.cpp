// TPolymorphDataSource: attaching to a view, building the parameter columns and loading
// the records; rebuilding.
#include "datasource/TPolymorphDataSource.h"

#include "base/Translation.h"
#include "datasource/DataController.h"
#include "datasource/TBookmarkExp.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"

#include <QHash>

namespace {

const QString kParameterMarker = QStringLiteral("FID");

QString errorText(const std::exception& error)
{
    if (const auto* fb = dynamic_cast<const FbError*>(&error))
        return fb->text();
    return QString::fromUtf8(error.what());
}

// SUBSET is stored as text; a null or blank one counts as 0.
int subsetOf(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int subset = text.toInt(&ok);
    if (!ok)
        throw FbError(_("\"%1\" is not a valid integer value").arg(text));
    return subset;
}

} // namespace

void TPolymorphDataSource::bindFixedColumns(DataController& detail)
{
    m_fixedItemCount = detail.columnCount();
    m_detailController = &detail;
    const QStringList fields = m_toolData.columnNames();
    for (int i = 0; i < m_fixedItemCount; ++i) {
        const int field = m_toolData.columnIndex(detail.column(i).alternateCaption);
        if (field < 0 || detail.column(i).alternateCaption.isEmpty())
            continue; // names no field: left unbound
        detail.bindItemHandle(i, -(i + 1));
        m_itemNames[-(i + 1)] = fields.at(field);
    }
}

void TPolymorphDataSource::BuildParameterColumns(QStringList& errors)
{
    DataController* detail = m_detailController;
    if (!detail)
        return;
    RowSet& params = m_paramData;
    // Read afresh; the row the parameter grid had focused stays focused.
    const QVariant focused = params.value(QStringLiteral("FID"));
    try {
        params.close();
        params.open();
        TBookmarkExp walk(params, false);
        for (bool more = params.currentRow() >= 0; more; more = params.next()) {
            const QVariant type = params.value(QStringLiteral("TOOLTYPE_ID"));
            if (type.isNull() || type.toInt() != m_toolTypeId)
                continue;
            const int subset = subsetOf(params.value(QStringLiteral("SUBSET")));
            if (m_subsetFilter.any() && (subset < 0 || subset > 255 || !m_subsetFilter.test(size_t(subset))))
                continue;
            GridColumn column;
            column.tag = subset;
            const QString description = params.text(QStringLiteral("DESCRIPTION"));
            column.caption = description.isEmpty() ? params.text(QStringLiteral("NAME")) : description;
            const int fid = params.integer(QStringLiteral("FID"));
            column.valueType = params.text(QStringLiteral("PARAMTYPE"));
            const int length = params.integer(QStringLiteral("STRLEN"));
            if (column.valueType == QLatin1String("String")) {
                column.width = length * 8;
                column.maxLength = length > 0 ? qMin(length, 128) : 128;
            } else {
                column.width = 64;
            }
            const int index = detail->addColumn(column);
            detail->bindItemHandle(index, fid);
            m_itemNames[fid] = kParameterMarker;
        }
    } catch (const std::exception& error) {
        errors << errorText(error);
    }
    try {
        if (!focused.isNull() && params.isOpen())
            params.locate(QStringLiteral("FID"), focused);
    } catch (const FbError&) {
    }
}

void TPolymorphDataSource::LoadToolRecords(QStringList& errors)
{
    RowSet& tools = m_toolData;
    const int toolHandle = handleOfField(QStringLiteral("TOOL"));
    try {
        TBookmarkExp walk(tools, false);
        for (bool more = tools.currentRow() >= 0; more; more = tools.next()) {
            const QVariant type = tools.value(QStringLiteral("TYP"));
            if (type.isNull() || type.toInt() != m_toolTypeId)
                continue;
            Record& record = m_records[m_nextRecordKey++];
            if (toolHandle != 0)
                record[toolHandle] = tools.integer(QStringLiteral("TOOL"));
            for (const auto& [handle, field] : m_itemNames)
                if (handle < 0)
                    record[handle] = tools.value(field);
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
    for (const auto& [key, record] : m_records) {
        const auto cell = record.find(toolHandle);
        if (toolHandle != 0 && cell != record.end() && !cell->second.isNull())
            recordsOfTool[cell->second.toInt()].append(key);
    }
    RowSet& values = m_valueData;
    try {
        values.close();
        values.open();
        TBookmarkExp walk(values, false);
        const int paramColumn = values.columnIndex(QStringLiteral("PARAMID"));
        const int toolColumn = values.columnIndex(QStringLiteral("TOOL_ID"));
        const int valColumn = values.columnIndex(QStringLiteral("VAL"));
        for (bool more = values.currentRow() >= 0; more; more = values.next()) {
            const int paramId = values.value(paramColumn).toInt();
            if (paramId <= 0 || itemName(paramId) != kParameterMarker)
                continue; // no column for this parameter
            const auto keys = recordsOfTool.constFind(values.value(toolColumn).toInt());
            if (keys == recordsOfTool.constEnd())
                continue; // a tool of another type, or none
            for (int key : *keys)
                m_records[key][paramId] = values.value(valColumn);
        }
    } catch (const std::exception& error) {
        errors << errorText(error);
    }
}

TPolymorphDataSource* AttachToolDataSource(DataController* detail, int toolTypeId, RowSet& toolData,
                                           RowSet& paramData, RowSet& valueData, const SubsetFilter& filter,
                                           QStringList& errors)
{
    if (!detail) {
        errors << _("illegal DataController type!");
        return nullptr;
    }
    auto owned = std::make_unique<TPolymorphDataSource>(toolData, paramData, valueData, toolTypeId);
    TPolymorphDataSource* source = owned.get();
    detail->beginUpdate();
    try {
        if (!toolData.isOpen())
            toolData.open();
        detail->setSource(std::move(owned));
        source->bindFixedColumns(*detail);
        source->setSubsetFilter(filter);
    } catch (const std::exception& error) {
        if (detail->source() == source)
            detail->takeSource(); // unbound and destroyed
        errors << errorText(error);
        detail->endUpdate();
        return nullptr;
    }
    source->BuildParameterColumns(errors);
    source->LoadToolRecords(errors);
    source->LoadParameterValues(errors);
    detail->notifyDataChanged();
    detail->endUpdate();
    return source;
}

TPolymorphDataSource* RebuildToolDataSource(DataController* detail, QStringList& errors)
{
    auto* old = detail ? dynamic_cast<TPolymorphDataSource*>(detail->source()) : nullptr;
    if (!old)
        return nullptr;
    RowSet& toolData = old->toolData();
    RowSet& paramData = old->paramData();
    RowSet& valueData = old->valueData();
    const int toolTypeId = old->toolTypeId();
    const int fixed = old->fixedItemCount();
    const SubsetFilter filter = old->subsetFilter();
    detail->beginUpdate();
    detail->takeSource(); // destroyed here
    detail->removeColumnsFrom(fixed);
    TPolymorphDataSource* source = AttachToolDataSource(detail, toolTypeId, toolData, paramData, valueData, filter, errors);
    detail->endUpdate();
    return source;
}
