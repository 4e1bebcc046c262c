/*
 * Writes files for tests and takes snapshots of directory trees, so a test can check that nothing
 * under a folder changed.
 */
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool writeTestFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, just as a failed open does.
    return file.write(bytes) == bytes.size();
}

QStringList treeListing(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The time is in milliseconds, so a rewrite within the same second still changes the line
        // wherever the file system keeps that fine a time.
        entries << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting removes the iterator's visiting order, so two listings of an unchanged tree compare
    // equal.
    entries.sort();
    return entries;
}
