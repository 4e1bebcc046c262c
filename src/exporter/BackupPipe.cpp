#include "exporter/BackupPipe.h"

#include "exporter/ExportError.h"
#include "exporter/PackageFile.h"
#include "firebird/FbBackup.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The pipe's name and its read end, both gone when the backup ends.
class Pipe
{
public:
    explicit Pipe(const QString& path)
        : m_name(QFile::encodeName(path))
    {
        if (::mkfifo(m_name.constData(), 0600) != 0)
            throw ExportError::system(QStringLiteral("cannot create the pipe"), path, errno);
        // Not blocking: the engine has not opened its end yet, and may never do so.
        m_fd = ::open(m_name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            const int error = errno;
            ::unlink(m_name.constData());
            throw ExportError::system(QStringLiteral("cannot open the pipe"), path, error);
        }
#ifdef F_SETPIPE_SZ
        ::fcntl(m_fd, F_SETPIPE_SZ, 1 << 20); // fewer hand-overs; the default size works too
#endif
    }
    ~Pipe()
    {
        ::close(m_fd);
        ::unlink(m_name.constData());
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int fd() const { return m_fd; }

private:
    QByteArray m_name;
    int m_fd = -1;
};

void wait(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, milliseconds);
}

} // namespace

namespace BackupPipe {

QString write(const FbBackup& backup, const QString& path, const std::function<void()>& meanwhile)
{
    Pipe pipe(path + QStringLiteral(".pipe"));
    PackageFile out(path);
    std::atomic<bool> backupEnded{false};
    std::exception_ptr storeError;

    // Reads until the engine has closed its end and the backup has ended. After a failure to
    // store, it goes on reading (and drops the bytes) so that the engine is never left waiting.
    std::thread reader([&] {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(pipe.fd(), buffer.data(), size_t(buffer.size()));
            if (n > 0) {
                if (!storeError) {
                    try {
                        out.write(QByteArray::fromRawData(buffer.constData(), int(n)));
                    } catch (...) {
                        storeError = std::current_exception();
                    }
                }
            } else if (n < 0 && errno == EAGAIN) {
                wait(pipe.fd(), 100); // the engine is writing, nothing new yet
            } else if (n < 0 && errno != EINTR) {
                if (!storeError)
                    storeError = std::make_exception_ptr(ExportError::system(QStringLiteral("cannot read"), path, errno));
                if (backupEnded)
                    return;
                wait(-1, 10);
            } else if (n == 0) {
                if (backupEnded)
                    return; // the engine's end is closed and the backup is over: all is read
                wait(-1, 10); // the engine has not opened its end yet, or the backup is ending
            }
        }
    });
    try {
        backup.writeFile(path + QStringLiteral(".pipe"), meanwhile);
    } catch (...) {
        backupEnded = true;
        reader.join();
        throw;
    }
    backupEnded = true;
    reader.join();
    if (storeError)
        std::rethrow_exception(storeError);
    out.finish();
    return out.checksum();
}

} // namespace BackupPipe
