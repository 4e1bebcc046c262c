#pragma once

#include <QString>

// The engine configuration of our programs. The editor keeps the station database attached
// through the embedded engine while the import program reads the same file; the engine lets
// two processes share a file only when both run it in the Classic mode. The build puts a
// folder "firebird" beside the programs: links to the installed engine's files and a
// firebird.conf of our own that selects that mode.
namespace EngineRoot {

// <programDir>/firebird
QString folderFor(const QString& programDir);

// Points the client library at that folder (environment variable FIREBIRD) when it holds a
// firebird.conf, so that this process and the programs it starts use it. Must run before the
// process's first database call: the library reads its configuration once. Answers whether
// the folder was selected.
bool select(const QString& programDir);

} // namespace EngineRoot
