#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// A backup of a database in the engine's transportable format, made by the engine's service
// manager while the database stays in use: the server's for "address:path", the embedded
// engine's for a plain path. The backup reads one snapshot (committed work only) and runs
// without garbage collection, so it changes nothing in the database. The engine writes the
// backup file itself (writeFile), or streams the bytes to this process (run), which is much
// slower (the service hands them over a kilobyte at a time) but needs no file the engine's
// process may write, as a server's would.
class FbBackup
{
public:
    using Sink = std::function<void(const QByteArray& bytes)>;

    FbBackup(const QString& databaseName, const QString& user, const QString& password);

    // Hands the backup to `sink` piece by piece, in order. Throws FbError with the engine's
    // text when the backup fails; an exception thrown by `sink` ends the backup and passes on.
    // Answers the number of bytes handed over.
    qint64 run(const Sink& sink) const;
    // Has the engine write the backup into the new file `path`. The engine works on its own
    // while `meanwhile` (when given) runs here; an exception of `meanwhile` passes on once the
    // backup has ended. Throws FbError.
    void writeFile(const QString& path, const std::function<void()>& meanwhile = {}) const;

private:
    QString m_databaseName;
    QString m_user;
    QString m_password;
};
