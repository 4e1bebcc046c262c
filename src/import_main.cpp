#include "base/InstalledLayout.h"
#include "base/ProgramSettings.h"
#include "exporter/ImportProgram.h"
#include "firebird/EngineRoot.h"
#include "firebird/EngineShutdown.h"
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
    QTextStream out(stdout);
    QTextStream err(stderr);
    // An installed program works in the user's own program folder, as the editor does.
    QStringList layoutProblems;
    const bool layoutReady = InstalledLayout::activate(&layoutProblems);
    for (const QString& problem : layoutProblems)
        err << problem << '\n';
    err.flush();
    if (!layoutReady)
        return ImportProgram::Failure;
    const QString programDir = programDirectory();
    EngineRoot::select(programDir);
    int code = 0;
    {
        ImportProgram program(programDir, out, err);
        // Each package holds what the station check finds in the database it was made of.
        program.setStationCheck([](FbTransaction& snapshot) { return StationCheck::report(StationCheck::run(snapshot)); });
        code = program.run(QCoreApplication::arguments().mid(1));
    }
    out.flush();
    err.flush();
    // Its connections are closed: the engine ends here, not in the exit handler.
    return EngineShutdown::finish(code);
}
