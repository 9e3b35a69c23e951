#include "tmythread.h"

#include "kvr_unit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

QPointer<TMyThread> MyThread;

TMyThread::TMyThread(int cycleSeconds, QLabel* label, QProgressBar* bar) : m_label(label), m_bar(bar)
{
    m_start.start();
    if (m_bar)
        m_bar->setMaximum(qMax(1, cycleSeconds) * 100);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start(QThread::NormalPriority);
}

TMyThread::~TMyThread()
{
    requestInterruption();
    wait();
    if (m_bar)
        m_bar->setValue(m_bar->maximum());
    QCoreApplication::processEvents();
}

void TMyThread::Stop()
{
    requestInterruption();
}

void TMyThread::run()
{
    while (!isInterruptionRequested()) {
        msleep(IntervalMs);
        // one update waits in the main thread's queue at most: a main thread
        // busy for minutes is not flooded with stale updates
        if (!m_updatePending.exchange(true))
            QMetaObject::invokeMethod(this, &TMyThread::displayUpdate, Qt::QueuedConnection);
    }
}

void TMyThread::displayUpdate()
{
    m_updatePending = false;
    if (isInterruptionRequested())
        return;
    Display(m_start.nsecsElapsed() / 1e9);
    QCoreApplication::processEvents();
}

void TMyThread::Display(double elapsedSeconds)
{
    if (m_label)
        m_label->setText(FloatToDezText(1, elapsedSeconds) + QLatin1Char('s'));
    if (m_bar && m_bar->maximum() > 0) {
        const qint64 hundredths = static_cast<qint64>(RoundHalfEven(elapsedSeconds * 100));
        m_bar->setValue(static_cast<int>(hundredths % m_bar->maximum()) + 1);
    }
}
