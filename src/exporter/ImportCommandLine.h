#pragma once

// Layer exporter: the import program's command line, the export package (backup, readable
// description, checksums) and its distribution to the stations. Core code of both programs;
// uses base and firebird.

#include <QString>
#include <QStringList>

// The one argument the editor hands to the import program: "[<mode>=<database name>]", the
// name exactly as the editor's connection holds it (a server address included).
namespace ImportCommandLine {

// "Export changes (local)"
inline const QString importMode = QStringLiteral("import");
// "distribute jobs"
inline const QString distributeMode = QStringLiteral("distribute");

QString argument(const QString& mode, const QString& databaseName);

// The import program's file name: "ZarnImp" with the platform's executable suffix.
QString programFileName();
QString programPath(const QString& programDir);

// Starts the import program of `programDir` with the argument for `mode` and `databaseName`
// and does not wait for it. Answers 0, or the reason it could not start: ENOENT when the
// file is missing, EACCES when it is not executable, -1 when the start failed otherwise.
int start(const QString& programDir, const QString& mode, const QString& databaseName);

struct Request
{
    QString mode;         // importMode or distributeMode; empty when not understood
    QString databaseName; // as given, one pair of enclosing double quotes removed
    bool isValid() const { return !mode.isEmpty(); }
};

// Reads the program's arguments (without the program name). A name with blanks that a shell
// split into several arguments is joined again with one blank; a name in double quotes loses
// them. Anything else than "[import=<name>]" or "[distribute=<name>]" with a name is invalid.
Request parse(const QStringList& arguments);

// What the program prints for an argument it does not understand.
QString usage();

} // namespace ImportCommandLine
