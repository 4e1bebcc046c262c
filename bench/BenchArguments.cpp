#include "BenchArguments.h"

void useOffscreenPlatformByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

StationArguments::StationArguments(int argc, char** argv, const QString& stationName)
    : base(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(OGE_PROGRAM_DIR "/basic.fdb")),
      path(argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.filePath(stationName))
{
}
