#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Timing helpers the benchmarks share. Times are milliseconds of the wall clock.
namespace BenchTiming {

// Runs a program to its end with its standard output discarded; -1, with the program's
// error output on stderr, when it could not start or did not end with exit code 0.
double timedRun(const QString& program, const QStringList& arguments);

// Runs `step`; -1 when it returns false.
double timed(const std::function<bool()>& step);

// The middle value (the upper one of an even count); `values` must not be empty.
double median(std::vector<double> values);

} // namespace BenchTiming
