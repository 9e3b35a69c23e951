#pragma once
// Elapsed-time ticker for long runs in the main thread: a progress bar that
// runs round every cycle and a label with the seconds since the start. The
// worker thread only watches the clock; the bar and the label are updated in
// the main thread whenever it dispatches events (the database connection does
// so before every statement and fetch). Stop() ends the ticker: the bar is
// filled and the object frees itself.

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <atomic>

class QLabel;
class QProgressBar;

class TMyThread : public QThread {
    Q_OBJECT
public:
    // Starts at once; the bar's maximum becomes cycleSeconds * 100.
    TMyThread(int cycleSeconds, QLabel* label, QProgressBar* bar);
    ~TMyThread() override;

    // Asks the ticker to end; it frees itself once its thread has ended.
    void Stop();

    // Shows elapsed seconds: label "<seconds with one decimal>s", bar
    // position (elapsed * 100 rounded, halves to even) modulo maximum + 1.
    void Display(double elapsedSeconds);

    static constexpr int IntervalMs = 20;

protected:
    void run() override;

private:
    void displayUpdate();

    QElapsedTimer m_start;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
    std::atomic<bool> m_updatePending{false};
};

// The squad report's running ticker (the predecessor import keeps its own).
extern QPointer<TMyThread> MyThread;
