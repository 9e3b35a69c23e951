#pragma once
// The limits and watch points of the database layer that tests turn: the
// crash tests end the process after a chosen statement, other tests count
// statements, see how a write went, or make a limit small enough to reach
// (a full disk, a server that does not answer). The program reads them and
// never changes them: the values below are its own. The one way to change
// them is TTestSeam, which this layer names as its friend and which only
// tests/support defines (the source rules test refuses it anywhere else).

#include "intent.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// A step of a recorded write as it is sent to the server: one of the write's
// own statements, or of the undo of a failed one.
enum class TWriteStep { Statement, Undo };

struct TDbSeam {
    // Called after every statement the server ran, on any connection, on
    // the thread that sent it.
    std::function<void()> AfterStatement;
    // Called after every statement that may change stored data, and after
    // every statement of a unit (TMysqlObj::RunUnit: its lock and unlock
    // included, on the database thread, between them): after each step that
    // can change what a crash leaves.
    std::function<void()> AfterWrite;
    // Called with the way a recorded write of more than one statement went
    // (intent.h), once that is known.
    std::function<void(TWrite, TWriteWay)> WriteWent;
    // Called with each step of a recorded write right before it is sent, on
    // the thread that sends it: its kind, its number (the write's own
    // statements counted as they are sent, its completion's after them; the
    // undo's from 1) and its text; what it returns is sent in its place. A
    // test makes the server itself fail a chosen step with a chosen error.
    std::function<QString(TWriteStep, int, const QString&)> WriteStep;
    // A write on the embedded server is refused with a message when the data
    // folder's disk has less room than this (0: no check): the server would
    // wait for space without a word.
    qint64 MinFreeBytes = 16 * 1024 * 1024;
    // Seconds a remote connection waits for its server: to connect, and for
    // each answer while a statement runs (the client library tries a read
    // three times). The embedded server needs none.
    int ConnectTimeout = 15;
    int ReadTimeout = 60;
    // The processor seconds a trial start of the server (datafolder.h) may
    // spend before it counts as hanging.
    int ServerProbeCpuSeconds = 120;
    // Milliseconds without a write after which the embedded server's tables
    // are written to their files and the folder is recorded as settled.
    int SettleAfterMs = 200;
};

class TTestSeam;

// The values the database layer runs with.
class TDbSeams {
public:
    static const TDbSeam& Get() { return s_seam; }

private:
    friend class TTestSeam;
    static TDbSeam s_seam;
};

// The text sent for a step of a recorded write (TDbSeam::WriteStep).
inline QString SentWriteStep(TWriteStep step, int number, const QString& sql)
{
    return TDbSeams::Get().WriteStep ? TDbSeams::Get().WriteStep(step, number, sql) : sql;
}
