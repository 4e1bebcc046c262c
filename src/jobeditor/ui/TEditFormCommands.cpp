// The job editor's commands: opening a job, saving, cancelling, the bolt and operation
// buttons, the picture and the job properties.
#include "jobeditor/ui/TEditForm.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobError.h"
#include "jobeditor/JobFingerprint.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobRenumbering.h"
#include "jobeditor/JobUndoHistory.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/ImagePanel.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "tools/ui/TToolsForm.h"
#include "sequence/OperationNumber.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Runs a command; what it throws is shown.
template <typename Command>
bool showingErrors(Prompt& prompt, Command command)
{
    try {
        command();
        return true;
    } catch (const JobError& error) {
        prompt.showError(error.text());
    } catch (const FbError& error) {
        prompt.showError(error.text());
    } catch (const OperationNumberError& error) {
        prompt.showError(error.text());
    }
    return false;
}

} // namespace

int TEditForm::OpenJob(int part, const QString& name)
{
    return PrepareJob(part, name) ? exec() : 7;
}

bool TEditForm::PrepareJob(int part, const QString& name)
{
    m_part = part;
    const bool prepared = showingErrors(m_prompt, [&] {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move((area.width() - width()) / 2, (area.height() - height()) / 2);
        }
        m_model->setSelectedBolt(0);
        m_model->LoadJob(part);
        m_imagePanel->setJobImage(m_model->jobImage());
        fillStageSelector();
        m_model->setStageView(-2);
        m_open = true;
        RowSet& bolts = m_model->bolts();
        if (bolts.rowCount() > 0 && bolts.currentRow() >= 0) {
            if (tSST* focused = m_model->record(bolts.value(QStringLiteral("BOLT")).toInt()))
                m_model->DrawMarker(*focused, true);
        }
        m_boltList->followDataSet();
        m_jobPanel->hide();
        setWindowTitle(_("bolting configuration:  ") + name);
        layoutImagePanel();
        m_openedContent = jobFingerprint(*m_model);
        m_history->start();
        watchChanges(true);
    });
    if (!prepared) {
        // Whatever the load had deleted before it failed comes back.
        watchChanges(false);
        m_history->clear();
        m_model->CloseJob(7);
        m_open = false;
        setWindowTitle(_("Tightening job editor"));
    } else {
        if (m_placeOnOpen.bolt != 0 || m_placeOnOpen.operationRow >= 0)
            focusProblem(m_placeOnOpen);
        if (const QString notice = m_model->loadNotice(); !notice.isEmpty()) {
            // Told once per job: what of the stored job is shared or cannot be drawn as stored.
            m_prompt.showMessage(notice);
        }
    }
    m_placeOnOpen = JobProblem{};
    return prepared;
}

void TEditForm::done(int result)
{
    // A renumbering by clicks in progress ends with the window, unapplied.
    m_renumbering->Cancel();
    if (m_open) {
        m_open = false;
        m_operationsGrid->commitEdits();
        watchChanges(false);
        m_history->clear();
        m_model->CloseJob(result);
        setWindowTitle(_("Tightening job editor"));
        // A job left without saving takes what the planner changed in the tools window on
        // the way with it: the tools window shows the tools as they are again.
        if (result != 1 && m_toolsWrittenInJob && m_picker && m_picker->toolsForm())
            m_picker->toolsForm()->ReadToolsAgain();
        m_toolsWrittenInJob = false;
    }
    QDialog::done(result);
}

bool TEditForm::jobChanged()
{
    return m_open && jobFingerprint(*m_model) != m_openedContent;
}

bool TEditForm::discardConfirmed()
{
    m_operationsGrid->commitEdits();
    return !jobChanged() || m_prompt.confirmDiscard(_("Discard the changes to this job?"));
}

void TEditForm::reject()
{
    // Esc while renumbering by clicks leaves that mode only.
    if (m_renumbering->active()) {
        m_renumbering->Cancel();
        return;
    }
    if (m_open && !discardConfirmed())
        return;
    done(2);
}

void TEditForm::saveClick()
{
    // The order clicked so far is the order saved.
    m_renumbering->Finish();
    m_operationsGrid->commitEdits();
    // What was changed up to the save is a step of its own: a save that fails leaves the
    // job as it was before it, and each change can still be undone.
    m_history->capture();
    const bool saved = showingErrors(m_prompt, [this] {
        try {
            m_model->SaveJob();
        } catch (const JobCheckError& error) {
            if (!error.problems().isEmpty())
                focusProblem(error.problems().first());
            throw;
        }
    });
    if (saved)
        done(1);
    else
        m_history->resumeAfterFailedSave();
}

void TEditForm::focusProblem(const JobProblem& problem)
{
    if (problem.operationRow >= 0 && problem.operationRow < m_model->operations().count()) {
        m_model->operations().setFocusedRow(problem.operationRow);
        m_operationsGrid->setCurrentIndex(m_model->operations().index(problem.operationRow, OperationList::NameColumn));
        m_operationsGrid->setFocus();
    } else if (problem.bolt != 0 && m_model->LocateBolt(problem.bolt)) {
        m_model->BoltRowFocused(problem.bolt);
        m_boltList->followDataSet();
        m_boltList->setFocus();
    }
}

void TEditForm::cancelClick()
{
    reject();
}

void TEditForm::changeImageClick()
{
    const QString file = m_prompt.chooseOpenFile(QString(), QString(), JobModel::pictureFilters(), 1);
    if (file.isEmpty())
        return;
    const JobModel::ImageChange outcome = m_model->ChangeImage(file);
    if (!outcome.changed && !outcome.message.isEmpty()) {
        if (outcome.error)
            m_prompt.showError(outcome.message);
        else
            m_prompt.showMessage(outcome.message);
    }
    // The picture the database holds now.
    m_imagePanel->setJobImage(m_model->jobImage());
}

void TEditForm::deleteTaskClick()
{
    m_model->DeleteBolt();
}

void TEditForm::deleteAllClick()
{
    if (m_prompt.confirmYesNo(_("Delete all! Are you sure?")))
        m_model->DeleteAllBolts();
}

void TEditForm::newOperationClick()
{
    m_operationsGrid->commitEdits();
    showingErrors(m_prompt, [this] { m_model->operations().newOperation(); });
}

void TEditForm::deleteOperationClick()
{
    m_operationsGrid->commitEdits();
    OperationList& operations = m_model->operations();
    const OperationList::DeleteCheck check = operations.checkDeleteOperation();
    if (!check.refusal.isEmpty()) {
        m_prompt.showMessage(check.refusal);
        return;
    }
    if (check.question.isEmpty() || !m_prompt.confirmOkCancel(check.question))
        return;
    showingErrors(m_prompt, [&] { operations.deleteOperation(check); });
}

void TEditForm::addReworkClick()
{
    const QString refusal = m_model->operations().addRework();
    if (!refusal.isEmpty())
        m_prompt.showMessage(refusal);
}

void TEditForm::editJobPropertiesClick()
{
    layoutImagePanel();
    m_jobPanel->show();
    m_jobPanel->raise();
}
