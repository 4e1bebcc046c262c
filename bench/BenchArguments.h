#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

// What every benchmark does before it makes its application: it runs on the offscreen
// platform unless another one is chosen (QT_QPA_PLATFORM).
void useOffscreenPlatformByDefault();

// The first object of every benchmark's main. When main ends, after every other object of
// it (the sessions, their windows, the application) is gone, the engine is shut down in
// order (EngineShutdown) instead of in the exit handler; a benchmark whose engine does not
// end in time ends at once with exit code 3.
struct EngineEnd
{
    EngineEnd() = default;
    EngineEnd(const EngineEnd&) = delete;
    EngineEnd& operator=(const EngineEnd&) = delete;
    ~EngineEnd();
};

// The optional arguments of the benchmarks on a generated station:
//   bench_<name> [base.fdb [station.fdb]]
// `base` is the empty station the generated one starts from (basic.fdb beside the program
// by default); `path` is the station's file (`stationName` in a temporary folder that goes
// with this object by default; a given file is made when missing and kept).
struct StationArguments
{
    StationArguments(int argc, char** argv, const QString& stationName);

    // Makes `path` ready with `make(base, path)`, which fills a station at a path that does
    // not exist yet and throws on failure. A given file that exists is used as it is; a
    // given one that is missing is made there. The default one is a fresh copy of the
    // station kept in the bench cache (BenchCache), keyed by `generator` (the benchmark's
    // name and the version of what makes the station: raise it whenever the station made
    // changes) and the base's digest; it is made there first when missing. Prints what was
    // done; false, with a line on stderr, when no station could be had.
    bool prepare(const QString& generator, const std::function<void(const QString& base, const QString& path)>& make);

    QTemporaryDir scratch;
    QString base;
    QString path;
    bool given = false;
};
