#pragma once

#include <QRect>

struct OperationRow;

// What the job editor asks of the tool program picker: a tool (and program) for a tool
// row, a predefined tightening operation for an operation row, and the program of a tool
// row. The picker installs itself with TEditForm::setToolPicking; until then the "..."
// buttons and the program cells do nothing. `cell` is the clicked cell in screen
// coordinates, for placing the picker.
class ToolPicking
{
public:
    virtual ~ToolPicking() = default;
    virtual void pickTool(OperationRow& operation, int toolRow, const QRect& cell) = 0;
    virtual void pickOperation(OperationRow& operation, const QRect& cell) = 0;
    virtual void editProgram(OperationRow& operation, int toolRow, const QRect& cell) = 0;
};
