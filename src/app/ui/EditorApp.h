#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Prompt;
struct ProgramSettings;
class TCopyGroupForm;
class TDBModule;
class TdmDBExt;
class TEditForm;
class TfrmBrowser;
class TMainForm;
class TNameDialogForm;
class TToolPrgForm;
class TToolsForm;

// The windows and modules of the editor, created once in their fixed order and kept for
// the life of the process: the main window first (it sets up the language), then the
// statement pool, the database module (which reads the program INI), the job editor, the
// tool program picker, the tools window, the name and copy dialogs and the SQL browser.
class EditorApp
{
public:
    EditorApp(Prompt& prompt, const QString& programDir, const QStringList& arguments,
              const QString& programIniPath);
    ~EditorApp();

    TMainForm& mainForm() const { return *m_mainForm; }
    TdmDBExt& dmDBExt() const { return *m_dmDBExt; }
    TDBModule& dbModule() const { return *m_dbModule; }
    TEditForm& editForm() const { return *m_editForm; }
    TToolPrgForm& toolPrgForm() const { return *m_toolPrgForm; }
    TToolsForm& toolsForm() const { return *m_toolsForm; }
    TNameDialogForm& nameDialog() const { return *m_nameDialog; }
    TCopyGroupForm& copyGroupForm() const { return *m_copyGroupForm; }
    TfrmBrowser& browser() const { return *m_browser; }
    const ProgramSettings& settings() const { return *m_settings; }

private:
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TdmDBExt> m_dmDBExt;
    std::unique_ptr<ProgramSettings> m_settings;
    std::unique_ptr<TDBModule> m_dbModule;
    std::unique_ptr<TEditForm> m_editForm;
    std::unique_ptr<TToolPrgForm> m_toolPrgForm;
    std::unique_ptr<TToolsForm> m_toolsForm;
    std::unique_ptr<TNameDialogForm> m_nameDialog;
    std::unique_ptr<TCopyGroupForm> m_copyGroupForm;
    std::unique_ptr<TfrmBrowser> m_browser;
};
