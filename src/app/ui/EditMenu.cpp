/*
 * Adds the Edit menu to the menu bar and keeps its Undo and Redo actions in step with a
 * CommandHistory. The texts and enabled states are read from the history whenever it reports a
 * change and each time the menu opens. Database errors from undo or redo are shown through the
 * prompt, not passed on.
 */
#include "app/ui/EditMenu.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "station/CommandHistory.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

EditMenu::EditMenu(QMenuBar* bar, QAction* before, Prompt& prompt, QObject* parent)
    : QObject(parent), m_prompt(prompt)
{
    m_menu = new QMenu(_("Edit"), bar);
    m_menu->setObjectName(QStringLiteral("mnuEdit"));
    // The menu is placed before the given action, so it sits left of that menu in the bar.
    bar->insertMenu(before, m_menu);
    m_undo = m_menu->addAction(_("Undo"));
    m_undo->setObjectName(QStringLiteral("mnuUndo"));
    // Redo accepts both Ctrl+Y and Ctrl+Shift+Z.
    m_undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_redo = m_menu->addAction(_("Redo"));
    m_redo->setObjectName(QStringLiteral("mnuRedo"));
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(m_undo, &QAction::triggered, this, &EditMenu::undo);
    connect(m_redo, &QAction::triggered, this, &EditMenu::redo);
    // Refreshing on aboutToShow picks up history changes made without a changed signal.
    connect(m_menu, &QMenu::aboutToShow, this, &EditMenu::refresh);
    refresh();
}

void EditMenu::setHistory(CommandHistory* history)
{
    // Dropping every connection from the old history stops it updating this menu after it is
    // replaced or set to none.
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    if (m_history) {
        connect(m_history, &CommandHistory::changed, this, &EditMenu::refresh);
        // Forwarded as this object's own restored signal, so views need connect only to the menu.
        connect(m_history, &CommandHistory::restored, this, &EditMenu::restored);
    }
    refresh();
}

void EditMenu::refresh()
{
    const QString undoText = m_history ? m_history->undoText() : QString();
    const QString redoText = m_history ? m_history->redoText() : QString();
    m_undo->setText(undoText.isEmpty() ? _("Undo") : _("Undo %1").arg(undoText));
    m_redo->setText(redoText.isEmpty() ? _("Redo") : _("Redo %1").arg(redoText));
    m_undo->setEnabled(!undoText.isEmpty());
    m_redo->setEnabled(!redoText.isEmpty());
}

void EditMenu::undo()
{
    if (!m_history)
        return;
    // A failed undo is reported and the menu is still refreshed, since the history may have
    // changed state.
    try {
        m_history->undo();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    refresh();
}

void EditMenu::redo()
{
    if (!m_history)
        return;
    try {
        m_history->redo();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
    refresh();
}
