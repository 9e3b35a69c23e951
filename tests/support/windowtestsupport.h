#pragma once
// What the tests of windows add to testsupport.h: the widget application,
// the text guard every window of the program has, and input that only
// reaches what a person could reach.

#include "testsupport.h"

#include <QApplication>

// testsupport's environment plus the text guard and the reachability check:
// a key press or click that a test sends to a control nobody can see or use
// fails the test.
bool InitWindowTestEnvironment();

// Answers the next file dialog that opens as a person does: puts the file
// name into its name field and clicks "Save". Returns at once; the answer
// comes when the dialog is open. A dialog that does not come within some
// seconds fails the test.
void ChooseFileInDialog(const QString& file);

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
