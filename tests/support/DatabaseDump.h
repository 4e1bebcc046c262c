#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class FbTransaction;

// The content of every user table of a database as text, for comparing two databases: table
// name -> its rows, each row its columns' values joined, the rows sorted (so that the order
// the engine returns them in does not matter). Blobs appear as the SHA-1 of their bytes.
QMap<QString, QStringList> dumpTables(FbTransaction& transaction);

// dumpTables of the database at `path`, read in a read-only snapshot of a connection of its own.
QMap<QString, QStringList> dumpDatabase(const QString& path);
