#include "base/FileCopy.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when the copy ends.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and answers the error of the close (delayed write errors show up here).
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= size_t(written);
    }
    return 0;
}

int copyContent(int from, int to, off_t size, FileCopy::Flush flush)
{
#ifdef __linux__
    // The kernel copies without passing the bytes through this process where it can, a piece
    // at a time; when the copy is to be on the disk, each piece is sent on at once, so that
    // the final flush has little left to wait for.
    static constexpr off_t piece = 16 << 20;
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(std::min(piece, size - done)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
                break; // not supported between these files: copy by reading
            return errno;
        }
        if (n == 0)
            break; // the source got shorter; what follows reads to its end
        if (flush == FileCopy::Flush::Wait)
            ::sync_file_range(to, done, n, SYNC_FILE_RANGE_WRITE);
        done += n;
    }
    // What is left (all of it where the kernel could not copy) is copied by reading.
#else
    Q_UNUSED(size);
    Q_UNUSED(flush);
#endif
    static constexpr size_t chunk = 4 << 20;
    QByteArray buffer(int(chunk), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (const int error = writeAll(to, buffer.constData(), size_t(n)))
            return error;
    }
}

int syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

namespace FileCopy {

QString temporaryNameBeside(const QString& target)
{
    static QAtomicInt counter;
    for (;;) {
        const QString name = QStringLiteral("%1.part-%2-%3")
                                 .arg(target)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(counter.fetchAndAddRelaxed(1));
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

int copyToNewFile(const QString& source, const QString& target, Flush flush)
{
    Descriptor from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        return errno;
    struct stat info;
    if (::fstat(from.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EISDIR;
    const QByteArray targetName = QFile::encodeName(target);
    Descriptor to(::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (to.get() < 0)
        return errno;
    int error = copyContent(from.get(), to.get(), info.st_size, flush);
    if (!error && flush == Flush::Wait && ::fdatasync(to.get()) != 0)
        error = errno;
    const int closeError = to.close();
    if (!error)
        error = closeError;
    if (error)
        ::unlink(targetName.constData());
    return error;
}

int replace(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return errno;
    return syncFolderOf(to);
}

} // namespace FileCopy
