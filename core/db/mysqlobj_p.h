#pragma once
// What the source files of the connection share: connecting and the database
// thread (mysqlobj.cpp), statements and their rows (mysqlquery.cpp), the
// writes of several statements, refusals and errors (mysqlunit.cpp), texts
// and dates (mysqltext.cpp), the embedded server (mysqlserver.cpp); not part
// of its interface.

#include "mysqlobj.h"
#include "windows1252.h"

#include <QByteArray>
#include <QString>

#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace mysqlimpl {

// The session options every connection sets (mysqlobj.cpp).
extern const char* const kSessionSetup;

// A handle with the options of every connection of the program, the
// shared ones as the server's own helpers (the settling of the tables, the
// progress of a long statement): the character set, and for another host
// the time limits. Null when the library has no memory for one.
st_mysql* NewHandle(bool embedded);

// The connection's character set "latin1" is Windows-1252 on the server.
inline QByteArray toDb(const QString& s)
{
    return ToWindows1252(s);
}

inline QString fromDb(const char* data, unsigned long length)
{
    return FromWindows1252(data, qsizetype(length));
}

// Calls of the window's thread into the embedded server run on the database
// thread; a worker announced to the server library (TMysqlObj::ThreadInit)
// and a connection to another host work on the caller's thread.
// whileWaiting: see RunOnDbThread.
void onServer(bool embedded, const std::function<void()>& work, bool letEventsRun = true,
              const std::function<void()>& whileWaiting = {});

// Set when the statements of this thread are to stop (TMysqlCancelScope), and
// on every thread but the one that stops the database at exit.
bool cancelled();

// Around every statement that may change stored data on the embedded
// server, on the database thread (mysqlserver.cpp): before it, the data
// folder is marked as holding changes only the log has; after it, the
// tables are settled into their files once writes have paused.
void BeforeServerWrite();
void AfterServerWrite();
// The process is being ended and the database stops from its exit handler
// (StopDatabaseAtExit, mysqlserver.cpp): no window event runs any more.
bool processEnding();
// ... and this thread is not the one that stops it.
bool processEndingElsewhere();

// Around a write of the window's thread while it waits for the database
// thread: from a moment on, a thread of its own asks the server whether the
// write waits for a table another connection holds, and the program says so
// (SetSaveWaitNotice) until the write has run.
class TSaveWaitWatch {
public:
    // login: the write's connection's, which outlives the watch
    TSaveWaitWatch(unsigned long connectionId, const TLogin& login);
    ~TSaveWaitWatch();
    TSaveWaitWatch(const TSaveWaitWatch&) = delete;
    TSaveWaitWatch& operator=(const TSaveWaitWatch&) = delete;
    // Called by the waiting caller after each turn of events.
    void Look();

private:
    struct TLook;
    std::unique_ptr<TLook> m_look;
    unsigned long m_id;
    const TLogin& m_login;
    QElapsedTimer m_clock;
    bool m_shown = false;
};

// REPAIR, OPTIMIZE and ANALYZE: no recorded write waits to be completed
// before them (mysqlquery.cpp).
bool maintenanceStatement(const QString& sql);

}  // namespace mysqlimpl
