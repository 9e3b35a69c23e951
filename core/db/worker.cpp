#include "worker.h"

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
