#include "jobeditor/OperationRow.h"

#include <cfenv>
#include <cmath>

OperationRow::OperationRow() = default;

OperationRow::~OperationRow() = default;

int OperationRow::toolCount() const
{
    return int(m_toolRows.size());
}

QVariant OperationRow::toolCell(int index, ToolColumn column) const
{
    return m_toolRows.at(index).at(column);
}

void OperationRow::setToolCell(int index, ToolColumn column, const QVariant& value)
{
    m_toolRows.at(index).at(column) = value;
}

ToolRow OperationRow::toolRow(int index) const
{
    const auto number = [&](ToolColumn column) { return toolCell(index, column).toInt(); };
    return {number(ToolSeq), number(ToolTool), number(ToolProgram), number(ToolSocket), number(ToolStation)};
}

int OperationRow::appendToolRow(const QVariant& seq, const QVariant& tool, const QVariant& program,
                                const QVariant& socket, const QVariant& station)
{
    const int index = toolCount();
    std::array<QVariant, ToolColumnCount> row;
    row[ToolSeq] = seq;
    row[ToolTool] = tool;
    row[ToolType] = index == 0 ? QStringLiteral("process") : QStringLiteral("rework");
    row[ToolProgram] = program;
    row[ToolSocket] = socket;
    row[ToolStation] = station;
    m_toolRows.push_back(row);
    return index;
}

void OperationRow::removeToolRow(int index)
{
    m_toolRows.erase(m_toolRows.begin() + index);
}

double OperationRow::roundedTarget(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double hundredths = std::nearbyint(value.toDouble() * 100.0);
    std::fesetround(previous);
    return hundredths / 100.0;
}
