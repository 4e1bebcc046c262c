#include "base/ProgramSettings.h"
#include "exporter/ImportProgram.h"
#include "firebird/EngineRoot.h"
#include "firebird/EngineShutdown.h"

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
    const int code = ImportProgram(programDir, out, err).run(QCoreApplication::arguments().mid(1));
    out.flush();
    err.flush();
    // Its connections are closed: the engine ends here, not in the exit handler.
    return EngineShutdown::finish(code);
}
