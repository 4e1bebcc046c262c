#include "base/ProgramSettings.h"
#include "exporter/ImportProgram.h"
#include "firebird/EngineRoot.h"
#include "jobeditor/StationCheck.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

// The import program: exports the configuration of a station database and distributes it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifdef SIGPIPE
    // A pipe whose reader is gone reports an error to its writer instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const QString programDir = programDirectory();
    EngineRoot::select(programDir);
    QTextStream out(stdout);
    QTextStream err(stderr);
    ImportProgram program(programDir, out, err);
    // Each package holds what the station check finds in the database it was made of.
    program.setStationCheck([](FbTransaction& snapshot) { return StationCheck::report(StationCheck::run(snapshot)); });
    return program.run(QCoreApplication::arguments().mid(1));
}
