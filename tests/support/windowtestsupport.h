#pragma once
// What the tests of windows add to testsupport.h: the widget application,
// the text guard every window of the program has, and input that only
// reaches what a person could reach.

#include "testsupport.h"

#include <QApplication>

#include <atomic>
#include <functional>

// testsupport's environment plus the text guard and the reachability check:
// a key press or click that a test sends to a control nobody can see or use
// fails the test.
bool InitWindowTestEnvironment();

// While one lives, a statement sent from a worker thread (a report build)
// waits after it has run until Release: a test can act on the windows while
// a build is under way. The destructor releases.
class THeldBuilds {
public:
    THeldBuilds();
    ~THeldBuilds();
    THeldBuilds(const THeldBuilds&) = delete;
    THeldBuilds& operator=(const THeldBuilds&) = delete;
    // Whether a worker waits.
    bool Held() const { return m_held; }
    // Lets every worker go on, now and from now on.
    void Release() { m_release = true; }
    // The statements the workers have run so far.
    int Statements() const { return m_statements; }

private:
    std::atomic<int> m_statements{0};
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_release{false};
    std::function<void()> m_previous;
};

#define LOM_WINDOW_TEST_MAIN(TestObject)                           \
    int main(int argc, char** argv)                                \
    {                                                              \
        QApplication app(argc, argv);                              \
        if (!InitWindowTestEnvironment())                          \
            return 1;                                              \
        int rc;                                                    \
        {                                                          \
            TestObject tc;                                         \
            rc = QTest::qExec(&tc, argc, argv);                    \
        }                                                          \
        DoneTestEnvironment();                                     \
        return rc;                                                 \
    }
