#include "BenchCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>

namespace BenchCache {

namespace {

const QString manifestName = QStringLiteral("MANIFEST");
constexpr qint64 chunk = 8 << 20;

struct Listed
{
    QString name;
    QString digest;
};

// The entry's files with their digests; empty when the entry is missing or incomplete.
QList<Listed> manifest(const QString& entry)
{
    QFile file(QDir(entry).filePath(manifestName));
    QList<Listed> listed;
    if (!file.open(QIODevice::ReadOnly))
        return listed;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int blank = line.indexOf(' ');
        if (blank > 0)
            listed.append({QString::fromUtf8(line.mid(blank + 1)), QString::fromLatin1(line.left(blank))});
    }
    return listed;
}

// Copies `from` to `to` (replacing it) and answers the digest of what was read.
QString copyWithDigest(const QString& from, const QString& to)
{
    QFile in(from);
    QFile::remove(to);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer;
    for (;;) {
        buffer = in.read(chunk);
        if (buffer.isEmpty())
            break;
        hash.addData(buffer);
        if (out.write(buffer) != buffer.size())
            return QString();
    }
    if (in.error() != QFile::NoError)
        return QString();
    out.close();
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return QString::fromLatin1(hash.result().toHex());
}

bool makeEntry(const QString& entry, const std::function<bool(const QString&)>& make)
{
    const QString making = entry + QStringLiteral(".making-%1").arg(QCoreApplication::applicationPid());
    QDir(making).removeRecursively();
    if (!QDir().mkpath(making))
        return false;
    if (!make(making)) {
        QDir(making).removeRecursively();
        return false;
    }
    QByteArray list;
    for (const QString& name : QDir(making).entryList(QDir::Files, QDir::Name)) {
        const QString path = QDir(making).filePath(name);
        const QString digest = fileDigest(path);
        if (digest.isEmpty())
            return false;
        list += digest.toLatin1() + ' ' + name.toUtf8() + '\n';
        // The kept file is only ever read.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    QFile file(QDir(making).filePath(manifestName));
    if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size())
        return false;
    file.close();
    QDir(entry).removeRecursively();
    return QDir().rename(making, entry);
}

// Copies every listed file; false when one cannot be copied or differs from its digest.
bool copyEntry(const QString& entry, const QString& targetDir)
{
    const QList<Listed> files = manifest(entry);
    if (files.isEmpty())
        return false;
    for (const Listed& f : files) {
        const QString target = QDir(targetDir).filePath(f.name);
        if (copyWithDigest(QDir(entry).filePath(f.name), target) != f.digest) {
            std::fprintf(stderr, "the kept %s differs from what was made: making it anew\n", qPrintable(f.name));
            QFile::remove(target);
            return false;
        }
    }
    return true;
}

} // namespace

QString folder()
{
    const QString chosen = qEnvironmentVariable("OGE_BENCH_CACHE");
    if (!chosen.isEmpty())
        return chosen;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bench-cache"));
}

QString fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool provide(const QString& key, const QString& targetDir, const std::function<bool(const QString& dir)>& make,
             bool* made)
{
    if (made)
        *made = false;
    const QDir cache(folder());
    if (!QDir().mkpath(cache.path()) || !QDir().mkpath(targetDir)) {
        std::fprintf(stderr, "cannot make the folders %s, %s\n", qPrintable(cache.path()), qPrintable(targetDir));
        return false;
    }
    // Two benchmarks that need the same entry take turns.
    QLockFile lock(cache.filePath(key + QStringLiteral(".lock")));
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        std::fprintf(stderr, "cannot lock the cache entry %s\n", qPrintable(key));
        return false;
    }
    const QString entry = cache.filePath(key);
    if (copyEntry(entry, targetDir))
        return true;
    if (!makeEntry(entry, make)) {
        std::fprintf(stderr, "making %s failed\n", qPrintable(key));
        return false;
    }
    if (made)
        *made = true;
    return copyEntry(entry, targetDir);
}

} // namespace BenchCache
