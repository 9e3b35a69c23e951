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
// A statement that fails stops the run (the connection has shown its
// message) and leaves the record for the next start. Refuses, with a
// message, when the record cannot be written (a full disk): then nothing has
// changed. True when every statement ran.
bool RunAsOne(TMysqlObj& db, const QStringList& statements);

// For a write whose own statements cannot safely run twice (moves through
// a spare key, undone on failure): records completion, statements that set
// the write's end state and may run any number of times, then calls write.
// write returns true when the tables are whole again (written, or undone by
// itself after a failure); only then the record is removed, otherwise the
// next start completes the write. Refuses like RunAsOne when the record
// cannot be written. True when write returned true.
bool RunAsOne(TMysqlObj& db, const QStringList& completion, const std::function<bool()>& write);

// At start: runs every record left for db's host and database, oldest first.
// A record whose statements fail again is set aside (renamed to ".failed")
// with one message, so it is not tried at every start. Returns the number of
// records completed.
int CompletePendingWrites(TMysqlObj& db);

// The folder of the records: ProgramDir() + "/pending".
QString PendingWritesDir();

// Rows of a table as statements that write them back exactly: "REPLACE
// table (columns) VALUES (...),(...)" in chunks, every value quoted by the
// server (NULL stays NULL). where selects the rows; empty when there are none.
QStringList RowsAsReplace(TMysqlObj& db, const QString& sourceTable, const QString& targetTable,
                          const QString& where = QString());
