#include "ticker.h"

TElapsedTicker::TElapsedTicker(int intervalMs, QObject* parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void TElapsedTicker::StartTicking()
{
    m_clock.start();
    m_timer.start();
}

void TElapsedTicker::StopTicking()
{
    m_timer.stop();
}

double TElapsedTicker::ElapsedSeconds() const
{
    return m_clock.isValid() ? m_clock.nsecsElapsed() / 1e9 : 0.0;
}
