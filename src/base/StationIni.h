#pragma once

#include <QString>

// Locates the station INI through local.ini in the program's directory:
// the path is the value of key INIFILE in `section` of local.ini, taken relative to the
// program's directory, by default tables/templates/station.ini there. Backslashes in the
// value are read as directory separators. The program's directory is put in front of every
// value that differs from the default, absolute ones included.
// `*path` receives the path; the result says whether a file exists there.
// `programDir` defaults to the running program's directory.
bool StationIniPath(const QString& section, QString* path, const QString& programDir = QString());
