#pragma once

#include <QObject>

#include <memory>

class CatalogEntryCommands;
class ClipboardField;
class JobsPage;
class PicturePanel;
class QMainWindow;
class TCopyGroupForm;
class TDBModule;
class TNameDialogForm;

// Puts the clipboard field, the picture panel and the buttons "copy" and "change image"
// into the Jobs tab and wires them to it: the card popup's commands, the clipboard kept in
// step both ways, cards dropped on the recycle bin cut, the main window's menu commands
// "Images" and "Repository" opening the panel, and entering the tab closing it.
// A child of the page; lives as long as it.
class JobsPageExtras : public QObject
{
    Q_OBJECT
public:
    JobsPageExtras(JobsPage& page, TDBModule& db, TNameDialogForm& names, TCopyGroupForm& groups,
                   QMainWindow* mainWindow);
    ~JobsPageExtras() override;

    ClipboardField* clipboardField() const { return m_clipboard; }
    PicturePanel* picturePanel() const { return m_panel; }
    CatalogEntryCommands& commands() const { return *m_commands; }

    // "copy" on an entry of the current level: its name is the proposal.
    void copyEntry(int part);
    void changeImage(int part);

private:
    JobsPage& m_page;
    TDBModule& m_db;
    std::unique_ptr<CatalogEntryCommands> m_commands;
    ClipboardField* m_clipboard = nullptr;
    PicturePanel* m_panel = nullptr;
    bool m_syncing = false;
};
