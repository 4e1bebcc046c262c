#pragma once

#include <QObject>

class CommandHistory;
class Prompt;
class QAction;
class QMenu;
class QMenuBar;

// The main window's "Edit" menu: "Undo" and "Redo" of the catalog commands (Ctrl+Z,
// Ctrl+Y), each naming the command it acts on ("Undo move of 'Halter links'") and
// disabled when there is none. A cell being edited takes the keys first.
class EditMenu : public QObject
{
    Q_OBJECT
public:
    EditMenu(QMenuBar* bar, QAction* before, Prompt& prompt, QObject* parent = nullptr);

    // The history of the open session (none: both commands stay disabled).
    void setHistory(CommandHistory* history);
    // Reads what undo and redo would do now (another path may have made the history void).
    void refresh();

    QMenu* menu() const { return m_menu; }
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }

signals:
    // The database went back or forward: every view reads its rows again.
    void restored();

private:
    void undo();
    void redo();

    Prompt& m_prompt;
    CommandHistory* m_history = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
};
