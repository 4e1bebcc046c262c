#include "app/ui/StationViews.h"

#include "app/ui/TMainForm.h"
#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/Translation.h"
#include "exporter/ExportPackage.h"
#include "exporter/PackageContent.h"
#include "exporter/StationDescription.h"
#include "exporter/StationDiff.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbError.h"
#include "jobeditor/ui/StationCheckWindow.h"
#include "station/TDBModule.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

StationViews::StationViews(TMainForm& main, TDBModule& db, Prompt& prompt)
    : QObject(&main), m_main(main), m_db(db), m_prompt(prompt)
{
    setObjectName(QStringLiteral("StationViews"));
    // In the Database menu after "save as", usable whenever the save commands are.
    QMenu* menu = main.findChild<QMenu*>(QStringLiteral("mnuDatabase"));
    QAction* saveChanges = main.findChild<QAction*>(QStringLiteral("mnuSaveChanges"));
    QAction* close = main.findChild<QAction*>(QStringLiteral("mnuClose"));
    m_action = new QAction(_("station check"), menu);
    m_action->setObjectName(QStringLiteral("mnuStationCheck"));
    if (menu)
        menu->insertAction(close, m_action);
    if (saveChanges) {
        m_action->setEnabled(saveChanges->isEnabled());
        connect(saveChanges, &QAction::changed, this, [this, saveChanges] { m_action->setEnabled(saveChanges->isEnabled()); });
    }
    connect(m_action, &QAction::triggered, this, [this] { RunStationCheck(); });
}

StationCheckWindow* StationViews::window()
{
    if (!m_window) {
        m_window = new StationCheckWindow(&m_main);
        m_window->setWindowFlag(Qt::Window);
        connect(m_window, &StationCheckWindow::placeRequested, this, [this](const StationCheck::Item& item) {
            if (!m_openPlace)
                return;
            m_openPlace(item);
            // Back from the job editor: what the planner saved there may have mended findings
            // or made new ones, so the list shows the station as it is now.
            if (item.part != 0 && m_window->isVisible())
                RunStationCheck();
        });
    }
    return m_window;
}

int StationViews::RunStationCheck(bool showWhenNothing)
{
    if (!m_db.isConnected())
        return -1;
    m_main.PostPendingEdits();
    QList<StationCheck::Item> items;
    try {
        items = StationCheck::run(m_db.taGraficInterface());
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return -1;
    }
    if (!items.isEmpty() || showWhenNothing || (m_window && m_window->isVisible()))
        window()->showItems(items);
    return int(items.size());
}

QString StationViews::ChangesSinceLastExport()
{
    const ExportPackage package(m_db.databaseName(), m_db.settings().USER, m_db.settings().PASSWORD,
                                m_db.settings().CODEPAGE);
    const QString previous = PackageContent::latest(package.exportFolder());
    if (previous.isEmpty())
        return _("No package of this database has been exported yet.");
    const PackageContent::Description before = PackageContent::read(previous);
    if (!before.ok())
        return before.error;
    StationDescription now(m_db.taGraficInterface());
    const QString file = QFileInfo(DatabaseName::withoutServerAddress(m_db.databaseName())).fileName();
    // In English the window says the changes in the words the export's log writes them with.
    using StationDiff::Wording;
    const QString language = Translation::language();
    const Wording wording = language.isEmpty() || language == QLatin1String("en") ? Wording::Plain : Wording::Translated;
    return StationDiff::text(StationDiff::between(before.content, now.build(now.stamp(), file), wording),
                             QFileInfo(previous).fileName(), _("the database"), wording);
}

bool StationViews::PrepareExport()
{
    if (!m_db.isConnected())
        return false;
    // The planner decides: the check is offered, and its findings do not stop the export.
    QString checked;
    if (m_prompt.confirmYesNo(_("Check the station before it is exported?"))) {
        // An empty window is not opened for a check that found nothing: the message below says so.
        const int found = RunStationCheck(false);
        if (found > 0 && !m_prompt.confirmYesNo(_("The station check found %1 problem(s). Export all the same?").arg(found)))
            return false;
        if (found == 0)
            checked = _("The station check found nothing.") + QStringLiteral("\n\n");
    }
    QString changes;
    try {
        changes = ChangesSinceLastExport();
    } catch (const FbError& error) {
        // What could not be read is a warning; the changes themselves only inform.
        m_prompt.showWarningDetails(_("What changed since the last export:"), checked + error.text());
        return true;
    }
    m_prompt.showDetails(_("What changed since the last export:"), checked + changes);
    return true;
}
