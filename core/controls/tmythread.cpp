/*
 * Drives a label and a progress bar from the ticker's elapsed seconds, repainting both at each 20
 * ms tick.
 */
#include "tmythread.h"

#include "numbers.h"

#include <QLabel>
#include <QProgressBar>

TMyThread::TMyThread(int cycleSeconds, QLabel* label, QProgressBar* bar)
    : TElapsedTicker(IntervalMs, nullptr), m_label(label), m_bar(bar)
{
    // qMax turns a cycle of 0 or less into one second, a maximum of 100.
    if (m_bar)
        m_bar->setMaximum(qMax(1, cycleSeconds) * 100);
    StartTicking();
}

TMyThread::~TMyThread()
{
    if (m_bar)
        m_bar->setValue(m_bar->maximum());
}

void TMyThread::Stop()
{
    StopTicking();
    deleteLater();
}

void TMyThread::Tick()
{
    Display(ElapsedSeconds());
    // painted now: the main thread may not return to its event loop for long
    if (m_label)
        m_label->repaint();
    if (m_bar)
        m_bar->repaint();
}

void TMyThread::Display(double elapsedSeconds)
{
    if (m_label)
        m_label->setText(FloatToDezText(1, elapsedSeconds) + QLatin1Char('s'));
    if (m_bar && m_bar->maximum() > 0) {
        const qint64 hundredths = static_cast<qint64>(RoundHalfEven(elapsedSeconds * 100));
        // The +1 keeps the bar between 1 and its maximum: at 2.5 s with a 2 s cycle, 250 % 200 + 1
        // gives 51.
        m_bar->setValue(static_cast<int>(hundredths % m_bar->maximum()) + 1);
    }
}
