/*
 * Builds the editor's windows and pages and wires them together. The main form, program settings
 * and database module come first, since the forms and pages are constructed from them. Cross-links
 * are then set through callbacks, and the start database is opened only once all of this exists.
 * The destructor tears things down in an explicit order rather than reverse member order.
 */
#include "app/ui/EditorApp.h"
#include "base/ui/GridKeys.h"

#include "base/ProgramSettings.h"
#include "app/ui/StationViews.h"
#include "app/ui/TMainForm.h"
#include "base/ui/TabPage.h"
#include "catalog/ui/FamiliesPage.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/JobsPageExtras.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"
#include "jobeditor/ui/TEditForm.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "script/ui/TfrmBrowser.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/ToolsPage.h"

#include <QApplication>
#include <QTabWidget>

EditorApp::EditorApp(Prompt& prompt, const QString& programDir, const QStringList& arguments,
                     const QString& programIniPath)
{
    m_mainForm = std::make_unique<TMainForm>(prompt, programDir, arguments);
    // Tab leaves every grid of every window at its last cell.
    qApp->installEventFilter(new GridKeys::TabLeavesGrids(m_mainForm.get()));
    m_dmDBExt = std::make_unique<TdmDBExt>();
    // The settings are made current before the database module is built from them.
    m_settings = std::make_unique<ProgramSettings>(ProgramSettings::read(programIniPath, programDir));
    ProgramSettings::setCurrent(*m_settings);
    m_dbModule = std::make_unique<TDBModule>(*m_settings, programDir, prompt);
    m_dmDBExt->bind(*m_dbModule);
    m_mainForm->setDatabaseModule(m_dbModule.get());

    QWidget* main = m_mainForm.get();
    m_editForm = std::make_unique<TEditForm>(*m_dbModule, prompt, *m_settings, main);
    m_toolPrgForm = std::make_unique<TToolPrgForm>(prompt, main);
    // The tools form is created without a parent widget, unlike the dialogs parented to the main
    // form.
    m_toolsForm = std::make_unique<TToolsForm>(*m_dbModule, prompt, m_mainForm->serviceMode());
    m_toolPrgForm->setToolsForm(m_toolsForm.get());
    m_editForm->setToolPicker(m_toolPrgForm.get());
    m_nameDialog = std::make_unique<TNameDialogForm>(main);
    // The finder keeps a raw pointer to the module, which the destructor resets only after the
    // name dialog.
    m_nameDialog->setFinder([db = m_dbModule.get()](const QString& name) { return db->FindPartByShortName(name); });
    m_copyGroupForm = std::make_unique<TCopyGroupForm>(main);
    m_copyGroupForm->setContext(m_dbModule.get(), m_nameDialog.get());
    m_browser = std::make_unique<TfrmBrowser>(prompt, m_dbModule.get(), main);
    m_mainForm->setScriptWindow(m_browser.get());
    auto* families = new FamiliesPage(*m_dbModule, prompt);
    auto* jobs = new JobsPage(*m_dbModule, prompt, *m_nameDialog, *m_editForm);
    // Parented to the main form, which owns it; the returned pointer is not kept.
    new JobsPageExtras(*jobs, *m_dbModule, *m_nameDialog, *m_copyGroupForm, m_mainForm.get());
    // Families and the tools form open a job through the jobs page.
    families->setEditJob([jobs](int part) { jobs->EditJob(part); });
    QObject::connect(jobs, &JobsPage::jobSaved, m_mainForm.get(),
                     [main = m_mainForm.get()](int, const QString& name) { main->jobSaved(name); });
    auto* toolsPage = new ToolsPage(*m_toolsForm);
    m_mainForm->setPages(families, jobs, toolsPage);
    m_toolsForm->setOpenJob([jobs](int part, int bolt) { jobs->EditJob(part, bolt); });
    // A finding of the station check opens where it is.
    auto* views = new StationViews(*m_mainForm, *m_dbModule, prompt);
    QTabWidget* tabs = m_mainForm->findChild<QTabWidget*>(QStringLiteral("tabs"));
    TToolsForm* tools = m_toolsForm.get();
    // Priority goes part, then family, then tool; an item with none of them set does nothing. For
    // a part, EditJob also gets the bolt and operation row.
    views->setPlaceOpener([tabs, jobs, families, tools, toolsPage](const StationCheck::Item& item) {
        if (item.part != 0) {
            jobs->EditJob(item.part, item.bolt, item.operationRow);
        } else if (item.family != 0) {
            tabs->setCurrentWidget(families);
            families->focusFamily(item.family);
        } else if (item.tool != 0) {
            tabs->setCurrentWidget(toolsPage);
            tools->FocusTool(item.tool);
        }
    });
    // Opening comes last, so every page and callback is wired before any data is loaded.
    m_mainForm->openStartDatabase();
}

EditorApp::~EditorApp()
{
    // Windows go before the database module they show: once the closing commit has ended
    // the transaction, no view may be left to react to the data sets being closed.
    m_mainForm->setScriptWindow(nullptr);
    m_browser.reset();
    m_copyGroupForm.reset();
    m_nameDialog.reset();
    m_toolPrgForm.reset();
    m_editForm.reset();
    // The main form lets go of the module before it is destroyed; the module itself outlives the
    // tools form, the last view built on it.
    m_mainForm->setDatabaseModule(nullptr);
    m_mainForm.reset();
    m_toolsForm.reset();
    m_dbModule.reset();
    m_dmDBExt.reset();
}
