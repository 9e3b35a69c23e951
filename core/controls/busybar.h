#pragma once
// The busy indicator of the windows that keep the user waiting (export,
// import, individual analysis, group analysis, transfer): a bar along the
// bottom of the window, hidden at rest, that shows the elapsed time as its
// caption ("07,3 ", "01:05,0 ") and fills once every ten seconds.
//
// Its ticker ("ThreadWait") moves the bar whenever the main thread lets
// timers and painting run: while it waits for a report built on a worker
// (RunCancellable), and at every statement of its own (clicks and keys wait
// meanwhile).

#include "ticker.h"

#include <QProgressBar>

class TBusyBar;

class TBusyThread : public TElapsedTicker {
    Q_OBJECT
public:
    explicit TBusyThread(TBusyBar* bar);

protected:
    void Tick() override;

private:
    TBusyBar* m_bar;
};

class TBusyBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TBusyBar(QWidget* parent = nullptr);
    ~TBusyBar() override;

    // Position 0, visible, the clock started and the ticker running
    // (a running indicator starts afresh).
    void Start();
    // Ends the ticker and hides the bar.
    void Stop();
    bool Running() const;

    // Elapsed time in tenths of a second as the caption: minutes only from
    // the first minute on, each part with two digits, a blank at the end.
    static QString Caption(qint64 tenths);
    // Shows an elapsed time: the caption and the position tenths mod
    // maximum + 1.
    void Display(qint64 tenths);

    // Elapsed tenths of a second since Start, rounded half to even.
    qint64 ElapsedTenths() const;

    static constexpr int IntervalMs = 100;

private:
    TBusyThread* m_thread;
};

// Runs the busy indicator for the lifetime of the scope.
class TBusyScope {
public:
    explicit TBusyScope(TBusyBar* bar) : m_bar(bar)
    {
        if (m_bar)
            m_bar->Start();
    }
    ~TBusyScope()
    {
        if (m_bar)
            m_bar->Stop();
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TBusyBar* m_bar;
};
