#include "endingthreads.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <mutex>

namespace {

// Never destroyed: the application waits for them in its own end, after
// static objects may have gone.
struct TEnding {
    std::mutex mutex;
    QSet<QThread*> threads;
};

TEnding& ending()
{
    static TEnding& e = *new TEnding;
    return e;
}

// Whether thread was still taken over; it is not any more.
bool release(QThread* thread)
{
    const std::lock_guard<std::mutex> lock(ending().mutex);
    return ending().threads.remove(thread);
}

void waitForEndingThreads()
{
    QSet<QThread*> threads;
    {
        const std::lock_guard<std::mutex> lock(ending().mutex);
        threads = std::exchange(ending().threads, {});
    }
    for (QThread* t : std::as_const(threads)) {
        t->wait();
        delete t;
    }
}

}  // namespace

void LetThreadEnd(QThread* thread)
{
    static const bool registered = [] {
        qAddPostRoutine(waitForEndingThreads);
        return true;
    }();
    Q_UNUSED(registered);
    {
        const std::lock_guard<std::mutex> lock(ending().mutex);
        ending().threads.insert(thread);
    }
    // deleted on the application's thread, where its end is told
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread->thread() != app->thread())
        thread->moveToThread(app->thread());
    // queued to the application's thread, and dropped with the thread object
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        if (release(thread))
            thread->deleteLater();
    });
    if (thread->isFinished() && release(thread))
        thread->deleteLater();
}
