// The main window's commands that hand the database on: export and distribution through the
// import program, and "save as".

#include "app/ui/TMainForm.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "exporter/ImportCommandLine.h"
#include "exporter/ImportRun.h"
#include "firebird/DatabaseCopy.h"
#include "firebird/DatabaseName.h"
#include "station/TDBModule.h"
#include "base/ProgramSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QStatusBar>

void TMainForm::StartImportProgram(const QString& mode, const QString& databaseName)
{
    int error = 0;
    ImportRun* run = ImportRun::start(m_programDir, mode, databaseName, error, this);
    if (!run) {
        m_prompt.showError(QStringLiteral("Start '%1' error (%2) ").arg(ImportCommandLine::programFileName()).arg(error));
    } else {
        const bool distributing = mode == ImportCommandLine::distributeMode;
        statusBar()->showMessage(distributing ? _("Distributing jobs ...") : _("Exporting changes ..."));
        // The editor goes on; the program's outcome is shown in the status line when it ends.
        connect(run, &ImportRun::finished, this, [this, run, distributing](bool ok, const QString& outcome) {
            QString text;
            if (distributing)
                text = ok ? _("Distribution finished: %1") : _("Distribution failed: %1");
            else
                text = ok ? _("Export finished: %1") : _("Export failed: %1");
            statusBar()->showMessage(text.arg(outcome));
            // A long outcome is cut at the window's edge: the whole of it on hovering.
            statusBar()->setToolTip(text.arg(outcome));
            run->deleteLater();
        });
    }
    // Changes saved from now on are exported by the next run, which needs another save.
    setExportCommandsEnabled(false);
}

void TMainForm::SaveDatabaseAs()
{
    if (!m_db)
        return;
    PostPendingEdits();
    const QString source = DatabaseName::withoutServerAddress(m_db->databaseName());
    if (!QFileInfo(source).isFile())
        return;
    QString target = m_prompt.chooseSaveFile(_("save as"), QFileInfo(source).absolutePath(),
                                             {_("Database (*.fdb)")});
    if (target.isEmpty())
        return;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".fdb");
    if (DatabaseCopy::sameFile(source, target)) {
        m_prompt.showError(_("The database cannot be saved onto its own file. Choose another file name."));
        return;
    }

    // The copy holds what was committed: pending changes are saved first, or left out, as the
    // planner says. Thrown away only once the copy is there, so that a failed copy loses
    // nothing.
    const PendingAnswer answer = askAboutPendingChanges();
    if (answer == PendingAnswer::Cancel)
        return;
    if (answer == PendingAnswer::Save && !endPendingChanges(answer, true))
        return;
    const DatabaseCopy::Result copied =
        DatabaseCopy::copy(m_db->databaseName(), m_db->settings().USER, m_db->settings().PASSWORD, target);
    if (!copied.ok()) {
        QString text = QStringLiteral("Copy database failed. Error (%1) ").arg(copied.errorCode);
        if (!copied.detail.isEmpty())
            text += QLatin1Char('\n') + copied.detail;
        m_prompt.showError(text);
        return;
    }

    if (answer == PendingAnswer::Discard)
        endPendingChanges(answer, true);
    if (switchDatabase(target)) {
        AddRecentDatabase(target);
        setExportCommandsEnabled(true);
    }
    ShowDatabaseTitle();
}
