#pragma once

// Layer app (top of the stack): start-up, the main window and the wiring of every window.

#include "app/RecentDatabases.h"
#include "station/SessionHooks.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class EditMenu;
class Prompt;
class QAction;
class QMenu;
class QTabWidget;
class ReadProgressDialog;
class StatusLine;
class TabPage;
class TDBModule;
class TfrmBrowser;

// The main window: the database menu with the recent databases, the picture and script
// commands, and the tab area with "Families", "Jobs" and "Tools".
class TMainForm : public QMainWindow, public SessionHooks
{
    Q_OBJECT
public:
    enum Tab { ToolsTab = 0, FamiliesTab = 1, JobsTab = 2 };

    // Sets up the language of `programDir` first, then builds the window; touches no database.
    TMainForm(Prompt& prompt, const QString& programDir, const QStringList& arguments,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // The modules are created after the main window; they are handed over once they exist.
    void setDatabaseModule(TDBModule* db);
    void setScriptWindow(TfrmBrowser* browser) { m_browser = browser; }
    void setPages(TabPage* families, TabPage* jobs, TabPage* tools);

    bool serviceMode() const { return m_serviceMode; }
    int activeTab() const { return m_activeTab; }
    const QString& baseTitle() const { return m_baseTitle; }
    QStringList recentDatabases() const { return m_recent.items(); }

    // The database named on the command line (its path, or a server's address and the path
    // there, "192.168.10.5:/data/line1.fdb"); empty when none was named.
    const QString& startDatabase() const { return m_startDatabase; }
    // Opens it as the "open" command opens a chosen database (nothing when none was named).
    void openStartDatabase();

    void PostPendingEdits();
    void OpenChosenDatabase(const QString& path, bool fromRecentList, int recentIndex = -1);
    void AddRecentDatabase(const QString& path);
    void ShowDatabaseTitle();
    void saveChangesClick();
    void openClick();
    // "Export changes (local)" and "distribute jobs": hand the database to the import program.
    void StartImportProgram(const QString& mode, const QString& databaseName);
    // "save as": a copy of the database's committed state, then work goes on in the copy.
    void SaveDatabaseAs();
    // The end asked for from outside (SIGTERM at a logout): no question, nothing kept that
    // "save changes" has not saved; the list of recent databases is written as on "close".
    void endWithoutAsking();

    // SessionHooks
    void loadCatalogLists() override;
    void setSaveCommandsEnabled(bool enabled) override;
    void setExportCommandsEnabled(bool enabled) override;
    // The title's "*" and the status line follow the pending changes.
    void pendingChangesChanged(bool pending) override;

    // A job was saved in the job editor and committed: the status line says so, and the
    // saved state can be exported.
    void jobSaved(const QString& jobName);
    StatusLine& statusLine() const { return *m_status; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // After an undo or redo every page reads its rows again.
    void catalogRestored();
    void rebuildRecentMenu();
    void tabChanged(int index);
    void enterTab(int index);
    // Closes the current database and opens `path` (with the server prefix); true when open.
    bool switchDatabase(const QString& path);
    // Before the open database closes with changes pending: "Save changes?" with Yes, No
    // and Cancel (Nothing when no change is pending or no transaction runs).
    enum class PendingAnswer { Nothing, Save, Discard, Cancel };
    PendingAnswer askAboutPendingChanges();
    // Commits (Save) or rolls back (Discard) the pending changes; `keepTransaction` keeps the
    // transaction open for work that goes on in this database. An error is shown; answers
    // whether it went through.
    bool endPendingChanges(PendingAnswer answer, bool keepTransaction);
    void releasePictures();
    TabPage* pageOf(int activeTab) const;
    static int activeTabOfIndex(int index);

    Prompt& m_prompt;
    QString m_programDir;
    TDBModule* m_db = nullptr;
    TfrmBrowser* m_browser = nullptr;
    bool m_serviceMode = false;
    QString m_startDatabase;
    int m_activeTab = FamiliesTab;
    bool m_closeRequestedByMenu = false;
    QString m_baseTitle;
    QString m_titleDatabase; // the database the title and status line show
    RecentDatabases m_recent;

    QTabWidget* m_tabs = nullptr;
    StatusLine* m_status = nullptr;
    // Long reads (a big job or level through a slow server) show a busy window over this one.
    std::unique_ptr<ReadProgressDialog> m_readProgress;
    TabPage* m_families = nullptr;
    TabPage* m_jobs = nullptr;
    TabPage* m_tools = nullptr;
    QMenu* m_databaseMenu = nullptr;
    QAction* m_open = nullptr;
    QAction* m_saveChanges = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_close = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentActions;
    EditMenu* m_editMenu = nullptr;
    QAction* m_images = nullptr;
    QAction* m_repository = nullptr;
    QAction* m_sqlScript = nullptr;
    QAction* m_exportChanges = nullptr;
    QAction* m_distributeJobs = nullptr;
};
