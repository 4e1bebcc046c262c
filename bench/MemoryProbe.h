#pragma once

#include <QtGlobal>

// Memory figures of this process for the benchmarks (Linux /proc).
namespace MemoryProbe {

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"), -1 when it cannot be read.
qint64 statusKb(const char* key);
// Starts a measurement: frees what can be freed and resets the peak to the current resident
// set. Returns the resident set in bytes.
qint64 startMeasure();
// The peak resident set since the last start, in bytes.
qint64 peakBytes();

} // namespace MemoryProbe
