/*
 * Hosts the tools window, which it does not own, inside a layout with no margins and passes the
 * tab's events on to it. The window is held by a guarded pointer, so each call does nothing once
 * the window has been deleted. The destructor hands the window back to no parent, so deleting the
 * page does not delete the window.
 */
#include "tools/ui/ToolsPage.h"

#include "tools/ui/TToolsForm.h"

#include <QVBoxLayout>

ToolsPage::ToolsPage(TToolsForm& tools, QWidget* parent) : TabPage(parent), m_tools(&tools)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is added to the layout and shown right away, so the page shows it from the start.
    takeBackToolsWindow();
}

ToolsPage::~ToolsPage()
{
    // The window belongs to the application, not to the page.
    if (m_tools && m_tools->parentWidget() == this) {
        // Taking the window out of the layout and away from the page keeps Qt from deleting it
        // along with the page's children.
        layout()->removeWidget(m_tools);
        m_tools->setParent(nullptr);
    }
}

void ToolsPage::takeBackToolsWindow()
{
    if (!m_tools)
        return;
    layout()->addWidget(m_tools);
    m_tools->show();
}

void ToolsPage::postPendingEdits()
{
    if (m_tools)
        m_tools->PostPendingEdits();
}

void ToolsPage::pageEntered()
{
    if (m_tools)
        m_tools->SetToolsEditable(true);
}

void ToolsPage::databaseOpened()
{
    if (m_tools)
        m_tools->InitToolsWindow();
}
