#pragma once
// The busy indicator of the windows that keep the user waiting (export,
// import, individual analysis, group analysis, transfer): a bar along the
// bottom of the window, hidden at rest, that shows the elapsed time as its
// caption ("07,3 ", "01:05,0 ") and fills once every ten seconds.
//
// A worker thread ("ThreadWait") only watches the clock; the bar itself is
// changed in the main thread whenever that thread lets pending events run,
// which the database connection does at every statement. So the bar keeps
// moving while the main thread builds a report.

#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>

#include <atomic>

class TBusyBar;

class TBusyThread : public QThread {
    Q_OBJECT
public:
    explicit TBusyThread(TBusyBar* bar);

protected:
    void run() override;

private:
    TBusyBar* m_bar;
};

class TBusyBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TBusyBar(QWidget* parent = nullptr);
    ~TBusyBar() override;

    // Position 0, visible, the clock started and the worker running
    // (a running indicator starts afresh).
    void Start();
    // Ends the worker and hides the bar.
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
    friend class TBusyThread;
    void post(qint64 tenths);

    QElapsedTimer m_start;
    TBusyThread* m_thread;
    std::atomic<bool> m_pending{false};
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
