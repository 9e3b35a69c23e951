#pragma once
// What the files of the recorded writes (intent.h) share, one file per job:
// the units and the recorded way (intent.cpp), the records and their
// completion (pendingwrites.cpp), the statements as the reader takes them
// (writeshape.cpp), the images that undo a failed write (undoimage.cpp),
// and the coach's words for a write that was not saved (writefailure.cpp).
// Not part of the interface.

#include "intent.h"
#include "mysqlobj.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace intentimpl {

// Runs statements without a box until the first failure; true when all ran
// (intent.cpp).
bool RunQuiet(TMysqlObj& db, const QStringList& statements);

// --- records (pendingwrites.cpp) ---

// A new record's file in the folder of the records, named so that records
// run in the order they were made.
QString NewRecordFile();
// Writes the statements as db's record into file: the file is there whole,
// or not at all (a full disk, a folder that cannot be written).
bool WriteRecord(const QString& file, const TMysqlObj& db, const QStringList& statements);
// Notes whether db's server has a record left unfinished in this session.
void MarkLeft(const TMysqlObj& db, bool left);

// --- statements (writeshape.cpp) ---

// What a statement of a write is: the verb, the table it writes, where its
// name stands, and what selects the rows it changes or removes.
struct TShape {
    QString Verb;   // UPDATE, DELETE, REPLACE or INSERT
    QString Table;
    int NameStart = 0, NameEnd = 0;
    QString Where;  // UPDATE and DELETE: the condition ("1" without one)
};
// The shape of a statement that names the table it writes after its first
// words (UPDATE t SET, REPLACE [INTO] t, INSERT [IGNORE] [INTO] t, DELETE
// FROM t [WHERE]) and reads no other (no SELECT, FROM or JOIN outside its
// texts, no comment, one statement only); false otherwise.
bool WriteShape(const QString& sql, TShape* shape);
// The keys of the rows an INSERT or REPLACE writes, each as its values in
// key order, when every row spells out its whole key in values stored as
// written (types: TableKeyTypes); false otherwise (a column left to its
// default, an expression, a row met by ON DUPLICATE KEY UPDATE).
bool SpelledKeys(const QString& sql, const TShape& shape, const QStringList& key, const QStringList& types,
                 QList<QStringList>* rows);
// Whether an UPDATE may set a column of the key (true when its assignments
// cannot be read).
bool SetsKey(const QString& sql, const TShape& shape, const QStringList& key);

// --- images (undoimage.cpp) ---

// Why the guard of a write could not be built.
struct TUnguarded {
    QString Statement;  // the statement the reader cannot take, or whose table's key was not found
    QString Error;      // the key lookup's error ("<number> - <text>"); empty for a statement not taken
};

// The guard of a write (TMysqlObj::TUnitGuard). The undo deletes every key
// the write touched and writes back the image: each touched key's row as it
// was before the write (none, when there was none), so the tables are as
// before, whichever statement failed and however far it got.
//
// Where every statement on a table touches rows its text names (it removes
// or changes rows by a condition, and leaves their keys; it writes rows
// whose whole key it spells out, and the primary key is the only unique
// one), the image is taken once, before the first statement, into a table
// kept for the connection: the rows its conditions select then and the rows
// under the keys it writes. A later statement's condition can only select a
// row an earlier one changed, whose image is kept already. The keys it
// writes are deleted by the undo only once the image is whole
// (@lom_unit_kept).
//
// Otherwise, before each statement, the rows it may touch are found by
// running it on an empty copy of its table (or on a copy of the rows its
// condition selects): their keys, and the rows stored under those keys, are
// what it can change; the image keeps each key's row as before the first
// statement that touched it, and the touched keys are listed. A table
// without a primary key is kept whole.
//
// spelled: whether the image may be taken once (not where a completion
// runs in place of failed statements). False, with why, when a statement
// is not of the forms WriteShape takes or a table's key cannot be looked
// up: the write cannot be undone and must not start.
bool BuildGuard(TMysqlObj& db, const QStringList& statements, TMysqlObj::TUnitGuard* guard, bool spelled,
                TUnguarded* why);

QString QuotedName(const QString& name);

// --- the coach's words (writefailure.cpp) ---

// What a failed write left behind.
enum class TLeft {
    Nothing,     // nothing changed: refused, or undone
    Recorded,    // what ran stands; the rest is recorded and completed before the next write
    Unrecorded,  // what ran stands, and neither the undo nor the record could be written
};
// Why a write on db failed, in the coach's words, from the connection's
// error ("<number> - <server text>"): the server's text is never shown.
QString WriteFailureReason(const TMysqlObj& db, const QString& error);
// Tells once, at that save, that the write was not saved: what and why,
// in the coach's words (error: the connection's, "<number> - <text>"), and
// what it left; the server's own text and the statement (sql) go to the
// log. A damaged table has a message of its own once it is repaired: none
// here.
void TellNotSaved(TMysqlObj& db, TWrite write, const QString& error, const QString& sql, TLeft left);
// Tells that the write was not started because it could not be undone on
// a failure, and why (the log names the statement).
void TellNotGuarded(TMysqlObj& db, TWrite write, const TUnguarded& why);
// Tells that the write was not started because its images could not be
// laid down (error: the server's), and what to do.
void TellNoImages(TMysqlObj& db, TWrite write, const QString& error, const QString& sql);

}  // namespace intentimpl
