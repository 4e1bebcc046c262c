#pragma once

#include <QString>

// A copy of a database file taken while the database is in use, as a consistent image of its
// committed state. A plain copy of the file could catch pages half written and open damaged;
// so the engine is asked to hold the file still while it is read (ALTER DATABASE BEGIN BACKUP:
// it writes everything due and sends further changes to a side file until END BACKUP). Work
// of transactions still open is in the image as the work of transactions that never ended,
// which the engine treats as rolled back. The image then loses the engine's "being backed
// up" mark (nbackup -F) and replaces the target in one rename, so the target either stays as
// it was or holds the whole copy. As after any file copy, the system writes the copy back to
// disk in its own time.
class DatabaseCopy
{
public:
    struct Result
    {
        int errorCode = 0; // the system's error code of a file failure, -1 for other failures
        QString detail;    // the engine's or the tool's text for a failure that is not a file's
        bool ok() const { return errorCode == 0; }
    };

    // `databaseName` as the connection holds it (a plain path or "address:path"); the file is
    // the path without the address. `target` is replaced when it exists.
    static Result copy(const QString& databaseName, const QString& user, const QString& password,
                       const QString& target);

    // Whether two paths name one file (also through links); false when either is missing.
    static bool sameFile(const QString& a, const QString& b);
};
