#include "worker.h"

#include "damage.h"
#include "memory.h"
#include "mysqlobj.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

bool RunInWorker(const std::function<void()>& work)
{
    // the repair of a table the work met waits until the work has ended
    TDamageHold hold;
    bool damaged = false;
    std::unique_ptr<QThread> thread(QThread::create([&work, &damaged] {
        TMysqlObj::ThreadInit();
        work();
        damaged = DamageStopsThisThread();
        TMysqlObj::ThreadEnd();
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
    return !damaged;
}
