#pragma once
// Elapsed-time ticker for long runs: a progress bar that runs round every
// cycle and a label with the seconds since the start, moved whenever the
// main thread lets timers and painting run (while it waits for a worker, and
// at its own statements). Stop() ends the ticker: the bar is filled and the
// object frees itself.

#include "ticker.h"

#include <QPointer>

class QLabel;
class QProgressBar;

class TMyThread : public TElapsedTicker {
    Q_OBJECT
public:
    // Starts at once; the bar's maximum becomes cycleSeconds * 100.
    TMyThread(int cycleSeconds, QLabel* label, QProgressBar* bar);
    ~TMyThread() override;

    // Ends the ticker; it frees itself once the main thread handles events.
    void Stop();

    // Shows elapsed seconds: label "<seconds with one decimal>s", bar
    // position (elapsed * 100 rounded, halves to even) modulo maximum + 1.
    void Display(double elapsedSeconds);

    static constexpr int IntervalMs = 20;

protected:
    void Tick() override;

private:
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
};
