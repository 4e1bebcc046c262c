// The job editor's picks from the tools window: a tool for a tool row, a predefined
// operation for an operation row.

#include "jobeditor/ui/TEditForm.h"

#include "base/Prompt.h"
#include "firebird/FbTransaction.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobUndoHistory.h"
#include "station/TDBModule.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "tools/ui/TToolsForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The picker's place for a cell: on the screen that shows the cell.
QPoint pickerPlace(const TToolPrgForm& picker, const QRect& cell)
{
    QScreen* screen = QGuiApplication::screenAt(cell.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return TToolPrgForm::PickerGeometry(cell, screen ? screen->availableGeometry() : QRect(), picker.openingSize()).topLeft();
}

} // namespace

void TEditForm::setToolPicker(TToolPrgForm* picker)
{
    m_picker = picker;
    m_operationsGrid->setToolPicker(picker);
}

tTightOperation TEditForm::runPicker(const QPoint& at, int mode, int toolKind)
{
    // The job is at rest before the picker: what the action does from here on is one step,
    // with whatever the planner changes in the tools window on the way.
    m_history->capture();
    FbTransaction& transaction = m_model->db().taGraficInterface();
    const quint64 before = transaction.changeSerial();
    const tTightOperation pick = m_picker->RunPicker(at.x(), at.y(), mode, toolKind);
    if (transaction.changeSerial() != before) {
        m_history->toolsWritten();
        m_toolsWrittenInJob = true;
    }
    return pick;
}

void TEditForm::pickToolClick(int row, int toolRow, const QRect& toolCell)
{
    OperationList& operations = m_model->operations();
    if (!m_picker || row < 0 || row >= operations.count())
        return;
    OperationRow& op = operations.row(row);
    if (!op.expanded || toolRow < 0 || toolRow >= op.toolCount())
        return;
    const ToolRow tools = op.toolRow(toolRow);
    if (TToolsForm* window = m_picker->toolsForm())
        window->FocusTool(tools.tool);
    const QPoint at = pickerPlace(*m_picker, toolCell);
    const tTightOperation pick = runPicker(at, 1, tools.seq == 1 ? 1 : 2);
    m_operationsGrid->commitEdits();
    if (pick.tool != 0) {
        const TToolsForm* window = m_picker->toolsForm();
        operations.applyToolPick(row, toolRow, pick, window && window->isGwkType());
    }
    m_operationsGrid->refreshToolTexts();
}

void TEditForm::pickOperationClick(int row, const QRect& nameCell)
{
    OperationList& operations = m_model->operations();
    if (!m_picker || row < 0 || row >= operations.count())
        return;
    OperationRow& op = operations.row(row);
    if (TToolsForm* window = m_picker->toolsForm(); window && op.toolCount() > 0)
        window->FocusTool(op.toolRow(0).tool);
    const QPoint at = pickerPlace(*m_picker, nameCell);
    const tTightOperation pick = runPicker(at, 2, 1);
    m_operationsGrid->commitEdits();
    QString refusal;
    operations.applyOperationPick(
        row, pick, [this](const QString& name) { m_prompt.showError(QStringLiteral("miltiple definition: ") + name); },
        &refusal);
    if (!refusal.isEmpty())
        m_prompt.showError(refusal);
    m_operationsGrid->refreshToolTexts();
}
