#include <QGuiApplication>
#include <gtest/gtest.h>

#include "firebird/EngineRoot.h"
#include "firebird/EngineShutdown.h"

// Unit tests need painting and picture codecs but no windows.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine mode of the programs, so that a test can hold a database the import program reads.
    EngineRoot::select(QStringLiteral(OGE_PROGRAM_DIR));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    // Every test's connections are closed: the engine ends here, not in the exit handler.
    return EngineShutdown::finish(code);
}
