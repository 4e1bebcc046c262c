#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard() = default;
SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::lockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("Velqon_Mutex"));
}

bool SingleInstanceGuard::claim()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // The guard lasts as long as the process: never stale by age, only when its owner is gone.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

void SingleInstanceGuard::release()
{
    if (m_lock)
        m_lock->unlock();
}
