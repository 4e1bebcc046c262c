#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Data that benchmarks make once and keep between runs (generated stations, photographs):
// a folder per key in the cache folder, with a list of its files and their digests.
//
// A run never works on the kept files: it gets copies, and every copy is checked against
// the digest recorded when the entry was made. An entry whose copy differs (changed or
// damaged since) is made anew, so no run ever sees what an earlier one did to its data.
// The key names what made the data: the benchmark, the version of its generator and the
// digest of the files it starts from; a new generator version is a new entry.
//
// The cache folder is $OGE_BENCH_CACHE, else "bench-cache" beside the programs' folder
// (inside the build folder, so it goes with it).
namespace BenchCache {

QString folder();

// The hex digest of a file's content (SHA-1: this notices change, it is no seal); empty
// when it cannot be read.
QString fileDigest(const QString& path);

// Copies the files of entry `key` into `targetDir`, after making the entry with `make`
// when it is not kept yet (make fills the folder it is given and answers whether it
// succeeded). Answers false, with a line on stderr, when nothing usable could be had.
// `*made` tells whether the entry was made in this call.
bool provide(const QString& key, const QString& targetDir, const std::function<bool(const QString& dir)>& make,
             bool* made = nullptr);

} // namespace BenchCache
