/*
 * Lends the tools window to a picker for one pick and gives it back when the loan is destroyed.
 * The constructor notes the current parent, posts pending edits, moves the window into the host's
 * layout and puts it into pick mode with the given filter. The destructor reverses this on the
 * window's current parent and returns the window to its former parent, going through
 * ToolsPage::takeBackToolsWindow when that parent is a page. Both pointers are guarded, so a
 * window or parent deleted during the loan is handled by the null checks.
 */
#include "tools/ui/ToolsWindowLoan.h"

#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolTypeRow.h"
#include "tools/ui/ToolsPage.h"
#include "tools/ui/TToolsForm.h"

#include <QLayout>
#include <QMenu>

ToolsWindowLoan::ToolsWindowLoan(TToolsForm& tools, QWidget* host, int pickMode, int operationTypeFilter)
    : m_tools(&tools), m_formerParent(tools.parentWidget())
{
    // Edits made in normal mode are posted before the window becomes read-only, so none is left
    // open in pick mode.
    tools.PostPendingEdits();
    tools.setParamsPanelVisible(false);
    if (m_formerParent && m_formerParent->layout())
        m_formerParent->layout()->removeWidget(&tools);
    tools.setParent(host);
    if (host && host->layout())
        host->layout()->addWidget(&tools);
    tools.show();
    tools.ShowToolType();
    tools.SetToolsEditable(false);
    tools.partList()->setEnabled(false);
    // The filter and pick mode are both set before ApplyOperationsFilter is called.
    tools.setOperationTypeFilter(operationTypeFilter);
    tools.setPickMode(pickMode);
    tools.ApplyOperationsFilter();
}

ToolsWindowLoan::~ToolsWindowLoan()
{
    // A window deleted during the loan leaves the guarded pointer null, and then there is nothing
    // to return.
    TToolsForm* tools = m_tools;
    if (!tools)
        return;
    tools->PostPendingEdits();
    tools->SetToolsEditable(true);
    if (tools->parentWidget() && tools->parentWidget()->layout())
        tools->parentWidget()->layout()->removeWidget(tools);
    // A former parent that is a ToolsPage puts the window back in its own layout; any other parent
    // gets it added to its layout if it has one. A parent that is gone gives a null parent, so the
    // window is shown as a top-level window.
    if (auto* page = qobject_cast<ToolsPage*>(m_formerParent.data())) {
        tools->setParent(page);
        page->takeBackToolsWindow();
    } else {
        tools->setParent(m_formerParent);
        if (m_formerParent && m_formerParent->layout())
            m_formerParent->layout()->addWidget(tools);
        tools->show();
    }
    tools->showParamsPanelAsConfigured();
    tools->ShowToolType();
    tools->partList()->setEnabled(true);
}

bool ToolsWindowLoan::Accept(tTightOperation& record) const
{
    const TToolsForm* tools = m_tools;
    if (!tools)
        return false;
    const ToolTypeRow* row = tools->toolTypes()->focusedRow();
    // With no focused tool type, or a focused tool of 0, nothing is taken and the record stays
    // untouched.
    if (!row || row->focusedTool() == 0)
        return false;
    // Pick mode 2 or a GWK tool type leaves the answer to ExtractPick; in every other case only
    // the tool number is written.
    if (tools->pickMode() == 2 || tools->isGwkType())
        return tools->ExtractPick(record);
    record.tool = row->focusedTool();
    return true;
}
