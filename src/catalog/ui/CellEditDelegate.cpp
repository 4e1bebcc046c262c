/*
 * Extends the standard item delegate in two ways. Editors get the grid's menu as their context
 * menu, and an event filter lets that menu's shortcuts act while a cell is being edited.
 * setModelData checks a line edit's text against the column's length and code-page limit, and then
 * against the column's check. A refused text is not written to the model; RefusedEntry::editAgain
 * receives the editor and a callback that shows the problem.
 */
#include "catalog/ui/CellEditDelegate.h"
#include "base/ui/RefusedEntry.h"

#include "base/Prompt.h"
#include "catalog/FamilyNames.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

CellEditDelegate::CellEditDelegate(Prompt& prompt, QObject* parent) : QStyledItemDelegate(parent), m_prompt(prompt)
{
}

QWidget* CellEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Without a menu the editor stays exactly as the base delegate made it: no filter and no
    // context menu.
    if (editor && m_menu) {
        // createEditor is const, but installing this object as a filter needs a non-const pointer.
        editor->installEventFilter(const_cast<CellEditDelegate*>(this));
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        // The connection lives as long as the editor. m_menu is checked again when the menu is
        // asked for, because setEditorMenu may have cleared it in the meantime.
        connect(editor, &QWidget::customContextMenuRequested, editor, [this, editor](const QPoint& pos) {
            if (m_menu)
                m_menu->exec(editor->mapToGlobal(pos));
        });
    }
    return editor;
}

void CellEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor);
        line && (m_limits.contains(index.column()) || m_checks.contains(index.column()))) {
        QString problem;
        if (m_limits.contains(index.column())) {
            const QString column = m_names.contains(index.column())
                ? m_names.value(index.column())
                : index.model()->headerData(index.column(), Qt::Horizontal).toString();
            problem = FamilyNames::FieldTextProblem(line->text(), m_limits.value(index.column()), m_codec, column);
        }
        // The column's check runs only after the length test passes, so a refusal names a single
        // problem.
        if (problem.isEmpty() && m_checks.contains(index.column()))
            problem = m_checks.value(index.column())(index, line->text());
        if (!problem.isEmpty()) {
            // Shown once the editor is gone: a box opened while it still has the focus
            // would make it commit a second time. The typed text comes back to be mended.
            QPointer<const CellEditDelegate> self(this);
            RefusedEntry::editAgain(editor, [self, problem]() {
                if (self)
                    self->m_prompt.showError(problem);
            });
            return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QAction* CellEditDelegate::shortcutAction(QEvent* event) const
{
    if (!m_menu || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return nullptr;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only an exact match counts, and the first matching action in menu order wins.
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : m_menu->actions())
        if (!action->shortcut().isEmpty() && action->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return action;
    return nullptr;
}

bool CellEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (QAction* action = shortcutAction(event)) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key press follows and is handled below
            return true;
        }
        auto* editor = qobject_cast<QWidget*>(object);
        // The typed text is committed before the editor closes and the action runs, so the action
        // sees the cell's new value. The key is consumed even when the matching action is
        // disabled.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (action->isEnabled())
            action->trigger();
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
