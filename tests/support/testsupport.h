#pragma once
// What every test process shares: a scratch program folder with the embedded
// server started in it once (the library cannot be started twice in one
// process), and message boxes that record their texts and answer from a queue
// instead of waiting for a person. Tests of the core use this alone; tests of
// windows add windowtestsupport.h.

#include "message.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class QWindow;
class TMysqlObj;

class TRecordingMessages : public TMessageService {
public:
    void Message(const QString& text, bool plain) override
    {
        Texts << text;
        Plain << plain;
    }
    bool Question(const QString& text, bool yesByDefault) override
    {
        Questions << text;
        Defaults << yesByDefault;
        return Answers.isEmpty() ? false : Answers.takeFirst();
    }
    void Clear()
    {
        Texts.clear();
        Plain.clear();
        Questions.clear();
        Defaults.clear();
        Answers.clear();
    }
    QStringList Texts;
    QList<bool> Plain;
    QStringList Questions;
    QList<bool> Defaults;  // per question: whether Enter would have answered Yes
    QList<bool> Answers;  // answers to the next questions, false when empty
};

// The recorder every test process installs, as both the plain and the main
// window's message service.
TRecordingMessages& Messages();

// The scratch program folder of this test process (the program path is
// <folder>/lomviraxp, its configuration file <folder>/lomviraxp.ini).
QString TestProgramDir();

// The configuration file and the two shared connections as the main window
// sets them up, logged in as "tester".
bool OpenTestConnections();
// The same with a login that a central server also accepts (the embedded
// server takes any).
bool OpenTestConnections(const QString& user, const QString& password);
void CloseTestConnections();

// Runs work on a worker with a connection of its own, connected like the
// shared one, while the configuration file's login names no server and each
// shared connection keeps the last statement the test sent it: a core
// function that reads the login or uses a shared connection behind its
// caller's back shows here. Empty, or what went wrong.
QString RunOnOwnConnection(const std::function<void(TMysqlObj&)>& work);

// A key pressed and released as the window system reports it: queued, and
// delivered to the window's focus only when the event loop next takes input.
// Work that lets no input through (a statement) keeps it waiting meanwhile.
void QueueKey(QWindow* window, int key, const QString& text = QString(),
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Damage to a table or log file as a failing disk or a careless copy leaves
// it: 16 bytes of 0xAA at offset 100 of every page (8 KB) from page first
// on, or of the middle page only (first < 0); the file cut to a share of
// its size.
void FlipPages(const QString& file, int first);
void CutFile(const QString& file, double share);

// Lets the program wait for the user in its event loop, as it does once an
// action is over, until a damaged table it met is repaired.
void WaitForTableRepair();

// Runs the event loop until done holds, however long a busy machine takes
// to get there: a test waits for what it waits for, never for a time that
// load could outlast. A wait that never ends is ended by ctest's limit of
// the entry; meanwhile it says every minute what it waits for (what, at
// file:line). Returns at once when done holds already; false only when
// the running test failed meanwhile (in a handler of an event).
bool WaitUntil(const std::function<bool()>& done, const char* what, const char* file, int line);

// Whether expr came true (WaitUntil where a test goes on either way).
#define LOM_WAIT(expr) WaitUntil([&]() -> bool { return (expr); }, #expr, __FILE__, __LINE__)

// QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE without their limit (five
// seconds by default, which a loaded machine outlasts).
#define LOM_TRY_VERIFY(expr)                                                          \
    do {                                                                             \
        LOM_WAIT(expr);                                                              \
        QVERIFY(expr);                                                               \
    } while (false)
#define LOM_TRY_VERIFY2(expr, message)                                               \
    do {                                                                             \
        LOM_WAIT(expr);                                                              \
        QVERIFY2(expr, message);                                                     \
    } while (false)
#define LOM_TRY_COMPARE(actual, expected)                                                               \
    do {                                                                                               \
        WaitUntil([&]() -> bool { return (actual) == (expected); }, #actual " == " #expected, __FILE__, \
                  __LINE__);                                                                           \
        QCOMPARE(actual, expected);                                                                    \
    } while (false)

// The window system reports the window's geometry, as X does for the size a
// window was made at, delivered at once.
void ReportWindowGeometry(QWindow* window, const QRect& geometry);

// Sets up the scratch folder, the recorder and the embedded server.
// A fixture of years of data is made once, by the build, and shared through
// folders: with LOM_TEST_FOLDER naming a kept program folder, the scratch
// folder starts as its copy (database, settings, files) before the server
// opens it.
bool InitTestEnvironment();
void DoneTestEnvironment();

// Keeps the scratch folder at the end of this process, after the server
// stopped in order, as the folder LOM_TEST_KEEP_FOLDER names (nothing when
// it names none).
void KeepTestFolder();

// main() of a test program: the application of its kind, the environment,
// the test object, the environment's end.
#define LOM_TEST_MAIN_OF(Application, Init, TestObject)            \
    int main(int argc, char** argv)                                \
    {                                                              \
        Application app(argc, argv);                               \
        if (!Init())                                               \
            return 1;                                              \
        int rc;                                                    \
        {                                                          \
            TestObject tc;                                         \
            rc = QTest::qExec(&tc, argc, argv);                    \
        }                                                          \
        DoneTestEnvironment();                                     \
        return rc;                                                 \
    }

#define LOM_TEST_MAIN(TestObject) LOM_TEST_MAIN_OF(QGuiApplication, InitTestEnvironment, TestObject)

// A test child's start on the program folder: the program's paths set to it,
// messages and questions (answered Yes) written to standard output, where a
// failed child's report shows them, and the embedded server started.
bool StartChildServer(const QString& folder);

// Ends this process as a power loss would (SIGKILL, nothing flushed) after
// micros microseconds, from a thread of its own; nothing when micros < 0.
void KillSelfAfter(qint64 micros);

// The statement sql as the server fails it by itself, with the error code
// and text of the SQLSTATE state: raised in its place, or after it ran
// (afterIt), so that what it did stands until the failure is undone. What
// a recorded write's test seam (seam.h) sends to make a step fail for real.
QString FailingStatement(const QString& sql, const QString& state, int code, const QString& text, bool afterIt);

// The statements that fill te_ueb with count entries of athlete "d", five
// to a unit, seven units to a week from 2005-01-03 on (many pages of the
// table), each with the load steps steps; 500 rows to a statement.
QStringList SpreadEntries(int count, const QString& steps);
