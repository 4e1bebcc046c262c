/*
 * Writes one new package file through a raw descriptor and feeds each written piece to the SHA-256
 * as it goes. The destructor removes the file unless finish() has closed it, so an exception
 * before finish() leaves no partial file behind.
 */
#include "exporter/PackageFile.h"

#include "exporter/ExportError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

PackageFile::PackageFile(const QString& path)
    : m_path(path)
{
    // O_EXCL makes an existing file an error, so no older file is overwritten; O_CLOEXEC keeps the
    // descriptor out of child processes.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw ExportError::system(QStringLiteral("cannot create"), path, errno);
}

PackageFile::~PackageFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

void PackageFile::write(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped and
        // retries after EINTR.
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ExportError::system(QStringLiteral("cannot write"), m_path, errno);
        }
        data += n;
        left -= size_t(n);
    }
    m_hash.addData(bytes);
#ifdef __linux__
    // Written pieces go on to the disk while the rest is written; finish() then waits less.
    static constexpr qint64 piece = 64 << 20;
    const qint64 end = m_size + bytes.size();
    // A flush starts each time the total crosses a 64 MiB boundary; writing from 60 MiB to 70 MiB
    // sends the bytes from the last synced point up to 70 MiB.
    if (end / piece > m_size / piece) {
        ::sync_file_range(m_fd, m_synced, end - m_synced, SYNC_FILE_RANGE_WRITE);
        m_synced = end;
    }
#endif
    m_size += bytes.size();
}

void PackageFile::finish()
{
    if (::fdatasync(m_fd) != 0)
        throw ExportError::system(QStringLiteral("cannot write"), m_path, errno);
    const int fd = m_fd;
    // m_fd is cleared before close, so the destructor neither closes nor unlinks the file again; a
    // failed close removes the file here instead.
    m_fd = -1;
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(QFile::encodeName(m_path).constData());
        throw ExportError::system(QStringLiteral("cannot write"), m_path, code);
    }
}

QString PackageFile::checksum()
{
    if (m_checksum.isEmpty())
        m_checksum = m_hash.hexResult();
    return m_checksum;
}

