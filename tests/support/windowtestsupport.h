#pragma once
// What the tests of windows add to testsupport.h: the widget application,
// the text guard every window of the program has, and input that only
// reaches what a person could reach.

#include "testsupport.h"

#include <QApplication>

class QListWidget;

// testsupport's environment plus the text guard and the reachability check:
// a key press or click that a test sends to a control nobody can see or use
// fails the test.
bool InitWindowTestEnvironment();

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
