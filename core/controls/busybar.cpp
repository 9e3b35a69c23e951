#include "busybar.h"

#include "kvr_unit.h"

#include <QPointer>

TBusyThread::TBusyThread(TBusyBar* bar) : QThread(bar), m_bar(bar)
{
    setObjectName(QStringLiteral("ThreadWait"));
}

void TBusyThread::run()
{
    while (!isInterruptionRequested()) {
        // the reading before the pause, as the caption shows the time at
        // which the bar was last told
        const qint64 tenths = m_bar->ElapsedTenths();
        msleep(TBusyBar::IntervalMs);
        if (isInterruptionRequested())
            break;
        m_bar->post(tenths);
    }
}

TBusyBar::TBusyBar(QWidget* parent) : QProgressBar(parent), m_thread(new TBusyThread(this))
{
    setObjectName(QStringLiteral("BarWait"));
    setOrientation(Qt::Horizontal);
    setMinimum(0);
    setMaximum(100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFormat(QString());
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral(
        "QProgressBar { background-color: white; border: 1px solid rgb(0, 60, 116); border-radius: 6px; "
        "text-align: right; color: rgb(0, 60, 116); }"
        "QProgressBar::chunk { background-color: lime; width: 5px; margin-right: 1px; border-radius: 2px; }"));
    hide();
}

TBusyBar::~TBusyBar()
{
    m_thread->requestInterruption();
    m_thread->wait();
}

void TBusyBar::Start()
{
    Stop();
    setValue(0);
    setMaximum(100);
    setFormat(QString());
    show();
    m_start.start();
    m_pending = false;
    m_thread->start();
}

void TBusyBar::Stop()
{
    if (m_thread->isRunning()) {
        m_thread->requestInterruption();
        m_thread->wait();
    }
    hide();
}

bool TBusyBar::Running() const
{
    return m_thread->isRunning();
}

qint64 TBusyBar::ElapsedTenths() const
{
    if (!m_start.isValid())
        return 0;
    return static_cast<qint64>(RoundHalfEven(m_start.nsecsElapsed() / 1e8));
}

QString TBusyBar::Caption(qint64 tenths)
{
    const qint64 m = tenths / 600;
    const qint64 s = (tenths - 600 * m) / 10;
    const qint64 z = tenths % 10;
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text;
    if (m != 0)
        text = two(m) + QLatin1Char(':');
    return text + two(s) + QLatin1Char(',') + QString::number(z) + QLatin1Char(' ');
}

void TBusyBar::Display(qint64 tenths)
{
    setFormat(Caption(tenths));
    const int max = maximum() > 0 ? maximum() : 100;
    setValue(static_cast<int>(tenths % max) + 1);
}

void TBusyBar::post(qint64 tenths)
{
    // one update waits in the main thread's queue at most; it is dropped
    // when the indicator has been stopped meanwhile
    if (m_pending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, tenths] {
            m_pending = false;
            if (m_thread->isRunning())
                Display(tenths);
        },
        Qt::QueuedConnection);
}
