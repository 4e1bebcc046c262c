#pragma once

#include <QString>
#include <QTemporaryDir>

// What every benchmark does before it makes its application: it runs on the offscreen
// platform unless another one is chosen (QT_QPA_PLATFORM).
void useOffscreenPlatformByDefault();

// The optional arguments of the benchmarks on a generated station:
//   bench_<name> [base.fdb [station.fdb]]
// `base` is the empty station the generated one starts from (basic.fdb beside the program
// by default); `path` is the station's file (`stationName` in a temporary folder that goes
// with this object by default; a given file is made when missing and kept).
struct StationArguments
{
    StationArguments(int argc, char** argv, const QString& stationName);

    QTemporaryDir scratch;
    QString base;
    QString path;
};
