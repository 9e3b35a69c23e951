#pragma once
// Writes of more than one statement that a crash must not leave half done.
// The tables' engine (storage.h) keeps each statement whole but has no
// transactions over several, so the statements are first recorded in a
// file of the folder "pending" beside the data folder; then they run, and
// the record is removed. A start that finds a record (the process was killed
// or the machine went down in between) runs it again from its first
// statement before anything reads the tables. A crash therefore leaves the
// state before the write (no record yet) or, after the next start, the
// state after it.
//
// Running a record again after any part of it ran must give the same end
// state: every sequence is made of statements that set rows to given values
// (REPLACE with values, UPDATE and DELETE by key), never of statements that
// add to what is there or read temporary tables.

#include <QString>
#include <QStringList>

#include <functional>

class TMysqlObj;

// Records the statements, runs them in order on db and removes the record.
// The room on the disk is checked once beforehand: a write refused then
// (a full disk) or whose record cannot be written leaves nothing behind,
// with one message. A statement that fails stops the run (the connection
// has shown its message); when none of its writes reached the server the
// record goes too, otherwise it stays and is completed before the next
// write on that server (or at the next start), so nothing newer is ever
// written before it. True when every statement ran.
bool RunAsOne(TMysqlObj& db, const QStringList& statements);

// For a write whose own statements cannot safely run twice (moves through
// a spare key, undone on failure): records completion, statements that set
// the write's end state and may run any number of times, then calls write.
// write returns true when the tables are whole again (written, or undone by
// itself after a failure); only then the record is removed, otherwise it
// is completed like a record of RunAsOne. Refuses like RunAsOne. True when
// write returned true.
bool RunAsOne(TMysqlObj& db, const QStringList& completion, const std::function<bool()>& write);

// For a write whose statements are built from reads (rows copied through
// temporary tables, rows spelled out by RowsAsReplace): prepare runs under
// an error gate (mysqlobj.h) and returns the statements; when one of its own
// statements failed, the write is refused as a whole: nothing is written,
// the first failure was its one message. Otherwise as RunAsOne.
bool RunPreparedAsOne(TMysqlObj& db, const std::function<QStringList()>& prepare);

// At start: runs every record left for db's host and database, oldest first.
// A record whose statements fail again is set aside (renamed to ".failed")
// with one message, so it is not tried at every start. Records that cannot
// run now (a full disk) stay, with one message, and are completed before
// the first write that can. Returns the number of records completed.
int CompletePendingWrites(TMysqlObj& db);

// Before every write of db (TMysqlObj calls it): completes the records of
// db's server left unfinished in this session, oldest first. True when none
// is left waiting (completed, or set aside as at start); false when they
// cannot run now, and the write must be refused.
bool CompleteLeftWrites(TMysqlObj& db);
// Whether a record of any server was left unfinished in this session.
bool WritesLeft();

// The folder of the records: ProgramDir() + "/pending".
QString PendingWritesDir();

// Rows of a table as statements that write them back exactly: "REPLACE
// table (columns) VALUES (...),(...)" in chunks, every value quoted by the
// server (NULL stays NULL). where selects the rows; empty when there are none.
QStringList RowsAsReplace(TMysqlObj& db, const QString& sourceTable, const QString& targetTable,
                          const QString& where = QString());
