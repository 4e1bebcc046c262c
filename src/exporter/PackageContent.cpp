/*
 * Checks step by step that a named folder is a package of this system: the folder exists, both
 * files are present and small enough, a checksum is listed and matches, and the description is
 * JSON of the expected form. The first failing step stops the reading with its message in
 * Description.error. Only the description and checksum files are opened. latest() picks the last
 * complete package in name order in an export folder.
 */
#include "exporter/PackageContent.h"

#include "exporter/ExportPackage.h"
#include "exporter/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>

namespace PackageContent {

namespace {

// The checksum SHA256SUMS gives the description; empty when it names none (or is no list).
QString listedChecksum(const QByteArray& sums)
{
    // A line is a 64-digit lower-case hex checksum, a blank, then a blank or '*' and the file
    // name, as sha256sum writes it; each line is trimmed first, so a trailing carriage return does
    // not spoil the match, and the first line naming the description wins.
    static const QRegularExpression line(QStringLiteral("^([0-9a-f]{64}) [ *](.+)$"));
    for (const QByteArray& text : sums.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text).trimmed());
        if (match.hasMatch() && match.captured(2) == ExportPackage::descriptionFileName)
            return match.captured(1);
    }
    return QString();
}

} // namespace

Description read(const QString& packageFolder)
{
    Description out;
    const QFileInfo folder(packageFolder);
    if (!folder.exists()) {
        out.error = QStringLiteral("%1 does not exist").arg(packageFolder);
        return out;
    }
    if (!folder.isDir()) {
        out.error = QStringLiteral("%1 is no package: a package is a folder").arg(packageFolder);
        return out;
    }
    const QDir dir(folder.absoluteFilePath());
    const QFileInfo description(dir.filePath(ExportPackage::descriptionFileName));
    const QFileInfo sumsFile(dir.filePath(ExportPackage::checksumFileName));
    if (!description.isFile() || !sumsFile.isFile()) {
        out.error = QStringLiteral("%1 is no export package: it lacks %2 or %3")
                        .arg(packageFolder, ExportPackage::descriptionFileName, ExportPackage::checksumFileName);
        return out;
    }
    // The sizes are checked before anything is read, so an oversized file is refused without being
    // loaded; the checksum file is held to 64 KiB.
    if (description.size() > maximumDescriptionSize || sumsFile.size() > 64 * 1024) {
        out.error = QStringLiteral("%1 is no export package of this system: its files are too large").arg(packageFolder);
        return out;
    }
    QFile sums(sumsFile.absoluteFilePath());
    QFile file(description.absoluteFilePath());
    if (!sums.open(QIODevice::ReadOnly) || !file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot read the package %1: %2").arg(packageFolder, file.errorString());
        return out;
    }
    const QString expected = listedChecksum(sums.readAll());
    if (expected.isEmpty()) {
        out.error = QStringLiteral("the package %1 is damaged: %2 lists no checksum of %3")
                        .arg(packageFolder, ExportPackage::checksumFileName, ExportPackage::descriptionFileName);
        return out;
    }
    // Reading at most the limit plus one byte caps the memory used even if the file grew after the
    // size check.
    const QByteArray bytes = file.read(maximumDescriptionSize + 1);
    Sha256 hash;
    hash.addData(bytes);
    // The hash covers exactly the bytes that are then parsed, so what was verified is what is
    // read.
    if (hash.hexResult() != expected) {
        out.error = QStringLiteral("the package %1 is damaged: %2 does not match its checksum")
                        .arg(packageFolder, ExportPackage::descriptionFileName);
        return out;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        out.error = QStringLiteral("the package %1 is damaged: %2 is no readable description (%3)")
                        .arg(packageFolder, ExportPackage::descriptionFileName,
                             parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("no object"));
        return out;
    }
    const QJsonObject content = document.object();
    // Only formatVersion 1 with jobs, families and tools arrays is accepted; a missing
    // formatVersion reads as 0 and is refused.
    if (content.value(QStringLiteral("formatVersion")).toInt() != 1 || !content.value(QStringLiteral("jobs")).isArray()
        || !content.value(QStringLiteral("families")).isArray() || !content.value(QStringLiteral("tools")).isArray()) {
        out.error = QStringLiteral("%1 is no export package of this system (its description has another form)")
                        .arg(packageFolder);
        return out;
    }
    out.content = content;
    return out;
}

QString latest(const QString& exportFolder)
{
    // Package names sort by time and revision; a folder being written starts with a point.
    static const QRegularExpression name(QStringLiteral("^[^.]"));
    // QDir::Name sorts by name, and package names sort by time, so the last entry left is the
    // newest; of "2026-12-13_11-25-58" and "2026-12-13_11-25-58-002" the revision comes last.
    QStringList folders = QDir(exportFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [&](const QString& f) {
                                     // A folder counts only if its name does not begin with a
                                     // point and it holds the checksum file, which leaves out
                                     // folders still being written.
                                     return !name.match(f).hasMatch()
                                         || !QFileInfo(QDir(QDir(exportFolder).filePath(f)).filePath(ExportPackage::checksumFileName)).isFile();
                                 }),
                  folders.end());
    return folders.isEmpty() ? QString() : QDir(exportFolder).filePath(folders.last());
}

} // namespace PackageContent
