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

