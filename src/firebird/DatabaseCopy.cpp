#include "firebird/DatabaseCopy.h"

#include "base/FileCopy.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

void runAlone(FbConnection& connection, const QString& statement)
{
    FbTransaction transaction(connection);
    transaction.start();
    FbStatement(transaction, statement).execute();
    transaction.commit();
}

// Clears the "being backed up" mark the image carries from the moment it was taken.
QString fixUp(const QString& image)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("nbackup"));
    if (tool.isEmpty())
        return QStringLiteral("The engine's tool nbackup was not found.");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {QStringLiteral("-F"), image});
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("nbackup -F did not finish: ") + process.errorString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("nbackup -F failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return QString();
}

} // namespace

DatabaseCopy::Result DatabaseCopy::copy(const QString& databaseName, const QString& user,
                                        const QString& password, const QString& target)
{
    Result result;
    const QString source = DatabaseName::withoutServerAddress(databaseName);
    if (sameFile(source, target)) {
        result.errorCode = EEXIST;
        result.detail = QStringLiteral("The copy would overwrite the database itself.");
        return result;
    }
    const QString image = FileCopy::temporaryNameBeside(target);

    FbConnection connection;
    connection.setDatabaseName(databaseName);
    connection.setCredentials(user, password);
    try {
        connection.open();
        runAlone(connection, QStringLiteral("alter database begin backup"));
    } catch (const FbError& error) {
        result.errorCode = -1;
        result.detail = error.text();
        connection.close();
        return result;
    }
    // Like any plain copy, the image is left to the system to write back: forcing a gigabyte to
    // disk would make "save as" take half as long again.
    result.errorCode = FileCopy::copyToNewFile(source, image, FileCopy::Flush::Later);
    try {
        runAlone(connection, QStringLiteral("alter database end backup"));
    } catch (const FbError& error) {
        if (result.ok()) {
            result.errorCode = -1;
            result.detail = error.text();
        }
    }
    const QString closeError = connection.close();
    if (result.ok() && !closeError.isEmpty()) {
        result.errorCode = -1;
        result.detail = closeError;
    }
    if (result.ok()) {
        result.detail = fixUp(image);
        if (!result.detail.isEmpty())
            result.errorCode = -1;
    }
    if (result.ok())
        result.errorCode = FileCopy::replace(image, target);
    if (!result.ok())
        QFile::remove(image);
    return result;
}

bool DatabaseCopy::sameFile(const QString& a, const QString& b)
{
    struct stat first;
    struct stat second;
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
