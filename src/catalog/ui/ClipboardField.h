#pragma once

#include "catalog/CatalogClipboard.h"

#include <QWidget>

class CatalogEntryCommands;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class TDBModule;

// The clipboard of the Jobs tab: the label "clipboard", a read-only field with the name of
// the remembered entry and an ellipsis button that opens the clipboard menu ("add
// reference", and "copy" for a job). A card dropped on it is remembered.
class ClipboardField : public QWidget
{
    Q_OBJECT
public:
    ClipboardField(TDBModule& db, CatalogEntryCommands& commands, QWidget* parent = nullptr);

    const CatalogClipboard& catalogClipboard() const { return m_clipboard; }
    void setClipboard(int part, int isJob, const QString& name);
    void clearClipboard();

    // Remembers the entry; its name is read from the database ("name is missing!" when it
    // cannot be, and the clipboard stays as it was).
    void CopyToClipboard(int part);

    // The clipboard menu at the right end of the field (nothing while the clipboard is
    // empty); `exec` false only prepares it (for checks).
    void showClipboardMenu(bool exec = true);
    void AddReference();
    void CopyClipboardEntry();

    QLineEdit* field() const { return m_field; }
    QToolButton* ellipsisButton() const { return m_button; }
    QMenu* menu() const { return m_menu; }
    QAction* addReferenceAction() const { return m_addReference; }
    QAction* copyAction() const { return m_copy; }
    // Where the menu opens, in global coordinates.
    QPoint menuPosition() const;

signals:
    // The remembered entry changed (part 0: emptied).
    void clipboardSet(int part, int isJob);
    // The catalog changed at the current level (a reference or a copy was added).
    void catalogChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TDBModule& m_db;
    CatalogEntryCommands& m_commands;
    CatalogClipboard m_clipboard;
    QLineEdit* m_field = nullptr;
    QToolButton* m_button = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_addReference = nullptr;
    QAction* m_copy = nullptr;
};
