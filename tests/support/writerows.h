#pragma once
// The rows of the tests over every recorded write (intent.h): the crash
// test kills each write, the failure test makes each of its statements
// fail. A row is a write as the program makes it, on a program folder
// seeded with two athletes' plan and actual weeks, daily information, rows
// in every athlete table and a macrocycle with its file. Every recorded
// write has a row at least: the test programs list their rows themselves
// (ListWriteRows), which fails when a write has none, and so does the
// build, which registers one ctest entry per row.
//
// The embedded server can be started once per process, so each step runs in
// a child process of the test's executable on a copy of a seeded folder.

#include "intent.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A write: prepares what it needs (reads, temporary copies) and returns
// the write proper. Nothing of the preparation may change a stored table:
// the states compared are those of the seeded folder and of the write on it.
using TWriteRun = std::function<void()>;
struct TWriteRow {
    const char* name;
    // the recorded write the row runs; none for the conversion of an older
    // folder and the first start, whose statements are each whole by
    // themselves
    std::optional<TWrite> write;
    TWriteRun (*prepare)();
    // the row is the program's start on the folder itself: the server is not
    // started before it runs
    bool start = false;
};

// The rows, each once; only those of a recorded write when recordedOnly.
QList<const TWriteRow*> WriteRows(bool recordedOnly);
const TWriteRow* FindWriteRow(const QString& name);
// Prints the rows' names, one a line, and returns 0; fails (1), naming
// them, when a recorded write has no row or a name is taken twice.
int ListWriteRows(bool recordedOnly);

// The child's side. The program folder of a row: "seeded", "older" (the
// tables of an older program folder, which the start converts) or "empty".
inline QString RowSeed(const TWriteRow& row)
{
    return QLatin1String(row.name) == QLatin1String("conversion") ? QStringLiteral("older")
        : row.start                                                 ? QStringLiteral("empty")
                                                                    : QStringLiteral("seeded");
}
// Starts the server on the folder as a test child and opens the shared
// connections (not for a row that is the program's start itself).
bool OpenRowFolder(const QString& folder, const TWriteRow* row = nullptr);
// Stops it in order.
void CloseRowFolder();
// Fills the open folder with the seed (older: with the tables of an older
// program folder).
void SeedRowFolder(bool older);
// Prints every table that a check finds damaged ("damaged: ..."), then
// starts as the program does (what it says shows as "message: ...") and
// prints every row of the athlete tables (without the change times, which a
// completed write sets anew), the records still waiting ("pending: N") and
// the tables not yet in the crash-safe engine.
void DumpRowFolder();
