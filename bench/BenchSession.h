#pragma once

#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

// The session of a benchmark on a station database: a printing prompt, default settings,
// the statement pool and the database module in the program's folder (embedded engine).
//
//   BenchSession session(path);
//   if (!session.open()) return 1;
//   TDBModule& db = session.db;
struct BenchSession
{
    explicit BenchSession(const QString& path);
    // Opens the database as the editor does; false, with a line on stderr, when it fails.
    bool open();

    PrintingPrompt prompt;
    ProgramSettings settings;
    TdmDBExt pool;
    TDBModule db;
};
