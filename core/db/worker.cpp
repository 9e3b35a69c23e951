#include "worker.h"

#include "memory.h"
#include "mysqlobj.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

void RunInWorker(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create([&work] {
        TMysqlObj::ThreadInit();
        work();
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
}
