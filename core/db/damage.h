#pragma once
// A table found damaged while the program uses it: a page whose checksum is
// wrong, a file cut short or gone, a table the engine marked as crashed.
// Every statement of every connection goes through here (TMysqlObj calls
// it), so no window shows the server's raw error and none goes on working
// on what it half read:
//  - the statement fails with an error that names the table, without a box;
//  - the rest of the action stops: every later statement of the thread fails
//    at once, without a box, until the program waits for the user again (a
//    worker's until it ends; RunInWorker then reports the work as failed);
//    an error gate (mysqlobj.h) counts it as its failure, so a write built
//    from what was read is refused whole;
//  - once the program waits for the user again, the table is repaired (on
//    the embedded server; a waiting window says so), and one message names
//    it, the rows it kept, and what to do when the repair failed; a table of
//    another server is named with what to ask its administrator.

#include <QString>
#include <QStringList>

#include <functional>

// Whether a failed statement's error (the server's number and text) is one
// of a damaged table: the engine's crash and checksum errors, a table file
// that cannot be read, opened or found.
bool IsTableDamageError(unsigned code, const QString& text);

// The program's tables (known) that a damage error concerns: those its text
// names (a file, a table), else those the statement names.
QStringList DamagedTables(const QString& text, const QString& sql, const QStringList& known);

// The connection's part: records the damage of tables of database on host
// (empty host: the embedded server) met by the statement sql with the
// server's error text, and stops the calling thread's statements.
void NoteTableDamage(const QString& host, const QString& database, const QStringList& tables, const QString& text);
// Whether the statements of this thread are stopped by damage met in this
// action (TMysqlObj refuses them).
bool DamageStopsThisThread();

// Whether damage is waiting to be repaired and reported.
bool TableDamagePending();
// Repairs and reports what was recorded. Runs by itself on the
// application's thread once it waits for the user again (no statement loop,
// no worker running, no window opened by the action still open); tests may
// call it.
void HandleTableDamage();

// While one lives (around a worker's run), the repair waits: the worker's
// statements may still hold the table.
class TDamageHold {
public:
    TDamageHold();
    ~TDamageHold();
    TDamageHold(const TDamageHold&) = delete;
    TDamageHold& operator=(const TDamageHold&) = delete;
};

// What the program shows while it repairs (two lines; both empty when done).
void SetTableRepairNotice(const std::function<void(const QString&, const QString&)>& notice);
