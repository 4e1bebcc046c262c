#pragma once

#include "jobeditor/StationCheck.h"

#include <QObject>
#include <functional>

class Prompt;
class QAction;
class StationCheckWindow;
class TDBModule;
class TMainForm;

// The main window's views over the whole station: "station check" in the Database menu with
// its window, and, before "Export changes (local)" and "distribute jobs", the check offered
// and what changed since the last export package shown. Lives as a child of the main window.
class StationViews : public QObject
{
    Q_OBJECT
public:
    StationViews(TMainForm& main, TDBModule& db, Prompt& prompt);

    // "station check": the findings in their window; answers how many (-1 when it could not
    // run). Without `showWhenNothing` a check that found nothing opens no window (one already
    // open shows the result).
    int RunStationCheck(bool showWhenNothing = true);
    StationCheckWindow* window();
    // How the place of a finding is opened (the job editor, the family, the tool).
    void setPlaceOpener(std::function<void(const StationCheck::Item&)> open) { m_openPlace = std::move(open); }
    // What changed from the newest package in the export folder to the database as it is.
    QString ChangesSinceLastExport();
    // Before an export: the station check is offered, and what changed is shown; false when
    // the planner stopped the export.
    bool PrepareExport();

private:
    TMainForm& m_main;
    TDBModule& m_db;
    Prompt& m_prompt;
    QAction* m_action = nullptr;
    StationCheckWindow* m_window = nullptr;
    std::function<void(const StationCheck::Item&)> m_openPlace;
};
