/*
 * Runs database work on one worker thread that starts on first use and again after a stop. A
 * caller queues a job that points at its own function and blocks until the worker marks it done:
 * it spins briefly, then waits on a condition variable, optionally letting window events run. The
 * worker spins briefly for new jobs and then sleeps; once requested idle work is due, it runs
 * between two jobs. Jobs still queued when a stop is asked for are run before the worker ends.
 */
#include "dbthread.h"

#include "mysqlobj.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Lives on the calling thread's stack, so Run must not return before the worker has set done; work
// points at the caller's function for the same span.
struct TJob {
    const std::function<void()>* work;
    std::atomic<bool> done{false};
};

// Statements come in quick runs: both sides look for the other's answer a
// short while before they sleep, so a statement costs no wake-up of a
// sleeping thread as long as the run goes on.
constexpr auto kWorkerSpin = std::chrono::microseconds(300);
constexpr auto kCallerSpin = std::chrono::microseconds(100);
// How often a waiting caller lets window events run.
constexpr auto kPumpEvery = std::chrono::milliseconds(20);

class TDbThread {
public:
    // Blocks until work has run on the worker thread.
    void Run(const std::function<void()>& work, bool letEventsRun, const std::function<void()>& whileWaiting)
    {
        // Work that itself runs a statement is already on the worker: it runs at once, since
        // queuing it would wait for itself for ever.
        if (std::this_thread::get_id() == m_workerId.load()) {
            work();
            return;
        }
        TJob job;
        job.work = &work;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_running) {
                m_running = true;
                m_stop = false;
                m_thread = std::thread([this] { loop(); });
            }
            m_queue.push_back(&job);
            // Mirrors the queue's length so the worker's spin can poll it without the mutex.
            m_queued.fetch_add(1, std::memory_order_release);
        }
        m_wake.notify_one();
        const auto spinEnd = std::chrono::steady_clock::now() + kCallerSpin;
        while (!job.done.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() >= spinEnd) {
                waitLong(job, letEventsRun, whileWaiting);
                break;
            }
            std::this_thread::yield();
        }
    }

    // Returns at once when no worker runs, or when called from the worker, which cannot join
    // itself.
    void Stop()
    {
        std::thread t;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_running || std::this_thread::get_id() == m_workerId.load())
                return;
            m_stop = true;
            m_running = false;
            t = std::move(m_thread);
        }
        m_wake.notify_one();
        t.join();
        // Cleared after the join, so a later call from that thread id is queued rather than run
        // inline.
        m_workerId.store(std::thread::id());
    }

    // Read by the worker thread without the mutex, at the start and the end of its loop.
    std::function<void()> AtStart, AtEnd;
    // Returns whether it finished; false has the worker ask for it again after the same delay.
    std::function<bool()> IdleWork;

    // A later ask replaces the due time of an earlier one.
    void AskForIdleWork(std::chrono::milliseconds after)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            askForIdleWork(after);
        }
        // a wait for jobs alone becomes a wait for the work's time
        m_wake.notify_one();
    }

private:
    // With m_mutex held.
    void askForIdleWork(std::chrono::milliseconds after)
    {
        m_idleAfter = after;
        m_idleDue = std::chrono::steady_clock::now() + after;
        m_idleAsked = true;
    }

    // Waits in kPumpEvery slices; done is stored under the mutex, so the predicate check cannot
    // miss the worker's notify.
    void waitLong(TJob& job, bool letEventsRun, const std::function<void()>& whileWaiting)
    {
        // window events run only on the thread that owns them
        const bool pump = letEventsRun && QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread();
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!job.done.load(std::memory_order_acquire)) {
            m_finished.wait_for(lock, kPumpEvery, [&] { return job.done.load(std::memory_order_acquire); });
            if (pump && !job.done.load(std::memory_order_acquire)) {
                // The mutex is dropped so the worker can mark the job done while events and
                // whileWaiting run.
                lock.unlock();
                PumpMessages();
                if (whileWaiting)
                    whileWaiting();
                lock.lock();
            }
        }
    }

    void loop()
    {
        m_workerId.store(std::this_thread::get_id());
        if (AtStart)
            AtStart();
        for (;;) {
            const auto spinEnd = std::chrono::steady_clock::now() + kWorkerSpin;
            while (m_queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < spinEnd)
                std::this_thread::yield();
            TJob* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                const auto waiting = [this] { return !m_queue.empty() || m_stop; };
                const auto idleAsked = [this] { return m_idleAsked && bool(IdleWork); };
                // an ask for the idle work wakes the wait as well
                m_wake.wait(lock, [&] { return waiting() || idleAsked(); });
                if (idleAsked()) {
                    // the work comes between two jobs once it is due, so a
                    // long run of reads does not hold it back
                    const auto due = m_idleDue;
                    // wait_until returns false only when the due time passed with no job and no
                    // stop. Example: an ask for 50 ms with a job arriving at 10 ms returns true
                    // before the due time, so the job is taken and the next round waits again for
                    // the same due time.
                    if (!m_wake.wait_until(lock, due, waiting) || std::chrono::steady_clock::now() >= m_idleDue) {
                        // A stop with nothing queued ends the loop without the idle work.
                        if (m_stop && m_queue.empty())
                            break;
                        // asked again meanwhile: wait on
                        if (std::chrono::steady_clock::now() < m_idleDue)
                            continue;
                        m_idleAsked = false;
                        lock.unlock();
                        const bool done = IdleWork();
                        lock.lock();
                        // A new ask made while the work ran keeps its own delay.
                        if (!done && !m_idleAsked)
                            askForIdleWork(m_idleAfter);
                        continue;
                    }
                }
                // Empty here only when a stop was asked for.
                if (m_queue.empty())
                    break;
                job = m_queue.front();
                m_queue.pop_front();
                m_queued.fetch_sub(1, std::memory_order_release);
            }
            (*job->work)();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Stored under the mutex so that waitLong, between its check and its wait, cannot
                // miss it.
                job->done.store(true, std::memory_order_release);
            }
            m_finished.notify_all();
        }
        if (AtEnd)
            AtEnd();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::deque<TJob*> m_queue;
    std::atomic<int> m_queued{0};
    bool m_running = false;
    bool m_stop = false;
    bool m_idleAsked = false;
    std::chrono::steady_clock::time_point m_idleDue;
    std::chrono::milliseconds m_idleAfter{0};
    std::thread m_thread;
    std::atomic<std::thread::id> m_workerId{std::thread::id()};
};

// Never destroyed: a thread still waiting at the program's exit must not meet
// a destroyed mutex.
TDbThread& dbThread()
{
    static TDbThread* t = new TDbThread;
    return *t;
}

}  // namespace

void RunOnDbThread(const std::function<void()>& work, bool letEventsRun, const std::function<void()>& whileWaiting)
{
    dbThread().Run(work, letEventsRun, whileWaiting);
}

// The hooks take effect on the next worker start.
void SetDbThreadHooks(const std::function<void()>& atStart, const std::function<void()>& atEnd)
{
    dbThread().AtStart = atStart;
    dbThread().AtEnd = atEnd;
}

void StopDbThread()
{
    dbThread().Stop();
}

void SetDbThreadIdleWork(const std::function<bool()>& work)
{
    dbThread().IdleWork = work;
}

void AskForDbThreadIdleWork(std::chrono::milliseconds after)
{
    dbThread().AskForIdleWork(after);
}
