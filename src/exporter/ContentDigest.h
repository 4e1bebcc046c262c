#pragma once

#include <QString>

class FbTransaction;

// A digest over the rows of every user table of a database as one transaction sees them:
// table and column names and every value, blobs (pictures) included. Two states of a
// database have the same digest exactly when their tables hold the same rows (the order the
// engine returns them in does not count). Throws FbError.
namespace ContentDigest {

// XXH3-128 over the values as the engine hands them out (column types included), blobs
// read piece by piece without being kept: the form new packages record.
QString of(FbTransaction& transaction);

// The form packages recorded before: SHA-256 over the values as the program reads them.
// Slower; used only to compare with such a package.
QString sha256Of(FbTransaction& transaction);

} // namespace ContentDigest
