#include "instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TInstanceGuard::TInstanceGuard() = default;

TInstanceGuard::~TInstanceGuard()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TInstanceGuard::Acquire(const QString& folder)
{
    QDir().mkpath(folder);
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/lomviraxp.lock"));
    // never handed on to a child process: the lock ends with this process
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK: a living process holds it; anything else means the
        // file system keeps no locks, and the server's own lock decides
        return error != EWOULDBLOCK;
    }
    m_fd = fd;
    // who holds it, in the form older versions of the program read: their
    // check of a left-over file finds the process alive and stays away
    const QByteArray app = QCoreApplication::instance() ? QCoreApplication::applicationName().toUtf8() : QByteArray();
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + app + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, text.constData(), size_t(text.size()), 0);
    return true;
}
