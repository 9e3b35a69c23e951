/*
 * Counts time with a QElapsedTimer and calls Tick at each timer timeout, leaving out the spans
 * during which MessageWaiting reports an open box.
 */
#include "ticker.h"

#include "message.h"

TElapsedTicker::TElapsedTicker(int intervalMs, QObject* parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TElapsedTicker::timeout);
}

void TElapsedTicker::StartTicking()
{
    m_clock.start();
    m_waited = 0;
    m_waitingSince = -1;
    m_timer.start();
}

void TElapsedTicker::StopTicking()
{
    m_timer.stop();
}

void TElapsedTicker::timeout()
{
    // a box's own loop runs the timer: the ticker stands while it waits
    if (MessageWaiting()) {
        // Only the first tick of a wait records its start.
        if (m_waitingSince < 0)
            m_waitingSince = m_clock.nsecsElapsed();
        return;
    }
    if (m_waitingSince >= 0) {
        m_waited += m_clock.nsecsElapsed() - m_waitingSince;
        m_waitingSince = -1;
    }
    Tick();
}

double TElapsedTicker::ElapsedSeconds() const
{
    if (!m_clock.isValid())
        return 0.0;
    const qint64 now = m_clock.nsecsElapsed();
    // A wait still running is left out too, so the value stands still while the box is open.
    const qint64 waiting = m_waitingSince >= 0 ? now - m_waitingSince : 0;
    return (now - m_waited - waiting) / 1e9;
}
