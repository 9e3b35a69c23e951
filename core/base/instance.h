#pragma once
// One program per local database: a lock that the operating system lets go
// of when the process ends in any way, so a crashed run never blocks the next.

#include <QString>
#include <memory>

class QLockFile;

class TInstanceGuard {
public:
    TInstanceGuard();
    ~TInstanceGuard();
    // True when this process now holds the lock for the folder (or the lock
    // cannot be made there at all, in which case the database start decides).
    bool Acquire(const QString& folder);

private:
    std::unique_ptr<QLockFile> m_lock;
};
