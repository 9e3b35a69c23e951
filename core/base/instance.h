#pragma once
// One program per local database: a lock that the operating system lets go
// of when the process ends in any way, so a crashed run never blocks the next.
//
// The lock is the file system's lock on the file "lomviraxp.lock" of the
// folder, not the file's contents: whatever a power loss or a full disk left
// in the file (nothing, half a line, other bytes), a file that no living
// process holds is taken over, and one that a living process holds is not.
// The file stays when the program ends: removing it would let a process that
// opened it a moment before lock a file that no longer has a name.

#include <QString>

class TInstanceGuard {
public:
    TInstanceGuard();
    ~TInstanceGuard();
    TInstanceGuard(const TInstanceGuard&) = delete;
    TInstanceGuard& operator=(const TInstanceGuard&) = delete;
    // True when this process now holds the lock for the folder (or the lock
    // cannot be made there at all, in which case the database start decides).
    bool Acquire(const QString& folder);

private:
    int m_fd = -1;
};
