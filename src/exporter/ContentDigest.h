#pragma once

#include <QString>

class FbTransaction;

// A SHA-256 over the rows of every user table of a database as one transaction sees them:
// table and column names and every value, blobs (pictures) included. Two states of a
// database have the same digest exactly when their tables hold the same rows (the order the
// engine returns them in does not count). Throws FbError.
namespace ContentDigest {

QString of(FbTransaction& transaction);

} // namespace ContentDigest
