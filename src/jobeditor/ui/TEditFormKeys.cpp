// The job editor's keys: Ctrl+S saves as the "save" button does, Delete removes the
// selected bolt after asking.
#include "jobeditor/ui/TEditForm.h"
#include "base/ui/GridKeys.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobRenumbering.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/tSST.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "sequence/ui/TAblaufForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPushButton>

namespace {

// The button's tooltip names the key that does the same.
void showKey(QPushButton* button, const QKeySequence& key)
{
    const QString what = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    button->setToolTip(QStringLiteral("%1 (%2)").arg(what, key.toString(QKeySequence::NativeText)));
}

bool within(const QWidget* widget, const QWidget* area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

// A cell editor of a grid has the focus: the focused widget lies inside an item view
// without being the view itself.
bool cellBeingEdited(const QWidget* focused)
{
    for (const QWidget* w = focused ? focused->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    }
    return false;
}

} // namespace

void TEditForm::buildShortcuts()
{
    const QKeySequence saveKey(Qt::CTRL | Qt::Key_S);
    auto* save = new QAction(_("save"), this);
    save->setObjectName(QStringLiteral("actSave"));
    save->setShortcut(saveKey);
    connect(save, &QAction::triggered, this, &TEditForm::saveKeyPressed);
    addAction(save);
    showKey(m_saveButton, saveKey);

    const QKeySequence deleteKey(Qt::Key_Delete);
    auto* remove = new QAction(_("delete"), this);
    remove->setObjectName(QStringLiteral("actDeleteTask"));
    remove->setShortcut(deleteKey);
    connect(remove, &QAction::triggered, this, &TEditForm::deleteKeyPressed);
    addAction(remove);
    showKey(m_deleteTaskButton, deleteKey);

    // "+" in the operations grid adds an operation and opens its name for the entry.
    GridKeys::plusAdds(m_operationsGrid, [this] {
        OperationList& operations = m_model->operations();
        const int before = operations.count();
        newOperationClick();
        if (operations.count() > before)
            m_operationsGrid->setCurrentIndex(operations.index(operations.count() - 1, OperationList::NameColumn));
    });
}

void TEditForm::saveKeyPressed()
{
    if (!m_open)
        return;
    // The focus leaves the cell being edited as a click on the button takes it: the cell's
    // text is taken (or refused) before the job is checked.
    m_saveButton->setFocus(Qt::ShortcutFocusReason);
    saveClick();
}

void TEditForm::deleteKeyPressed()
{
    if (!m_open || m_renumbering->active())
        return;
    const QWidget* focused = QApplication::focusWidget();
    if (cellBeingEdited(focused) || within(focused, m_operationsGrid) || within(focused, m_sequenceForm))
        return;
    const tSST* selected = m_model->record(m_model->selectedBolt());
    if (!selected)
        return;
    if (m_prompt.confirmYesNo(_("Delete task %1?").arg(selected->name)))
        deleteTaskClick();
}
