#include "BenchArguments.h"

#include "BenchCache.h"
#include "StationGenerator.h"

#include "firebird/EngineShutdown.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <unistd.h>

void useOffscreenPlatformByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

EngineEnd::~EngineEnd()
{
    if (!EngineShutdown::run()) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(3);
    }
}

StationArguments::StationArguments(int argc, char** argv, const QString& stationName)
    : base(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(OGE_PROGRAM_DIR "/basic.fdb")),
      path(argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.filePath(stationName)),
      given(argc > 2)
{
}

bool StationArguments::prepare(const QString& generator,
                               const std::function<void(const QString& base, const QString& path)>& make)
{
    QElapsedTimer timer;
    timer.start();
    if (given) {
        if (QFileInfo::exists(path)) {
            std::printf("using %s\n", qPrintable(path));
            return true;
        }
        make(base, path);
        std::printf("made %s in %.1f s\n", qPrintable(path), timer.elapsed() / 1000.0);
        return true;
    }
    const QString baseDigest = BenchCache::fileDigest(base);
    if (baseDigest.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(base));
        return false;
    }
    const QString key = QStringLiteral("%1-g%2-%3").arg(generator).arg(StationGenerator::version).arg(baseDigest.left(12));
    const QString name = QFileInfo(path).fileName();
    bool made = false;
    const bool ok = BenchCache::provide(key, QFileInfo(path).absolutePath(), [&](const QString& dir) {
        try {
            make(base, QDir(dir).filePath(name));
            return true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
        }
        return false;
    }, &made);
    if (ok)
        std::printf("%s %s (cache %s) in %.1f s, file %.1f MB\n", made ? "made and kept" : "copied the kept",
                    qPrintable(name), qPrintable(key), timer.elapsed() / 1000.0, QFileInfo(path).size() / 1048576.0);
    return ok && QFileInfo::exists(path);
}
