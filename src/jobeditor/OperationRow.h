#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class DataController;
class TTableProvider;

// The values of one tool row of an operation; empty cells count as 0.
struct ToolRow
{
    int seq = 0;
    int tool = 0;
    int program = 0;
    int socket = 0;
    int station = 0;
};

// One operation of the open job: its number (AKTION_01.VAR1), name, torque and angle
// targets with their limits, the check flag, and its tool rows, held by a table provider
// behind the operation's detail level. The process row comes first, a rework row second.
struct OperationRow
{
    // The detail level's columns; column i carries item handle i.
    enum ToolColumn { ToolButton, ToolSeq, ToolTool, ToolType, ToolProgram, ToolSocket, ToolStation, ToolColumnCount };

    OperationRow();
    ~OperationRow();
    OperationRow(const OperationRow&) = delete;
    OperationRow& operator=(const OperationRow&) = delete;

    int number = 0;
    QString name;
    double tMin = 0, t = 0, tMax = 0;
    double aMin = 0, a = 0, aMax = 0;
    int check = 0;
    bool expanded = false;
    int focusedTool = -1; // the focused tool row, -1 when none

    // The detail level: its columns and the table provider bound to them.
    DataController& tools() const { return *m_tools; }
    TTableProvider& provider() const;

    int toolCount() const;
    // The tool row at `index` (0-based, row order).
    ToolRow toolRow(int index) const;
    QVariant toolCell(int index, ToolColumn column) const;
    void setToolCell(int index, ToolColumn column, const QVariant& value);
    // Appends a tool row with these cells (an empty value leaves the cell empty); answers
    // its index. Its "Type" reads "process" for the first row and "rework" for any further.
    int appendToolRow(const QVariant& seq, const QVariant& tool, const QVariant& program, const QVariant& socket,
                      const QVariant& station);
    void removeToolRow(int index);

    // Two decimals, to the nearest hundredth, ties to the even hundredth; empty is 0.
    static double roundedTarget(const QVariant& value);

private:
    std::unique_ptr<DataController> m_tools;
};
