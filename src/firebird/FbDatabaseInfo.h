#pragma once

#include <QByteArray>

class FbConnection;

// What the engine tells of an attached database without a query.
namespace FbDatabaseInfo {

// When the database file was created, as its header keeps it (the engine's 8-byte
// timestamp, raw): the same for every attachment and for every copy of the file, new for a
// database created anew. Asked of the engine once per open of `connection` (a read of the
// monitoring tables instead would wait for every other attachment of the database). Empty
// when the engine does not tell. Throws FbError when the connection is closed.
QByteArray creationStamp(FbConnection& connection);

} // namespace FbDatabaseInfo
