#include "memory.h"

// <cstdlib> first: it says which C library this is (__GLIBC__)
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The thread that walks the heaps once the program rests; started with the
// first ask, ended with the program.
class TRestTrimmer {
public:
    ~TRestTrimmer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    void Ask()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked = std::chrono::steady_clock::now();
        m_pending = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_changed.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || m_pending; });
            if (m_stop)
                return;
            // every new ask starts the rest anew
            const auto due = m_asked + std::chrono::milliseconds(RestBeforeTrimMs);
            if (m_changed.wait_until(lock, due, [this] { return m_stop; }))
                return;
            if (std::chrono::steady_clock::now() < m_asked + std::chrono::milliseconds(RestBeforeTrimMs))
                continue;
            m_pending = false;
            lock.unlock();
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_asked;
    bool m_pending = false;
    bool m_stop = false;
    std::thread m_thread;
};

TRestTrimmer& restTrimmer()
{
    static TRestTrimmer trimmer;
    return trimmer;
}

}  // namespace

void SetUpHeaps()
{
#if defined(__GLIBC__)
    // fixed thresholds: the library would otherwise raise them with every
    // large block freed (up to a 64 MB top kept on every heap)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    // Small blocks freed wait in lists of their own and join the top only
    // when a large block is asked for; one freed after it takes the top
    // back. (Through a volatile: a compiler drops a block freed unused,
    // and with it all of this.)
    void* volatile block = malloc(256 * 1024);
    free(block);
#endif
    TrimWhenAtRest();
}

void TrimHeapsNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void TrimWhenAtRest()
{
    restTrimmer().Ask();
}
