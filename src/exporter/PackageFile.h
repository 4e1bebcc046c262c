#pragma once

#include <QByteArray>
#include <QString>

#include "exporter/Sha256.h"

// A new file of the export package, written in pieces, with its SHA-256 computed on the way.
// finish() forces it to disk. A file not finished is removed when the object goes. Failures
// throw ExportError with the system's text and code.
class PackageFile
{
public:
    explicit PackageFile(const QString& path); // creates the file; it must not exist
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    void write(const QByteArray& bytes);
    void finish();
    qint64 size() const { return m_size; }
    // Lower-case hexadecimal SHA-256 of everything written.
    QString checksum();

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_synced = 0; // bytes already sent on to the disk
    Sha256 m_hash;
    QString m_checksum;
};
