#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/ui/ClippedStyle.h"
#include "firebird/EngineRoot.h"
#include "firebird/EngineShutdown.h"

// One application object for all window tests, on Qt's offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Card pictures kept on disk go to a folder of the test run, never the user's own.
    QTemporaryDir cache;
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && cache.isValid())
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    // The engine mode of the programs, so that a test can hold a database the import program reads.
    EngineRoot::select(QStringLiteral(OGE_PROGRAM_DIR));
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    // Every test's connections are closed: the engine ends here, not in the exit handler.
    return EngineShutdown::finish(code);
}
