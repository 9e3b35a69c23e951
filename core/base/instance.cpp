#include "instance.h"

#include <QDir>
#include <QLockFile>

TInstanceGuard::TInstanceGuard() = default;
TInstanceGuard::~TInstanceGuard() = default;

bool TInstanceGuard::Acquire(const QString& folder)
{
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/lomviraxp.lock"));
    // a lock left by a process that no longer runs counts as free
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    return m_lock->error() != QLockFile::LockFailedError;
}
