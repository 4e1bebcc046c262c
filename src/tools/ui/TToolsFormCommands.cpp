// TToolsForm: the commands of the popup menus and the script edits.
#include "tools/ui/TToolsForm.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "datasource/RecordSourceError.h"
#include "datasource/TPolymorphDataSource.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"
#include "tools/ToolListModel.h"
#include "tools/ToolScript.h"
#include "tools/ToolsData.h"
#include "tools/ToolUsage.h"
#include "tools/ui/WhereUsedWindow.h"
#include "tools/ui/ToolListView.h"
#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolTypeRow.h"

void TToolsForm::NewTool()
{
    // FreeChannelNumbers is ascending, so with channels 1, 2 and 4 in use the new tool gets
    // channel 3; an empty list means all twenty channels are taken.
    const QList<int> free = FreeChannelNumbers();
    if (free.isEmpty()) {
        m_prompt.showMessage(_("Tool limits(20) exceeded!"));
        return;
    }
    const int channel = free.first();
    const int index = m_types->focusedIndex();
    ToolTypeRow* row = m_types->row(index);
    if (!row)
        return;
    // The row of tools without a type has no type id to give a new tool, so it is refused here.
    if (row->isWithoutType()) {
        m_prompt.showMessage(_("A new tool needs a tool type: choose one first."));
        return;
    }
    // A row that has no data source yet is expanded first; if it still has none, there is nowhere
    // to append the record.
    if (!row->source())
        m_types->expand(index);
    TPolymorphDataSource* source = row->source();
    if (!source)
        return;
    // Cell edits still open in the lists are committed before the new record is appended.
    m_types->commitPendingEdits();
    try {
        source->AppendRecord();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    // The appended record is then read from the row's model as its last row, so the row must be
    // expanded to have one.
    if (!row->isExpanded())
        m_types->expand(index);
    ToolListModel* model = row->model();
    const int last = model->rowCount() - 1;
    // The type cell is set as a person would (the list keeps the type), then the channel,
    // which renumbers the new tool.
    model->setData(model->index(last, model->columnOfField(QStringLiteral("TYP"))), row->typeId());
    model->setData(model->index(last, model->columnOfField(QStringLiteral("TOOL"))), channel);
    const QModelIndex first = model->index(last, model->columnOfField(QStringLiteral("TOOL")));
    // The focus ends in the channel cell, opened for editing, so the channel just chosen can be
    // changed at once from its drop-down.
    row->view()->setCurrentIndex(first);
    row->view()->setFocus();
    row->view()->edit(first);
}

void TToolsForm::DeleteTool()
{
    ToolTypeRow* row = m_types->focusedRow();
    if (!row || !row->source() || !row->view()->currentIndex().isValid())
        return; // no tool is focused
    m_types->commitPendingEdits();
    try {
        // A tool still used is refused; the jobs that use it are added to the message only when
        // the uses query finds any.
        if (ToolsData::ToolIsUsed(m_focusedTool)) {
            const QList<ToolUsage::Use> uses = ToolUsage::ofTool(m_db.taGraficInterface(), m_focusedTool);
            QString text = _("Can't delete the tool that is used in active tightening operation!");
            if (!uses.isEmpty())
                text += QLatin1Char('\n') + _("It is used by these jobs:") + QLatin1Char('\n') + ToolUsage::jobLines(uses);
            m_prompt.showMessage(text);
            return;
        }
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    if (!m_prompt.confirmOkCancel(_("Delete record?")))
        return;
    // The view's row is turned into the data source's record handle, because the source deletes by
    // handle, not by position.
    const int record = row->model()->recordHandle(row->view()->currentIndex().row());
    try {
        row->source()->DeleteRecord(record);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    } catch (const RecordSourceError& error) {
        m_prompt.showError(error.text());
    }
}

void TToolsForm::NewToolType()
{
    // An id of 0 means no new type id was given, and nothing is added.
    const int id = m_db.NextToolTypeIndex();
    if (id == 0)
        return;
    RowSet& types = m_db.qryToolType();
    try {
        // The query is brought to browse mode before the append; on any failure from there to the
        // post, the whole unposted row is cancelled.
        types.checkBrowseMode();
        types.append();
        types.setValue(QStringLiteral("FID"), id);
        types.setValue(QStringLiteral("NAME"), QStringLiteral("???"));
        types.setValue(QStringLiteral("DESCRIPTION"), QStringLiteral("0"));
        types.setValue(QStringLiteral("SCRIPT"), _("empty"));
        types.post();
    } catch (const FbError& error) {
        types.cancel();
        m_prompt.showError(error.text());
        return;
    }
    // The list takes the new type from the query's current row, the one just posted, and then
    // focuses it by its id.
    m_types->appendCurrentType();
    m_types->focusRow(m_types->indexOfType(id));
}

void TToolsForm::DeleteToolType()
{
    const int index = m_types->focusedIndex();
    ToolTypeRow* row = m_types->row(index);
    if (!row || row->isWithoutType())
        return;
    // Tools of a deleted type would keep their channels and operations unseen.
    try {
        const QStringList tools = ToolsData::ToolsOfType(row->typeId());
        if (!tools.isEmpty()) {
            m_prompt.showMessage(_("The tool type \"%1\" still has tools and is not deleted:\n%2")
                                     .arg(row->name(), tools.join(QLatin1Char('\n'))));
            return;
        }
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    if (!m_prompt.confirmOkCancel(_("Delete record?")))
        return;
    RowSet& types = m_db.qryToolType();
    try {
        // The list's row index is used as the query's row, so the list and the query must hold the
        // types in the same order.
        types.setCurrentRow(index);
        types.remove();
    } catch (const FbError&) {
        types.cancel();
        return; // refused: the type stays
    }
    m_types->removeRow(index);
    // The row now at the same place is focused, or the last one when the last type was deleted:
    // removing index 4 of 5 rows leaves 4 rows and focuses index 3.
    m_types->focusRow(qMin(index, m_types->count() - 1));
    ShowToolType();
}

void TToolsForm::MoveToolToType(int typeId)
{
    ToolTypeRow* row = m_types->focusedRow();
    const int target = m_types->indexOfType(typeId);
    // Only a tool of the row without a type can be moved, and only into a real type that the list
    // holds; a focused tool of 0 means none.
    if (!row || !row->isWithoutType() || target < 0 || m_types->row(target)->isWithoutType())
        return;
    const int tool = row->focusedTool();
    if (tool == 0)
        return;
    m_types->commitPendingEdits();
    try {
        ToolsData::SetToolType(tool, typeId);
        m_db.qryTool().reopen(); // the lists read the tools' types from it
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    m_types->rebuildType(TPolymorphDataSource::WithoutType);
    // Only a target row that already has a data source is rebuilt; FocusTool then finds the tool
    // under its new type.
    if (m_types->row(target)->source())
        m_types->rebuildType(typeId);
    FocusTool(tool);
}

void TToolsForm::scriptEdited(int index, const QString& script)
{
    ToolTypeRow* row = m_types->row(index);
    if (!row)
        return;
    // The edited text is turned into the form that is stored, with the translated "empty" as the
    // script's default.
    const QString stored = ToolScript::storedScript(script, _("empty"));
    RowSet& types = m_db.qryToolType();
    try {
        types.setCurrentRow(index);
        types.edit();
        types.setValue(QStringLiteral("SCRIPT"), stored);
        types.post();
    } catch (const FbError& error) {
        types.cancel();
        row->setScript(row->script()); // shows the stored script again
        m_prompt.showError(error.text());
        return;
    }
    row->setScript(stored);
    // The script decides whether the right-hand panel shows GWK programs or the overview, so the
    // focused type is shown again.
    if (index == m_types->focusedIndex())
        ShowToolType(index);
}

void TToolsForm::ShowToolUses()
{
    if (m_focusedTool == 0)
        return;
    // The reader reads m_focusedTool when it runs, so a later re-read after a job was edited lists
    // the uses of whichever tool is focused by then.
    ShowUses(_("Tool %1").arg(toolLabel(m_focusedTool)), [this] { return ToolUsage::ofTool(m_db.taGraficInterface(), m_focusedTool); });
}

void TToolsForm::ShowProgramUses(int tool, int program)
{
    // the program as the job editor's tool rows name it, not by its key
    QString shown = ToolDescription(tool, program).programText;
    if (shown.isEmpty())
        shown = QString::number(program);
    ShowUses(_("Program %1 of tool %2").arg(shown, toolLabel(tool)),
             [this, tool, program] { return ToolUsage::ofProgram(m_db.taGraficInterface(), tool, program); });
}

void TToolsForm::ShowUses(const QString& what, const std::function<QList<ToolUsage::Use>()>& read)
{
    // Pending edits are posted first, so the uses are read from what the lists show.
    PostPendingEdits();
    QList<ToolUsage::Use> uses;
    try {
        uses = read();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    // The window is made on first use only, with this form as parent but its own top-level frame,
    // and its signal is connected once, together with it.
    if (!m_whereUsed) {
        m_whereUsed = new WhereUsedWindow(this);
        m_whereUsed->setWindowFlag(Qt::Window);
        connect(m_whereUsed, &WhereUsedWindow::jobRequested, this, [this](int part, int bolt) {
            if (!m_openJob)
                return;
            m_openJob(part, bolt);
            // The job may have been saved with other values, steps or tools: what this tab
            // and the list of uses show is read again.
            try {
                RefreshOperationsOverview();
            } catch (const FbError& error) {
                m_prompt.showError(error.text());
                return;
            }
            if (m_whereUsed->isVisible() && m_readUses) {
                // Local copies are passed, so the arguments do not refer to the members that
                // ShowUses assigns again.
                const QString what = m_usesWhat;
                const auto read = m_readUses;
                ShowUses(what, read);
            }
        });
    }
    m_usesWhat = what;
    m_readUses = read;
    // The third argument names a use's program: the job editor's program text, or the key when
    // that text is empty and the program is not 0, so program 7 without text shows "7" and program
    // 0 shows the empty text.
    m_whereUsed->showUses(what, uses, [this](const ToolUsage::Use& use) {
        const QString text = ToolDescription(use.tool, use.program).programText;
        return text.isEmpty() && use.program != 0 ? QString::number(use.program) : text;
    });
}

// "3 (EC-Spin 1)": the number the station knows and the name the planner gave the tool.
QString TToolsForm::toolLabel(int tool) const
{
    const QString name = ToolDescription(tool, 0).toolName;
    // Without a name the label is the number alone, such as "3".
    return name.isEmpty() ? QString::number(tool) : QStringLiteral("%1 (%2)").arg(tool).arg(name);
}
