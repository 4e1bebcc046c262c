/*
 * Builds each operation's detail level: a DataController with seven columns bound to a table
 * provider that stores the tool rows. The accessors address a cell by row index and ToolColumn,
 * turning the index into a record handle before each read, write or delete. Appending works with
 * the key the provider returns. Target values are rounded here to hundredths, with ties going to
 * the even hundredth.
 */
#include "jobeditor/OperationRow.h"

#include "base/Translation.h"
#include "datasource/DataController.h"
#include "datasource/TTableProvider.h"

#include <cfenv>
#include <cmath>

namespace {

// Each tool column gets a centred header and is editable unless the caller passes false.
GridColumn toolColumn(const QString& caption, int width, const QString& valueType, bool editable = true)
{
    GridColumn column;
    column.caption = caption;
    column.width = width;
    column.valueType = valueType;
    column.editable = editable;
    column.headerCentred = true;
    return column;
}

} // namespace

// Columns are added in ToolColumn order, because a cell is addressed by its ToolColumn value.
OperationRow::OperationRow() : m_tools(std::make_unique<DataController>())
{
    const QString integer = QStringLiteral("Integer");
    m_tools->beginUpdate();
    m_tools->addColumn(toolColumn(QString(), 20, QString(), false));  // the "..." button
    GridColumn seq = toolColumn(QStringLiteral("SEQ"), 30, integer, false);
    seq.visible = false;
    m_tools->addColumn(seq);
    m_tools->addColumn(toolColumn(_("Tool"), 120, integer, false));     // picked with the button
    m_tools->addColumn(toolColumn(QStringLiteral("Type"), 60, QString(), false));
    m_tools->addColumn(toolColumn(_("Prg."), 110, integer));            // the editor depends on the tool
    m_tools->addColumn(toolColumn(_("Socket"), 110, integer));
    m_tools->addColumn(toolColumn(_("Station"), 110, integer));
    // The provider is attached after the columns, inside the same begin and end update.
    m_tools->setSource(std::make_unique<TTableProvider>(m_tools.get(), true));
    m_tools->endUpdate();
}

OperationRow::~OperationRow() = default;

// The cast relies on the source being the TTableProvider set in the constructor.
TTableProvider& OperationRow::provider() const
{
    return static_cast<TTableProvider&>(*m_tools->source());
}

int OperationRow::toolCount() const
{
    return provider().GetRecordCount();
}

QVariant OperationRow::toolCell(int index, ToolColumn column) const
{
    const TTableProvider& p = provider();
    return p.GetValue(p.GetRecordHandle(index), column);
}

void OperationRow::setToolCell(int index, ToolColumn column, const QVariant& value)
{
    TTableProvider& p = provider();
    p.SetValue(p.GetRecordHandle(index), column, value);
}

ToolRow OperationRow::toolRow(int index) const
{
    const auto number = [&](ToolColumn column) { return toolCell(index, column).toInt(); };
    return {number(ToolSeq), number(ToolTool), number(ToolProgram), number(ToolSocket), number(ToolStation)};
}

int OperationRow::appendToolRow(const QVariant& seq, const QVariant& tool, const QVariant& program,
                                const QVariant& socket, const QVariant& station)
{
    TTableProvider& p = provider();
    // The count taken before appending is the new row's index, and it sets the Type cell: index 0
    // reads "process", and 1 or more reads "rework".
    const int index = p.GetRecordCount();
    const int key = p.AppendRecord();
    p.SetValue(key, ToolSeq, seq);
    p.SetValue(key, ToolTool, tool);
    p.SetValue(key, ToolType, index == 0 ? QStringLiteral("process") : QStringLiteral("rework"));
    p.SetValue(key, ToolProgram, program);
    p.SetValue(key, ToolSocket, socket);
    p.SetValue(key, ToolStation, station);
    return index;
}

void OperationRow::removeToolRow(int index)
{
    TTableProvider& p = provider();
    p.DeleteRecord(p.GetRecordHandle(index));
}

double OperationRow::roundedTarget(const QVariant& value)
{
    // An empty or invalid value counts as 0.
    if (value.isNull() || !value.isValid())
        return 0.0;
    // nearbyint rounds in the current mode, so FE_TONEAREST is set for the call and the caller's
    // mode is restored afterwards. Ties go to even: 0.125 gives 12.5, which gives 12, so the
    // result is 0.12; 0.375 gives 37.5, which gives 38, so the result is 0.38.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double hundredths = std::nearbyint(value.toDouble() * 100.0);
    std::fesetround(previous);
    return hundredths / 100.0;
}
