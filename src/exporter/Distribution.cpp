#include "exporter/Distribution.h"

#include "base/FileCopy.h"
#include "base/IniFile.h"
#include "exporter/ExportError.h"
#include "exporter/ExportPackage.h"
#include "exporter/Sha256.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace {

QByteArray readChecksums(const QString& folder)
{
    QFile file(QDir(folder).filePath(ExportPackage::checksumFileName));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The files a checksum list names, with their checksums, as sha256sum writes them
// ("<64 hex digits>  <name>" a line); empty when a line is not of that form or names a path.
QMap<QString, QString> listedFiles(const QByteArray& checksums)
{
    static const QRegularExpression line(QStringLiteral("^([0-9a-f]{64}) [ *]([^/\\\\]+)$"));
    QMap<QString, QString> files;
    for (const QByteArray& text : checksums.split('\n')) {
        if (text.isEmpty())
            continue;
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch() || match.captured(2).startsWith(QLatin1Char('.')))
            return {};
        files.insert(match.captured(2), match.captured(1));
    }
    return files;
}

QString fileChecksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    Sha256 hash;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            return QString();
        if (read == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    return hash.hexResult();
}

// The first file of `folder` that does not match the checksum list `checksums` (missing,
// unreadable or other bytes), or the list itself when it names no file; empty when all match.
QString firstMismatch(const QString& folder, const QByteArray& checksums)
{
    const QMap<QString, QString> files = listedFiles(checksums);
    if (files.isEmpty())
        return ExportPackage::checksumFileName;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (fileChecksum(QDir(folder).filePath(it.key())) != it.value())
            return it.key();
    return QString();
}

void removeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
        QDir(folder).removeRecursively();
    else if (QFileInfo(folder).isSymLink() || QFileInfo::exists(folder))
        QFile::remove(folder);
}

// Copies the package's files into the new folder `target`; throws ExportError.
void copyFiles(const QString& packageFolder, const QString& target)
{
    if (!QDir().mkdir(target))
        throw ExportError::system(QStringLiteral("cannot create the folder"), target, errno ? errno : EACCES);
    const QStringList files = QDir(packageFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        const QString to = QDir(target).filePath(file);
        if (const int error = FileCopy::copyToNewFile(QDir(packageFolder).filePath(file), to))
            throw ExportError::system(QStringLiteral("cannot copy to"), to, error);
    }
}

} // namespace

QList<Distribution::Station> Distribution::stations(const IniFile& ini, const QString& baseDir)
{
    static const QRegularExpression key(QStringLiteral("^STATION([0-9]{1,6})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<Station> stations;
    const QString section = QStringLiteral("DISTRIBUTE");
    for (const QString& name : ini.keys(section)) {
        const QRegularExpressionMatch match = key.match(name);
        const QString folder = ini.value(section, name).trimmed();
        if (!match.hasMatch() || folder.isEmpty())
            continue;
        stations.append(Station{match.captured(1).toInt(), QDir(baseDir).absoluteFilePath(folder)});
    }
    std::stable_sort(stations.begin(), stations.end(),
                     [](const Station& a, const Station& b) { return a.number < b.number; });
    return stations;
}

Distribution::Outcome Distribution::copyTo(const QString& packageFolder, const Station& station)
{
    Outcome outcome;
    outcome.station = station;
    const QFileInfo folder(station.folder);
    if (!folder.isDir()) {
        outcome.message = QStringLiteral("the folder %1 does not exist").arg(station.folder);
        return outcome;
    }
    const QString name = QFileInfo(packageFolder).fileName();
    const QString target = QDir(station.folder).filePath(name);
    const QByteArray checksums = readChecksums(packageFolder);
    // A copy counts only when every one of its files is the package's, byte for byte.
    if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink() && readChecksums(target) == checksums
        && firstMismatch(target, checksums).isEmpty()) {
        outcome.ok = true;
        outcome.message = QStringLiteral("already there");
        return outcome;
    }
    const QString suffix = QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    const QString partial = QDir(station.folder).filePath(QLatin1Char('.') + name + QStringLiteral(".partial") + suffix);
    const QString old = QDir(station.folder).filePath(QLatin1Char('.') + name + QStringLiteral(".old") + suffix);
    try {
        removeFolder(partial);
        copyFiles(packageFolder, partial);
        const QString wrong = firstMismatch(partial, checksums);
        if (!wrong.isEmpty())
            throw ExportError(QStringLiteral("the copy of %1 does not match its checksum").arg(QDir(partial).filePath(wrong)));
        const bool replacing = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
        if (replacing) {
            removeFolder(old);
            if (const int error = FileCopy::replace(target, old))
                throw ExportError::system(QStringLiteral("cannot move aside"), target, error);
        }
        if (const int error = FileCopy::replace(partial, target)) {
            if (replacing)
                FileCopy::replace(old, target);
            throw ExportError::system(QStringLiteral("cannot complete"), target, error);
        }
        if (replacing)
            removeFolder(old);
    } catch (const ExportError& error) {
        removeFolder(partial);
        outcome.message = error.text();
        return outcome;
    }
    outcome.ok = true;
    outcome.message = QStringLiteral("copied");
    return outcome;
}
