#include "exporter/PackageFile.h"

#include "exporter/ExportError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

PackageFile::PackageFile(const QString& path)
    : m_path(path)
{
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
    m_size += bytes.size();
}

void PackageFile::finish()
{
    if (::fdatasync(m_fd) != 0)
        throw ExportError::system(QStringLiteral("cannot write"), m_path, errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(QFile::encodeName(m_path).constData());
        throw ExportError::system(QStringLiteral("cannot write"), m_path, code);
    }
}

QString PackageFile::checksum() const
{
    return QString::fromLatin1(m_hash.result().toHex());
}

QString PackageFile::finishWritten(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ExportError::system(QStringLiteral("cannot read"), path, errno);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    ::close(fd);
    if (error)
        throw ExportError::system(QStringLiteral("cannot read"), path, error);
    return QString::fromLatin1(hash.result().toHex());
}
