#pragma once

#include "tools/tTightOperation.h"

#include <QPointer>

class QWidget;
class TToolsForm;

// The tools window lent to a picker window for one pick: while the loan lives, the window
// sits in `host` (added to its layout), without its parameter panel, in pick mode (no
// editing, no deleting of programs, its popup menu disabled), with `operationTypeFilter`
// and `pickMode` (1: a tool and, for GWK tools, a program; 2: an existing operation) as
// given. A double click that accepts the pick reaches the picker through
// TToolsForm::pickAccepted.
//
// When the loan ends, whatever happened, the window is switched back to normal mode and
// returned to the parent it had, its parameter panel following the LEVEL option again.
//
//   ToolsWindowLoan loan(tools, pickerArea, 1, 1);
//   if (picker.exec() == QDialog::Accepted) loan.Accept(record);
class ToolsWindowLoan
{
public:
    ToolsWindowLoan(TToolsForm& tools, QWidget* host, int pickMode, int operationTypeFilter);
    ~ToolsWindowLoan();
    ToolsWindowLoan(const ToolsWindowLoan&) = delete;
    ToolsWindowLoan& operator=(const ToolsWindowLoan&) = delete;

    // The picker's accept: with a tool type focused and a tool of it focused, an operation
    // pick or a GWK tool takes what ExtractPick gives, any other tool just its number.
    // Answers whether anything was taken (the picker closes either way).
    bool Accept(tTightOperation& record) const;

private:
    QPointer<TToolsForm> m_tools;
    QPointer<QWidget> m_formerParent;
};
