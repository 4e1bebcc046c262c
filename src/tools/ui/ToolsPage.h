#pragma once

#include "base/ui/TabPage.h"

#include <QPointer>

class TToolsForm;

// The Tools tab of the main window: it shows the tools window, which is created once by
// the application and lent to the job editor's picker from time to time. Entering the tab
// switches the window to normal mode; leaving it posts its pending edits; opening a
// database fills it.
class ToolsPage : public TabPage
{
    Q_OBJECT
public:
    explicit ToolsPage(TToolsForm& tools, QWidget* parent = nullptr);
    ~ToolsPage() override;

    TToolsForm* toolsForm() const { return m_tools; }
    // Puts the tools window (back) into this page.
    void takeBackToolsWindow();

    void postPendingEdits() override;
    void pageEntered() override;
    void databaseOpened() override;

private:
    QPointer<TToolsForm> m_tools;
};
