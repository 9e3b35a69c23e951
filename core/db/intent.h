#pragma once
// Writes of more than one statement that a crash must not leave half done.
//
// On the embedded server a write runs as one unit of the crash-safe engine
// (storage.h): its tables locked, its statements, the tables unlocked, as
// one transaction of the engine's log. The log is synced once, at the end,
// and the next start rolls a unit that a crash broke off back to its
// beginning: a crash leaves the state before the write or the state after it.
//
// Where the engine cannot give that (a remote server, a table not yet in
// the crash-safe engine, tables another connection holds open, a statement
// that reads other tables), the write is recorded: the statements go to a
// file of the folder "pending" beside the data folder, then they run, and
// the record is removed. A start that finds a record (the process was
// killed or the machine went down in between) runs it again from its first
// statement before anything reads the tables, so a crash leaves the state
// before the write (no record yet) or, after the next start, the state
// after it.
//
// A write is whole on a failure too: the engine has no rollback while the
// process lives, so an image of the rows each statement may touch is kept
// before it runs (once, before the first, for a table whose statements name
// their rows: by keys they spell out, or by conditions that leave keys
// alone), and when a statement fails, every row the write touched is set
// back to its image (in the unit, before it ends; on the recorded way,
// before its record goes). The user is told once, at that save, what was
// not saved and why, never with the server's own text (that goes to the
// log), and nothing is left to fail again at a later save. Only when even
// the undo fails is what completes the write recorded, and completed like
// any record. A write that could not be undone does not start, with one
// message that says why: a statement the guard cannot read (the one reader
// of statement text, sqlreader.h, takes the forms UnitTables names), a
// table whose key the server does not tell, images that cannot be laid
// down (the server's temporary folder gone, its disk full).
//
// Running a record again after any part of it ran must give the same end
// state: every sequence is made of statements that set rows to given values
// (REPLACE with values, UPDATE and DELETE by key), never of statements that
// add to what is there or read temporary tables. A write whose own
// statements cannot run twice names the statements that complete it.
//
// Every recorded write has a name in the list below, and RunAsOne takes
// one: the crash test runs every name of the list (it lists them itself),
// so a write cannot be added without its row there.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TMysqlObj;

// The recorded writes: X(enumerator, name in the crash test, what the coach
// calls it: the subject of "... wurde nicht gespeichert").
#define LOM_RECORDED_WRITES(X) \
    X(PlanToActual, "plan-to-actual", "Die Übernahme des Plans in das Training") \
    X(PlanCopy, "plan-copy", "Die Kopie des Plans") \
    X(BoardSave, "board-save", "Der Wochenplan") \
    X(ExerciseEntry, "exercise-entry", "Die Übungseingabe") \
    X(UnitClose, "unit-close", "Die Trainingseinheit") \
    X(DailyInfo, "daily-info", "Die Tagesinformation") \
    X(Rename, "rename", "Die Umbenennung des Sportlers") \
    X(Removal, "removal", "Das Löschen des Sportlers") \
    X(WeekRemoval, "week-removal", "Das Löschen der Woche") \
    X(WeekStamp, "week-stamp", "Die Kennzeichnung der Woche") \
    X(CompetitionMove, "competition-move", "Die Änderung des Wettkampfs") \
    X(MacrocycleRemoval, "macrocycle-removal", "Das Löschen des Makrozyklus") \
    X(MacrocycleTakeover, "macrocycle-takeover", "Die Übernahme der Sportler in den Makrozyklus") \
    X(ItpSave, "itp-save", "Der individuelle Trainingsplan") \
    X(ItpUndo, "itp-undo", "Das Zurücknehmen der Änderungen am individuellen Trainingsplan") \
    X(ItpWeekSwap, "itp-week-swap", "Der Tausch der Wochen im individuellen Trainingsplan") \
    X(ItpDelete, "itp-delete", "Das Löschen des individuellen Trainingsplans") \
    X(ItpChart, "itp-chart", "Die Änderung im Diagramm des individuellen Trainingsplans") \
    X(ItpTemplate, "itp-template", "Der individuelle Trainingsplan aus der Vorlage") \
    X(LoadLevels, "load-levels", "Die Laststufenplanung") \
    X(MacrocycleImport, "macrocycle-import", "Das Einspielen der Makrozyklus-Datei")

enum class TWrite {
#define LOM_WRITE_ENUM(id, name, subject) id,
    LOM_RECORDED_WRITES(LOM_WRITE_ENUM)
#undef LOM_WRITE_ENUM
};

// Every recorded write, in the order of the list, and its name.
const QList<TWrite>& RecordedWrites();
const char* WriteName(TWrite write);
// What the coach calls the write ("Der Wochenplan").
QString WriteSubject(TWrite write);

// How a recorded write ran.
enum class TWriteWay {
    Unit,    // one unit of the engine: no record, one sync of its log
    Record,  // through a record file
};
// The crash test checks that each of its rows runs the write it names, and
// how: seam.h tells it the way each went.

// Runs the statements as one write: a unit where the engine gives one,
// otherwise recorded. The room on the disk is checked once beforehand: a
// write refused then (a full disk), one that could not be undone or whose
// record cannot be written leaves nothing behind, with one message. A
// statement that fails stops the run, what ran is undone and the record
// goes, with one message ("<what> wurde nicht gespeichert: <why>. Es wurde
// nichts geändert."; a full disk named with its folder); only when the undo
// fails too, the record stays and is completed before the next write on
// that server (or at the next start), so nothing newer is ever written
// before it. True when every statement ran. The statements must be of the
// simple forms UnitTables names, or the write does not start; an INSERT ...
// ON DUPLICATE KEY UPDATE leaves the key of the row it meets.
bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements);

// For statements that cannot safely run twice (rows moved through a spare
// key): they run as a unit; completion sets the write's end state after any
// part of them and may run any number of times. It runs in their place when
// one of them fails, and is what a record holds and runs, where there is no
// unit or the unit failed.
bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements, const QStringList& completion);

// For a write whose statements are built from reads (rows copied through
// temporary tables, rows spelled out by RowsAsReplace): prepare runs under
// an error gate (mysqlobj.h) and returns the statements; when one of its own
// statements failed, the write is refused as a whole: nothing is written,
// and the first failure is its one message, as a failed write's. Otherwise
// as RunAsOne.
bool RunPreparedAsOne(TMysqlObj& db, TWrite write, const std::function<QStringList()>& prepare);

// At start: runs every record left for db's host and database, oldest first.
// A record whose statements fail again is set aside (renamed to ".failed")
// with one message, so it is not tried at every start. Records that cannot
// run now (a full disk) stay, with one message, and are completed before
// the first write that can. A record file that holds nothing readable
// (emptied or cut off from outside: the program writes one whole or not at
// all) is removed with one message. Returns the number of records completed.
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
// table (columns) VALUES (...),(...)" in chunks, every value quoted as a
// text (NULL stays NULL). where selects the rows; values gives columns an
// expression of the row whose value is written instead of their own (a
// copy under another key). Empty when there are no rows.
QStringList RowsAsReplace(TMysqlObj& db, const QString& sourceTable, const QString& targetTable,
                          const QString& where = QString(), const QHash<QString, QString>& values = {});

// The tables the statements write, when they can run as one unit: each
// writes one table named after its first words (UPDATE t SET, REPLACE
// [INTO] t, INSERT [IGNORE] [INTO] t, DELETE FROM t WHERE) and reads no
// other; empty when one of them does not.
QStringList UnitTables(const QStringList& statements);
