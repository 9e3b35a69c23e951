#include "worker.h"

#include "damage.h"
#include "memory.h"
#include "mysqlobj.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {
// Never destroyed: the stop at exit waits here while static objects go.
struct TRunning {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
    QStringList savesWait;  // one per running work, the latest last
};
TRunning& running()
{
    static TRunning& r = *new TRunning;
    return r;
}
}  // namespace

bool RunInWorker(const std::function<void()>& work, const QString& savesWait)
{
    // the repair of a table the work met waits until the work has ended
    TDamageHold hold;
    bool damaged = false;
    {
        const std::lock_guard<std::mutex> lock(running().mutex);
        ++running().count;
        running().savesWait.append(savesWait);
    }
    std::unique_ptr<QThread> thread(QThread::create([&work, &damaged] {
        TMysqlObj::ThreadInit();
        work();
        damaged = DamageStopsThisThread();
        TMysqlObj::ThreadEnd();
        {
            const std::lock_guard<std::mutex> lock(running().mutex);
            --running().count;
        }
        running().ended.notify_all();
        // what the work took (a report's page, a print-out) goes back
        ReturnFreeMemory();
    }));
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread->start();
        loop.exec();
    } else {
        thread->start();
    }
    thread->wait();
    {
        const std::lock_guard<std::mutex> lock(running().mutex);
        running().savesWait.removeOne(savesWait);
    }
    return !damaged;
}

QString WorkerSaveWaitText()
{
    const std::lock_guard<std::mutex> lock(running().mutex);
    return running().savesWait.isEmpty() ? QString() : running().savesWait.last();
}

bool WaitForWorkers(int ms)
{
    std::unique_lock<std::mutex> lock(running().mutex);
    return running().ended.wait_for(lock, std::chrono::milliseconds(ms), [] { return running().count == 0; });
}
