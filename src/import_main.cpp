#include "base/ProgramSettings.h"
#include "exporter/ImportProgram.h"
#include "firebird/EngineRoot.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// The import program: exports the configuration of a station database and distributes it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString programDir = programDirectory();
    EngineRoot::select(programDir);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ImportProgram(programDir, out, err).run(QCoreApplication::arguments().mid(1));
}
