#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// An installed program lives in a folder its users cannot write in (<prefix>/lib/<name>); the
// file installed-layout.ini beside it says so and names the folder of the shared data
// (<prefix>/share/<name>: INI templates, tables/templates, the demo and empty stations).
//
// Each user then works in a program folder of their own, $XDG_DATA_HOME/<name>: it links the
// program files (the import program, the engine folder, the client library, tables) and holds
// writable copies of the stations; the INI files are the user's own in $XDG_CONFIG_HOME/<name>
// and are linked into that folder. Everything the program reads "beside the program" is then
// found there, and nothing is ever written beside the installed program.
namespace InstalledLayout {

// The marker file beside an installed program.
QString markerFileName();
// The folder name under the user's XDG data and configuration folders.
QString folderName();

struct Folders
{
    QString programFiles; // the installed program's folder
    QString share;        // the shared data folder
    QString userProgram;  // the user's program folder ($XDG_DATA_HOME/<name>)
    QString userConfig;   // the user's configuration folder ($XDG_CONFIG_HOME/<name>)
};

// The folders of an installation whose programs lie in `programFilesDir`, for the user whose
// environment is `environment` (XDG_DATA_HOME, XDG_CONFIG_HOME, HOME); false when
// `programFilesDir` holds no marker (a build folder: everything stays beside the program).
bool detect(const QString& programFilesDir, const QProcessEnvironment& environment, Folders* folders);

// Creates or brings up to date the user's folders: links that are missing or point at an
// older installation are made anew; INI files and stations are copied only when the user has
// none yet, so the user's own are never overwritten; a file the user put in place of a link is
// kept. Answers the problems met (empty when the folder is ready).
QStringList prepare(const Folders& folders);

// For the running program: when it is installed, prepares the user's program folder and makes
// programDirectory() answer it; *problems lists what could not be prepared (a missing link or
// copy: the program starts and says so). False only when there is no user folder to work in;
// the program then cannot start.
bool activate(QStringList* problems);

// The user's program folder that activate() chose; empty in a build folder.
QString activeProgramFolder();

} // namespace InstalledLayout
