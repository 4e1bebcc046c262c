/*
 * Mounts a size-limited tmpfs on a folder in the constructor and detaches it in the destructor.
 * When mounting fails, it keeps the system's error text instead.
 */
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

TmpfsMount::TmpfsMount(const QString& folder, int kilobytes, Mode mode)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    const unsigned long flags = mode == ReadOnly ? MS_RDONLY : 0;
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, options.constData()) != 0) {
        m_failure = QStringLiteral("cannot mount a tmpfs on %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH unmounts lazily, so files still open in the folder do not make the unmount fail.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
