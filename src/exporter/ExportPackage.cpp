#include "exporter/ExportPackage.h"

#include "base/FileCopy.h"
#include "exporter/BackupPipe.h"
#include "exporter/ExportError.h"
#include "exporter/PackageFile.h"
#include "exporter/StationDescription.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbBackup.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>

namespace {

// A read-only snapshot of the database for one reading.
struct Snapshot
{
    FbConnection connection;
    FbTransaction& transaction;

    Snapshot(const QString& name, const QString& user, const QString& password, const QString& codePage)
        : transaction(connection.defaultTransaction())
    {
        connection.setDatabaseName(name);
        connection.setCredentials(user, password);
        connection.setCodePage(codePage);
        connection.open();
        transaction.startReadOnly();
    }
    ~Snapshot()
    {
        try {
            if (transaction.isActive())
                transaction.rollback();
        } catch (const FbError&) {
            // Only read: nothing to lose; the close below ends it all the same.
        }
        connection.close();
    }
};

void removeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
        QDir(folder).removeRecursively();
}

} // namespace

ExportPackage::ExportPackage(const QString& databaseName, const QString& user, const QString& password,
                             const QString& codePage)
    : m_databaseName(databaseName), m_user(user), m_password(password), m_codePage(codePage)
{
}

QString ExportPackage::exportFolder() const
{
    const QFileInfo database(DatabaseName::withoutServerAddress(m_databaseName));
    return QDir(database.absolutePath()).filePath(QStringLiteral("export"));
}

QString ExportPackage::folderName(const QString& stamp)
{
    QString name;
    bool gap = false;
    for (const QChar c : stamp) {
        const bool kept = c.unicode() < 128 && c.isLetterOrNumber();
        if (kept) {
            if (gap && !name.isEmpty())
                name += QLatin1Char('-');
            name += c;
        }
        gap = !kept;
    }
    return name;
}

QString ExportPackage::readStamp() const
{
    Snapshot snapshot(m_databaseName, m_user, m_password, m_codePage);
    return StationDescription(snapshot.transaction).stamp();
}

ExportPackage::Result ExportPackage::write(const Log& log) const
{
    const QString exportDir = exportFolder();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Result result;
        result.stamp = readStamp();
        const QString name = folderName(result.stamp);
        if (name.isEmpty())
            throw ExportError(QStringLiteral("The database has not been saved with the editor yet (it has no save "
                                             "stamp); save it first."));
        result.folder = QDir(exportDir).filePath(name);
        if (QFileInfo(result.folder).isDir()) {
            log(QStringLiteral("package %1 exists already").arg(result.folder));
            return result;
        }
        if (!QDir().mkpath(exportDir))
            throw ExportError::system(QStringLiteral("cannot create the folder"), exportDir, errno ? errno : EACCES);
        const QString partial = QDir(exportDir).filePath(QLatin1Char('.') + name + QStringLiteral(".partial"));
        removeFolder(partial);
        if (!QDir().mkdir(partial))
            throw ExportError::system(QStringLiteral("cannot create the folder"), partial, errno ? errno : EACCES);
        try {
            if (!writeOnce(result.stamp, partial, log)) {
                removeFolder(partial);
                log(QStringLiteral("the database was saved during the export; starting again"));
                continue;
            }
        } catch (...) {
            removeFolder(partial);
            throw;
        }
        if (const int error = FileCopy::replace(partial, result.folder)) {
            removeFolder(partial);
            throw ExportError::system(QStringLiteral("cannot complete the package"), result.folder, error);
        }
        result.written = true;
        log(QStringLiteral("package %1 written").arg(result.folder));
        return result;
    }
    throw ExportError(QStringLiteral("The database was saved again during each of three exports; try later."));
}

bool ExportPackage::writeOnce(const QString& stamp, const QString& partial, const Log& log) const
{
    // The description is read while the engine makes the backup.
    bool sameSave = true;
    QString descriptionSum;
    const auto describe = [&] {
        log(QStringLiteral("reading the configuration of %1").arg(m_databaseName));
        Snapshot snapshot(m_databaseName, m_user, m_password, m_codePage);
        StationDescription description(snapshot.transaction);
        if (description.stamp() != stamp) {
            sameSave = false;
            return;
        }
        const QString file = QFileInfo(DatabaseName::withoutServerAddress(m_databaseName)).fileName();
        const QByteArray json = QJsonDocument(description.build(stamp, file)).toJson(QJsonDocument::Indented);
        PackageFile out(QDir(partial).filePath(descriptionFileName));
        out.write(json);
        out.finish();
        descriptionSum = out.checksum();
    };

    log(QStringLiteral("backing up %1").arg(m_databaseName));
    const QString backupFile = QDir(partial).filePath(backupFileName);
    const FbBackup backup(m_databaseName, m_user, m_password);
    QString backupSum;
    if (DatabaseName::withoutServerAddress(m_databaseName) == m_databaseName) {
        // The embedded engine writes the bytes itself, as fast as its own tool.
        backupSum = BackupPipe::write(backup, backupFile, describe);
    } else {
        // A server's engine could not write into the export folder: the bytes come here.
        describe();
        PackageFile out(backupFile);
        backup.run([&out](const QByteArray& bytes) { out.write(bytes); });
        out.finish();
        backupSum = out.checksum();
    }
    log(QStringLiteral("backup: %1 bytes").arg(QFileInfo(backupFile).size()));
    if (!sameSave || readStamp() != stamp)
        return false;
    PackageFile out(QDir(partial).filePath(checksumFileName));
    out.write((backupSum + QStringLiteral("  ") + backupFileName + QLatin1Char('\n') + descriptionSum
               + QStringLiteral("  ") + descriptionFileName + QLatin1Char('\n'))
                  .toLatin1());
    out.finish();
    return true;
}
