#pragma once
// The elapsed-time ticker behind the program's two running indicators (the
// squad reports' TMyThread and the waiting windows' busy bar): a clock and a
// timer in the main thread. Long work runs on a worker while the main thread
// waits in its event loop (report builds), or runs in the main thread and
// lets timers and painting run now and then (the database connection does so
// at its statements): either way a timer fires exactly when an indicator can
// be painted; a thread of its own would gain nothing.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TElapsedTicker : public QObject {
    Q_OBJECT
public:
    TElapsedTicker(int intervalMs, QObject* parent);

    // Restarts the clock and ticks every interval from now on.
    void StartTicking();
    void StopTicking();
    bool Ticking() const { return m_timer.isActive(); }
    // Seconds since StartTicking, without the time a message box waited
    // for the person meanwhile (the ticker stands still then); 0 before.
    double ElapsedSeconds() const;

protected:
    // Called at every tick, in the main thread.
    virtual void Tick() = 0;

private:
    void timeout();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_waited = 0;        // nanoseconds boxes waited, ended waits
    qint64 m_waitingSince = -1;  // the clock when the open box was seen first
};
