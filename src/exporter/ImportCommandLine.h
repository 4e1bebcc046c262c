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
// What changed between two packages: "[diff=<package1>,<package2>]".
inline const QString diffMode = QStringLiteral("diff");

QString argument(const QString& mode, const QString& databaseName);

// The import program's file name: "ZarnImp" with the platform's executable suffix.
QString programFileName();
QString programPath(const QString& programDir);

struct Request
{
    QString mode;         // importMode or distributeMode; empty when not understood
    QString databaseName; // as given, one pair of enclosing double quotes removed
    // diffMode: the two package folders, each without one pair of enclosing double quotes.
    QString firstPackage;
    QString secondPackage;
    // Why an argument of a known mode was refused; empty otherwise.
    QString refusal;
    bool isValid() const { return !mode.isEmpty(); }
};

// Reads the program's arguments (without the program name). "[diff=<a>,<b>]" takes exactly
// two folders separated by one comma (a folder whose name holds a comma cannot be named). A name with blanks that a shell
// split into several arguments is joined again with one blank; a name in double quotes loses
// them. Anything else than "[import=<name>]" or "[distribute=<name>]" with a name is invalid,
// and so are two requests in one ("[import=a] [distribute=b]", as one argument or two).
Request parse(const QStringList& arguments);

// What the program prints for an argument it does not understand.
QString usage();

// What a run of the program did, in one line, from its exit code (-1: it crashed) and what it
// printed: the package and, for "distribute", how many stations have it; when it failed, its
// errors.
QString outcome(const QString& mode, int exitCode, const QString& output, const QString& errors);

} // namespace ImportCommandLine
