/*
 * Builds the main window from three tab pages, the Database menu with its recent list, the
 * commands in the menu bar and the status line, and runs opening, saving and closing of the
 * database through TDBModule. A path that leaves a database posts the active page's edits, asks
 * about pending changes and ends the main transaction. Each page is then told that the database is
 * closing. After every open attempt that gets past the question, ShowDatabaseTitle brings the
 * title, the status line and the tabs into line with the connection. The window registers itself
 * with the module through setHooks.
 */
#include "app/ui/TMainForm.h"

#include "app/ui/MainTabs.h"
#include "app/ui/StationViews.h"
#include "app/ui/EditMenu.h"
#include "station/CommandHistory.h"
#include "app/ui/StatusLine.h"
#include "base/Prompt.h"
#include "base/VersionText.h"
#include "base/ui/ReadProgressDialog.h"
#include "base/ui/TabPage.h"
#include "pictures/ThumbnailCache.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbError.h"
#include "station/TDBModule.h"
#include "base/Multilanguagesupport.h"
#include "base/Translation.h"
#include "script/ui/TfrmBrowser.h"
#include "exporter/ImportCommandLine.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>

namespace {

// Menu texts carry no accelerator letters: a '&' in a path must show as it is.
QString menuText(const QString& text)
{
    // Each '&' is doubled, so "A&B.fdb" becomes "A&&B.fdb" and shows as A&B.fdb.
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TMainForm::TMainForm(Prompt& prompt, const QString& programDir, const QStringList& arguments,
                     QWidget* parent)
    : QMainWindow(parent), m_prompt(prompt), m_programDir(programDir)
{
    SetUpLanguage(programDir);
    setObjectName(QStringLiteral("MainForm"));
    m_baseTitle = _("Operator guidance editor V") + GetVersionText();
    setWindowTitle(m_baseTitle);

    // mid(1) skips the program's own path. Any argument that contains "ferox" in any case turns on
    // service mode. The first other argument that does not start with '-' becomes the start
    // database, and later ones are ignored.
    for (const QString& argument : arguments.mid(1)) {
        if (argument.toLower().contains(QStringLiteral("ferox")))
            m_serviceMode = true;
        else if (!argument.startsWith(QLatin1Char('-')) && m_startDatabase.isEmpty())
            m_startDatabase = argument;
    }

    m_tabs = new MainTabs(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setDocumentMode(true);
    setCentralWidget(m_tabs);
    // These are placeholder pages; a later call to setPages replaces them and deletes each page it
    // is not given again.
    setPages(new TabPage, new TabPage, new TabPage);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TMainForm::tabChanged);

    buildMenus();
    statusBar()->setObjectName(QStringLiteral("statusLine"));
    m_status = new StatusLine(*statusBar());
    m_readProgress = std::make_unique<ReadProgressDialog>(this);
    m_recent.read();
    rebuildRecentMenu();

    m_activeTab = FamiliesTab;
    // The tabs start disabled; switchDatabase enables them once a connection is open.
    m_tabs->setEnabled(false);

    resize(1200, 800);
    // Centres the 1200x800 window in the primary screen's available area; this step is skipped
    // when there is no screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// An import program still running goes on without the editor (ImportRun lets it go).
TMainForm::~TMainForm() = default;

void TMainForm::setDatabaseModule(TDBModule* db)
{
    // The old module's hooks are cleared before the swap, so a replaced module no longer calls
    // back into this window; passing the same module again just sets its hooks again.
    if (m_db && m_db != db)
        m_db->setHooks(nullptr);
    m_db = db;
    if (m_db)
        m_db->setHooks(this);
    // The Edit menu follows the module's command history, or has none when the module is cleared.
    m_editMenu->setHistory(m_db ? &m_db->history() : nullptr);
}

void TMainForm::catalogRestored()
{
    // Passes a restore made from the Edit menu on to each page that is set.
    for (TabPage* page : {m_families, m_jobs, m_tools})
        if (page)
            page->catalogRestored();
}

void TMainForm::setPages(TabPage* families, TabPage* jobs, TabPage* tools)
{
    // Blocking signals keeps tabChanged from running while the tabs are emptied and filled again,
    // so no edits are posted on pages that are being replaced.
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        // Pages given again are only taken out of the tab widget. Others are deleted through
        // deleteLater, which waits until control returns to the event loop, so a caller still on
        // the stack can use them until then.
        if (page != families && page != jobs && page != tools)
            page->deleteLater();
    }
    m_families = families;
    m_jobs = jobs;
    m_tools = tools;
    m_families->setObjectName(QStringLiteral("tabFamilies"));
    m_jobs->setObjectName(QStringLiteral("tabJobs"));
    m_tools->setObjectName(QStringLiteral("tabTools"));
    m_tabs->addTab(m_families, _("Families"));
    m_tabs->addTab(m_jobs, _("Jobs"));
    m_tabs->addTab(m_tools, _("Tools"));
    // Without a database the tab area shows the "Jobs" page, as laid out.
    m_tabs->setCurrentIndex(1);
}

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mainMenu"));

    m_databaseMenu = bar->addMenu(_("Database"));
    m_databaseMenu->setObjectName(QStringLiteral("mnuDatabase"));
    m_open = m_databaseMenu->addAction(_("open"));
    m_open->setObjectName(QStringLiteral("mnuOpen"));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_saveChanges = m_databaseMenu->addAction(_("save changes"));
    m_saveChanges->setObjectName(QStringLiteral("mnuSaveChanges"));
    m_saveChanges->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Save, save as, SQL Script and the export commands start disabled; setSaveCommandsEnabled,
    // switchDatabase and setExportCommandsEnabled turn them on.
    m_saveChanges->setEnabled(false);
    m_saveAs = m_databaseMenu->addAction(_("save as"));
    m_saveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    m_saveAs->setEnabled(false);
    m_close = m_databaseMenu->addAction(_("close"));
    m_close->setObjectName(QStringLiteral("mnuClose"));
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // rebuildRecentMenu appends the recent databases after this separator.
    m_recentSeparator = m_databaseMenu->addSeparator();

    m_images = bar->addAction(_("Images"));
    m_editMenu = new EditMenu(bar, m_images, m_prompt, this);
    connect(m_editMenu, &EditMenu::restored, this, &TMainForm::catalogRestored);
    m_images->setObjectName(QStringLiteral("mnuImages"));
    m_images->setVisible(false);
    m_repository = bar->addAction(_("Repository"));
    m_repository->setObjectName(QStringLiteral("mnuRepository"));
    m_repository->setVisible(false);
    m_sqlScript = bar->addAction(_("SQL Script"));
    m_sqlScript->setObjectName(QStringLiteral("mnuSqlScript"));
    m_sqlScript->setEnabled(false);
    // SQL Script is visible only in service mode, and switchDatabase enables it only while a
    // connection is open.
    m_sqlScript->setVisible(m_serviceMode);
    m_exportChanges = bar->addAction(_("Export changes (local)"));
    m_exportChanges->setObjectName(QStringLiteral("mnuExportChanges"));
    m_exportChanges->setEnabled(false);
    m_distributeJobs = bar->addAction(_("distribute jobs"));
    m_distributeJobs->setObjectName(QStringLiteral("mnuDistributeJobs"));
    m_distributeJobs->setEnabled(false);

    connect(m_open, &QAction::triggered, this, &TMainForm::openClick);
    connect(m_saveChanges, &QAction::triggered, this, &TMainForm::saveChangesClick);
    connect(m_close, &QAction::triggered, this, [this] {
        // The flag tells closeEvent that the close came from the menu, so the active page's edits
        // are posted first. It is reset after close() returns, whether or not the close was
        // accepted.
        m_closeRequestedByMenu = true;
        close();
        m_closeRequestedByMenu = false;
    });
    connect(m_sqlScript, &QAction::triggered, this, [this] {
        if (m_browser)
            m_browser->exec();
        m_editMenu->refresh(); // the script may have ended the transaction or written
    });
    connect(m_saveAs, &QAction::triggered, this, &TMainForm::SaveDatabaseAs);
    // The station check is offered and what changed is shown first (StationViews).
    const auto prepared = [this] {
        // Without a StationViews child the export starts without a question; with one,
        // PrepareExport can stop it.
        StationViews* views = findChild<StationViews*>();
        return !views || views->PrepareExport();
    };
    connect(m_exportChanges, &QAction::triggered, this, [this, prepared] {
        // Starts the import program on the module's connection name; nothing happens while no
        // module is set.
        if (m_db && prepared())
            StartImportProgram(ImportCommandLine::importMode, m_db->databaseName());
    });
    connect(m_distributeJobs, &QAction::triggered, this, [this, prepared] {
        if (m_db && prepared())
            StartImportProgram(ImportCommandLine::distributeMode, m_db->databaseName());
    });
}

void TMainForm::rebuildRecentMenu()
{
    // The list is rebuilt from the handler of one of its own items (a recent database moved
    // to the top): the old items leave the menu now and are deleted once that handler has
    // returned.
    for (QAction* action : std::as_const(m_recentActions)) {
        // Clearing the object name keeps findChild from finding an old item, such as mnuRecent1,
        // while it waits to be deleted.
        m_databaseMenu->removeAction(action);
        action->setObjectName(QString());
        action->deleteLater();
    }
    m_recentActions.clear();
    const QStringList items = m_recent.items();
    for (int i = 0; i < items.size(); ++i) {
        QAction* action = m_databaseMenu->addAction(menuText(items.at(i)));
        // Names are counted from 1, so the first item is mnuRecent1.
        action->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        // The handler keeps the position, not the path. It reads the list again when triggered, so
        // it opens whatever stands at that place now, and a position past the end does nothing.
        connect(action, &QAction::triggered, this, [this, i] {
            const QStringList current = m_recent.items();
            if (i < current.size())
                OpenChosenDatabase(current.at(i), true, i);
        });
        m_recentActions.append(action);
    }
}

// Tab positions 0 and 1 map to FamiliesTab and JobsTab; every other index, including -1 for no
// current tab, counts as ToolsTab.
int TMainForm::activeTabOfIndex(int index)
{
    switch (index) {
    case 0: return FamiliesTab;
    case 1: return JobsTab;
    default: return ToolsTab;
    }
}

// Any value other than FamiliesTab or JobsTab gives the tools page.
TabPage* TMainForm::pageOf(int activeTab) const
{
    switch (activeTab) {
    case FamiliesTab: return m_families;
    case JobsTab: return m_jobs;
    default: return m_tools;
    }
}

void TMainForm::PostPendingEdits()
{
    if (TabPage* page = pageOf(m_activeTab))
        page->postPendingEdits();
}

void TMainForm::tabChanged(int index)
{
    // The edits of the page being left are posted while m_activeTab still names it, before
    // enterTab moves on.
    PostPendingEdits();
    enterTab(index);
}

void TMainForm::enterTab(int index)
{
    m_activeTab = activeTabOfIndex(index);
    // This posts again, now for the page being entered; ShowDatabaseTitle also calls enterTab
    // directly, where tabChanged did not run.
    PostPendingEdits();
    const bool jobs = m_activeTab == JobsTab;
    // Images and Repository are shown only on the Jobs tab.
    m_images->setVisible(jobs);
    m_repository->setVisible(jobs);
    if (TabPage* page = pageOf(m_activeTab))
        page->pageEntered();
}

void TMainForm::openClick()
{
    PostPendingEdits();
    // The dialog starts in the folder of the database opened last.
    const QStringList recent = m_recent.items();
    // With an empty recent list the folder is empty, and the dialog starts in its own default
    // place.
    const QString folder = recent.isEmpty() ? QString() : QFileInfo(recent.first()).absolutePath();
    const QString path = m_prompt.chooseOpenFile(_("open"), folder, {_("Database (*.fdb)")});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    OpenChosenDatabase(path, false);
}

void TMainForm::OpenChosenDatabase(const QString& path, bool fromRecentList, int recentIndex)
{
    // openClick has already posted the edits; an open from the recent list posts them here.
    if (fromRecentList)
        PostPendingEdits();
    // The database being left keeps, or loses, its pending changes as the planner says.
    const PendingAnswer answer = askAboutPendingChanges();
    if (answer == PendingAnswer::Cancel)
        return;
    // The retaining forms keep the transaction until switchDatabase closes the connection. A
    // failure has already been shown, and the switch still goes ahead.
    endPendingChanges(answer, true);
    // An open from the recent list moves that entry to the top, and a new path is added; a failed
    // open leaves the list as it was.
    if (switchDatabase(path)) {
        if (fromRecentList) {
            m_recent.moveToTop(recentIndex);
            rebuildRecentMenu();
        } else {
            AddRecentDatabase(path);
        }
    }
    // This runs whether or not the open succeeded, so the title and status line show the
    // connection as it now stands.
    ShowDatabaseTitle();
}

bool TMainForm::switchDatabase(const QString& path)
{
    // Commands are disabled and every page is told the database is closing before the connection
    // goes, even when no module is set, in which case the answer is false.
    m_tabs->setEnabled(false);
    m_sqlScript->setEnabled(false);
    // Another database has nothing saved to export yet ("save as" enables them after its open).
    setExportCommandsEnabled(false);
    for (TabPage* page : {m_families, m_jobs, m_tools})
        if (page)
            page->databaseClosing();
    if (!m_db)
        return false;
    m_db->closeConnection();
    // A name that begins with a server's address (from the command line or the recent list)
    // is used as it stands, as the program INI's DATABASE is.
    m_db->setDatabaseName(DatabaseName::fromConfiguredValue(path, m_db->serverPrefix()));
    m_db->OpenDatabase();
    // A failed open is seen through isConnected; the tabs and SQL Script then stay disabled.
    if (!m_db->isConnected())
        return false;
    m_tabs->setEnabled(true);
    m_sqlScript->setEnabled(true);
    return true;
}

void TMainForm::openStartDatabase()
{
    // The path from the command line is opened the same way as a path chosen in the dialog.
    if (!m_startDatabase.isEmpty())
        OpenChosenDatabase(m_startDatabase, false);
}

void TMainForm::AddRecentDatabase(const QString& path)
{
    // add reports whether the list changed, and the menu is rebuilt only then.
    if (m_recent.add(path))
        rebuildRecentMenu();
}

void TMainForm::ShowDatabaseTitle()
{
    {
        // Moving to the Families tab with signals blocked skips tabChanged, so the page being left
        // is not posted; enterTab then runs its own steps.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(0);
    }
    enterTab(0);
    // What the status line says of an export or a distribution belongs to the database it
    // was started from.
    const QString shownDatabase = m_db && m_db->isConnected() ? m_db->databaseName() : QString();
    // After an export started from A, for example, the message stays while A stays open; opening B
    // or closing A clears it.
    if (shownDatabase != m_titleDatabase) {
        statusBar()->clearMessage();
        statusBar()->setToolTip(QString());
        m_titleDatabase = shownDatabase;
    }
    if (m_db && m_db->isConnected()) {
        // "[*]" is where the window shows "*" while changes are pending; one in the path
        // itself is written twice to be shown as it is.
        QString shown = DatabaseName::withoutServerAddress(m_db->databaseName());
        shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        setWindowTitle(m_baseTitle + QStringLiteral(" - ") + shown + QStringLiteral("[*]"));
        m_status->showDatabase(m_db->databaseName());
    } else {
        // Without a database the title has no "[*]", so the modified flag is cleared explicitly
        // here.
        if (isWindowModified())
            setWindowModified(false);
        setWindowTitle(m_baseTitle);
        m_status->showDatabase(QString());
    }
    // The pending mark is worked out again from the module, so a title just rebuilt carries the
    // right "*".
    pendingChangesChanged(m_db && m_db->isConnected() && m_db->databaseModified());
}

void TMainForm::pendingChangesChanged(bool pending)
{
    // Only a title that names a database has the place for the mark.
    if (windowTitle().contains(QLatin1String("[*]")))
        setWindowModified(pending);
    // The status line leaves this label empty while no database is shown.
    m_status->showPending(pending);
}

void TMainForm::jobSaved(const QString& jobName)
{
    m_status->showSaved(QTime::currentTime(), jobName);
    // A saved job gives something to export, so the export commands are enabled.
    setExportCommandsEnabled(true);
}

void TMainForm::saveChangesClick()
{
    PostPendingEdits();
    if (m_db && m_db->SaveChanges())
        m_status->showSaved(QTime::currentTime());
    // The export commands are enabled even when SaveChanges fails or no module is set; only the
    // saved time depends on success.
    setExportCommandsEnabled(true);
}

void TMainForm::loadCatalogLists()
{
    for (TabPage* page : {m_families, m_jobs, m_tools})
        if (page)
            page->databaseOpened();
}

void TMainForm::setSaveCommandsEnabled(bool enabled)
{
    m_saveChanges->setEnabled(enabled);
    m_saveAs->setEnabled(enabled);
}

void TMainForm::setExportCommandsEnabled(bool enabled)
{
    m_exportChanges->setEnabled(enabled);
    m_distributeJobs->setEnabled(enabled);
}

TMainForm::PendingAnswer TMainForm::askAboutPendingChanges()
{
    // There is nothing to ask without a connected, modified database; Nothing lets the caller go
    // on without touching the transaction.
    if (!m_db || !m_db->isConnected() || !m_db->databaseModified())
        return PendingAnswer::Nothing;
    // The jobs page is told before the transaction is checked, so the check below sees whatever
    // the page did.
    if (m_jobs)
        m_jobs->closingWithChanges();
    if (!m_db->taGraficInterface().isActive())
        return PendingAnswer::Nothing;
    switch (m_prompt.askYesNoCancel(_("Save changes?"))) {
    case Prompt::Choice::Yes: return PendingAnswer::Save;
    case Prompt::Choice::No: return PendingAnswer::Discard;
    // Cancel, and any choice outside the three, falls through to PendingAnswer::Cancel.
    case Prompt::Choice::Cancel: break;
    }
    return PendingAnswer::Cancel;
}

bool TMainForm::endPendingChanges(PendingAnswer answer, bool keepTransaction)
{
    // Only Save and Discard touch the transaction; Nothing and Cancel answer true at once, as do a
    // missing module and an inactive transaction.
    if (!m_db || (answer != PendingAnswer::Save && answer != PendingAnswer::Discard))
        return true;
    FbTransaction& main = m_db->taGraficInterface();
    if (!main.isActive())
        return true;
    // A plain commit: the checks and the stamp are those of "save changes".
    try {
        // keepTransaction chooses the retaining forms, used when another database follows;
        // closeEvent passes false and ends the transaction for good.
        if (answer == PendingAnswer::Save)
            keepTransaction ? main.commitRetaining() : main.commit();
        else
            keepTransaction ? main.rollbackRetaining() : main.rollback();
        // The flag is cleared only when the commit or rollback went through; on an error it stays
        // set, and false is returned after the error box.
        m_db->setDatabaseModified(false);
        return true;
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return false;
    }
}

void TMainForm::releasePictures()
{
    if (!m_db)
        return;
    // Both picture caches of the module are emptied.
    m_db->thumbnailCache().clear();
    m_db->imageCache().clear();
}

void TMainForm::endWithoutAsking()
{
    // StartUp calls this on a termination signal: the main transaction is rolled back without a
    // question.
    if (m_db && m_db->isConnected()) {
        try {
            FbTransaction& main = m_db->taGraficInterface();
            if (main.isActive())
                main.rollback();
        } catch (const FbError&) {
            // The engine's shutdown that follows rolls back whatever is still open.
        }
    }
    // The recent list is written even when no database is connected.
    m_recent.write();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Only a close from the menu posts here; any other close asks about pending changes without
    // posting the active page's edits first.
    if (m_closeRequestedByMenu)
        PostPendingEdits();
    const PendingAnswer answer = askAboutPendingChanges();
    if (answer == PendingAnswer::Cancel) {
        event->ignore(); // the program and the database stay as they were
        return;
    }
    // A plain commit or rollback ends the transaction here, because nothing opens afterwards; a
    // failure is shown and the window still closes.
    endPendingChanges(answer, false);
    releasePictures();
    m_recent.write();
    event->accept();
}
