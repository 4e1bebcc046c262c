#include "exporter/ExportPackage.h"

#include "base/FileCopy.h"
#include "exporter/BackupPipe.h"
#include "exporter/ContentDigest.h"
#include "exporter/ExportError.h"
#include "exporter/PackageContent.h"
#include "exporter/PackageFile.h"
#include "exporter/PackageName.h"
#include "exporter/StationDescription.h"
#include "exporter/StationDiff.h"
#include "exporter/StationFindings.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbBackup.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <exception>
#include <thread>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A read-only snapshot of the database for one reading. The export reads on one attachment,
// a snapshot for each reading, so a later reading sees what was committed since an earlier one.
struct Snapshot
{
    FbTransaction& transaction;

    explicit Snapshot(FbConnection& connection)
        : transaction(connection.defaultTransaction())
    {
        transaction.startReadOnly();
    }
    ~Snapshot()
    {
        try {
            if (transaction.isActive())
                transaction.rollback();
        } catch (const FbError&) {
            // Only read: nothing to lose; the attachment's close ends it all the same.
        }
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
};

// Runs `work` on a thread of its own at the lowest priority and waits for it. The export reads
// the description while the engine makes the backup: the backup (its engine and the thread
// that stores it), which takes longest, keeps its cores, and the description takes what they
// leave. (At nice +5 instead of 19 the description still took a share of a busy core: over
// interleaved exports of a 1 GB station the best took 1.49-1.64 s against 1.36-1.44 s.)
void runBehindTheBackup(const std::function<void()>& work)
{
    std::exception_ptr failure;
    std::thread side([&] {
        // A thread's own priority (the id names this thread alone); lowering it needs no right.
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    side.join();
    if (failure)
        std::rethrow_exception(failure);
}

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
    return PackageName::ofStamp(stamp);
}

QString ExportPackage::readStamp(FbConnection& connection) const
{
    Snapshot snapshot(connection);
    StationDescription description(snapshot.transaction);
    const QString stamp = description.stamp();
    if (!stamp.isEmpty())
        return stamp;
    if (description.identRowCount() == 0)
        throw ExportError(QStringLiteral("The database has no row in table IDENT, where the editor keeps the save stamp "
                                         "of its last save: open and save it with the editor, which adds the row."));
    throw ExportError(QStringLiteral("The database has not been saved with the editor yet (the save stamp in table "
                                     "IDENT is empty); save it first."));
}

QString ExportPackage::readContentDigest(FbConnection& connection, bool sha256) const
{
    Snapshot snapshot(connection);
    return sha256 ? ContentDigest::sha256Of(snapshot.transaction) : ContentDigest::of(snapshot.transaction);
}

ExportPackage::RecordedDigest ExportPackage::recordedContentDigest(const QString& folder)
{
    QFile file(QDir(folder).filePath(descriptionFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    RecordedDigest recorded;
    recorded.value = description.value(contentDigestKey).toString();
    if (recorded.value.isEmpty()) {
        recorded.value = description.value(sha256ContentDigestKey).toString();
        recorded.sha256 = !recorded.value.isEmpty();
    }
    return recorded;
}

ExportPackage::Result ExportPackage::write(const Log& log) const
{
    const QString exportDir = exportFolder();
    FbConnection connection;
    connection.setDatabaseName(m_databaseName);
    connection.setCredentials(m_user, m_password);
    connection.setCodePage(m_codePage);
    connection.open();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Result result;
        result.stamp = readStamp(connection);
        const QString base = folderName(result.stamp);
        if (base.isEmpty())
            throw ExportError(QStringLiteral("The save stamp \"%1\" gives no folder name.").arg(result.stamp));
        // The latest package of this stamp holds the database as it is now, or a new one is due.
        int latest = 0;
        const QStringList folders = QDir(exportDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& folder : folders)
            latest = std::max(latest, PackageName::revisionOf(base, folder));
        QString name = base;
        if (latest > 0) {
            const QString earlier = QDir(exportDir).filePath(PackageName::revision(base, latest));
            // A package written before the present form of the digest is compared in its own form.
            const RecordedDigest recorded = recordedContentDigest(earlier);
            if (!recorded.value.isEmpty() && recorded.value == readContentDigest(connection, recorded.sha256)) {
                result.folder = earlier;
                log(QStringLiteral("package %1 exists already").arg(result.folder));
                return result;
            }
            name = PackageName::revision(base, latest + 1);
            log(QStringLiteral("the database differs from package %1 of the same save stamp \"%2\" (changed by "
                               "another program, or saved without a new stamp): writing package %3")
                    .arg(earlier, result.stamp, name));
        }
        result.folder = QDir(exportDir).filePath(name);
        errno = 0;
        if (!QDir().mkpath(exportDir))
            throw ExportError::system(QStringLiteral("cannot create the folder"), exportDir, errno ? errno : EACCES);
        const QString partial = QDir(exportDir).filePath(QLatin1Char('.') + name + QStringLiteral(".partial"));
        removeFolder(partial);
        errno = 0;
        if (!QDir().mkdir(partial))
            throw ExportError::system(QStringLiteral("cannot create the folder"), partial, errno ? errno : EACCES);
        try {
            if (!writeOnce(connection, result.stamp, partial, log)) {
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

bool ExportPackage::writeOnce(FbConnection& connection, const QString& stamp, const QString& partial,
                              const Log& log) const
{
    // The description is read while the engine makes the backup.
    bool sameSave = true;
    QString descriptionSum;
    QString checkSum;
    const auto describe = [&] {
        log(QStringLiteral("reading the configuration of %1").arg(m_databaseName));
        Snapshot snapshot(connection);
        StationDescription description(snapshot.transaction);
        if (description.stamp() != stamp) {
            sameSave = false;
            return;
        }
        const QString file = QFileInfo(DatabaseName::withoutServerAddress(m_databaseName)).fileName();
        QJsonObject content = description.build(stamp, file);
        content.insert(contentDigestKey, ContentDigest::of(snapshot.transaction));
        // What is wrong in the rows is told, and exported all the same.
        const QStringList findings = StationFindings::check(snapshot.transaction);
        content.insert(findingsKey, QJsonArray::fromStringList(findings));
        for (const QString& finding : findings)
            log(QStringLiteral("finding: ") + finding);
        if (!findings.isEmpty())
            log(QStringLiteral("%1 finding(s) in the database, written into %2; exported all the same")
                    .arg(findings.size())
                    .arg(descriptionFileName));
        // What changed since the newest package before this one, told in the log.
        const QString previous = PackageContent::latest(exportFolder());
        if (!previous.isEmpty()) {
            const PackageContent::Description before = PackageContent::read(previous);
            if (before.ok()) {
                const QString changes = StationDiff::text(StationDiff::between(before.content, content),
                                                          QFileInfo(previous).fileName(), databaseNow);
                for (const QString& line : changes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    log(line);
            } else {
                log(QStringLiteral("what changed since the last package is not known: ") + before.error);
            }
        }
        const QByteArray json = QJsonDocument(content).toJson(QJsonDocument::Indented);
        PackageFile out(QDir(partial).filePath(descriptionFileName));
        out.write(json);
        out.finish();
        descriptionSum = out.checksum();
        if (m_stationCheck) {
            PackageFile check(QDir(partial).filePath(stationCheckFileName));
            check.write(m_stationCheck(snapshot.transaction).toUtf8());
            check.finish();
            checkSum = check.checksum();
        }
    };

    log(QStringLiteral("backing up %1").arg(m_databaseName));
    const QString backupFile = QDir(partial).filePath(backupFileName);
    const FbBackup backup(m_databaseName, m_user, m_password);
    QString backupSum;
    if (DatabaseName::withoutServerAddress(m_databaseName) == m_databaseName) {
        // The embedded engine writes the bytes itself, as fast as its own tool.
        backupSum = BackupPipe::write(backup, backupFile, [&] { runBehindTheBackup(describe); });
    } else {
        // A server's engine could not write into the export folder: the bytes come here.
        describe();
        PackageFile out(backupFile);
        backup.run([&out](const QByteArray& bytes) { out.write(bytes); });
        out.finish();
        backupSum = out.checksum();
    }
    log(QStringLiteral("backup: %1 bytes").arg(QFileInfo(backupFile).size()));
    if (!sameSave || readStamp(connection) != stamp)
        return false;
    PackageFile out(QDir(partial).filePath(checksumFileName));
    QString sums = backupSum + QStringLiteral("  ") + backupFileName + QLatin1Char('\n') + descriptionSum
        + QStringLiteral("  ") + descriptionFileName + QLatin1Char('\n');
    if (!checkSum.isEmpty())
        sums += checkSum + QStringLiteral("  ") + stationCheckFileName + QLatin1Char('\n');
    out.write(sums.toLatin1());
    out.finish();
    return true;
}
