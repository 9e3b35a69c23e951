#pragma once
// What the tests of windows add to testsupport.h: the widget application,
// the text guard every window of the program has, and input that only
// reaches what a person could reach.

#include "testsupport.h"

#include <QApplication>

#include <atomic>
#include <functional>
#include <memory>

class QFileDialog;
class QListWidget;

// testsupport's environment plus the text and window-size guards the
// program installs, and the reachability check:
// a key press or click that a test sends to a control nobody can see or use
// fails the test.
bool InitWindowTestEnvironment();

// The widget's window shown on the screen (exposed) or holding the
// keyboard (active), as QTest's waits for windows tell but without their
// limit of five seconds: false only when the test failed meanwhile.
bool WaitExposed(QWidget* w);
bool WaitActive(QWidget* w);

// Runs action on the next modal window that isIt takes once it is open,
// from that window's own event loop, as the person in front of it would;
// returns at once. The action waits for its window however long it takes
// to come, as long as the test function (and data row) that asked runs.
void OnModalWindow(std::function<bool(QWidget*)> isIt, std::function<void(QWidget*)> action);

// The same for the next modal window that is a T (QWidget: any).
template <class T>
void OnModal(std::function<void(T*)> action)
{
    OnModalWindow([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                  [action](QWidget* w) { action(static_cast<T*>(w)); });
}

// Answers the next file dialog that opens as a person does: puts the file
// name into its name field and clicks "Save". Returns at once; the answer
// comes when the dialog is open (OnModal). Where none comes, no file is
// written.
void ChooseFileInDialog(const QString& file);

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
// Holds every part of a print-out that is read from now on (from part
// from on), on the thread that read it, until Release
// (TPrintSeam::PartRead): a test presses Esc while a part is still being
// read, or looks at the sheets of the parts before. A part read after the
// test is done passes (the holder's gate lives as long as any reader that
// holds it).
class THeldPrintParts {
public:
    explicit THeldPrintParts(int from = 0);
    ~THeldPrintParts();
    THeldPrintParts(const THeldPrintParts&) = delete;
    THeldPrintParts& operator=(const THeldPrintParts&) = delete;
    // How many parts wait now.
    int Held() const { return m_gate->held; }
    // Lets every part go on, now and from now on.
    void Release() { m_gate->release = true; }

private:
    struct TGate {
        std::atomic<int> held{0};
        std::atomic<bool> release{false};
    };
    std::shared_ptr<TGate> m_gate;
    std::function<void(int)> m_previous;
};

// Types into w as a person does on a busy machine: each character (or the
// key) is queued in the window system and reaches w's window when the
// program next takes input, whatever it is doing meanwhile. w must hold the
// focus of its window (the keys go there); false when it does not.
bool QueueTyping(QWidget* w, const QString& text);
bool QueueKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The window's control of that name and type (its Designer name); fails the
// test when there is none.
template <class T>
T* Child(const QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        QTest::qFail(name, __FILE__, __LINE__);
    return c;
}

// A person's double click on the list's item in row: a click, then the
// platform's double click (never two clicks that must come in time).
void DoubleClickItem(QListWidget* list, int row);

#define LOM_WINDOW_TEST_MAIN(TestObject) LOM_TEST_MAIN_OF(QApplication, InitWindowTestEnvironment, TestObject)
