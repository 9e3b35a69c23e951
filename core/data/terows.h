#pragma once
// The rows of the training tables te (one per unit: times and remark) and
// te_ueb (one per entry of a unit: exercise and load steps), read and written
// by column name in this one place. Every window that edits units (unit
// entry, exercise entry, weekly plan board) goes through these functions, so
// a new column or a change of the write form touches nothing else.
//
// A row is written whole with REPLACE and stamped with NOW() in korrektur and
// korrektur2 and the user; a soft delete replaces the row by one marked
// del="Y" whose values are NULL, which the exchange of changes carries like
// any other row. Numeric columns are parsed: a text that holds no number is
// written as NULL, never pasted into the statement.

#include <QList>
#include <QString>

class TMysqlObj;

// A week of one athlete, plan ("P") or actual ("I"); wodate is the SQL date
// of the Monday.
struct TWeekKey {
    QString spid, wodate, spi;
};

// One unit of that week: day 1 (Monday) to 7, unit 1 to 3.
struct TUnitKey {
    QString spid, wodate, spi;
    int tag = 0;
    int te = 0;
    TWeekKey Week() const { return {spid, wodate, spi}; }
};

// A row of te. art, von and bis are written as NULL when empty.
struct TTeRow {
    TUnitKey key;
    bool deleted = false;
    QString user;
    QString art;
    QString von, bis;
    QString bem;
};

// A row of te_ueb. ueb, art and kombi are numbers (NULL when the text holds
// none): art 0 an exercise in load steps, 1 an AMKT entry "text;WH", 2 a
// text line.
struct TTeUebRow {
    TUnitKey key;
    int pos = 0;
    bool deleted = false;
    QString user;
    QString ueb;
    QString lststbem;
    QString art;
    QString kombi;
};

// --- writing ---------------------------------------------------------------------
// Each returns true when the server took the statement.
bool WriteTe(TMysqlObj& db, const TTeRow& row);
bool WriteTeUeb(TMysqlObj& db, const TTeUebRow& row);
// Replaces the unit's row, or the entry's row, by a deleted one.
bool SoftDeleteTe(TMysqlObj& db, const TUnitKey& key, const QString& user);
bool SoftDeleteTeUeb(TMysqlObj& db, const TUnitKey& key, int pos, const QString& user);
// The entries, then the unit's row, as one write (intent); true when it went
// through.
bool WriteUnit(TMysqlObj& db, const TTeRow& unit, const QList<TTeUebRow>& entries);
// The statements of WriteTeUeb and SoftDeleteTeUeb, for writes of several rows.
QString TeUebStatement(const TTeUebRow& row);
QString TeUebDeletedStatement(const TUnitKey& key, int pos, const QString& user);
// An entry changed where it was stored, or moved: the stored key (when it
// has a day, a unit and a position) written as deleted, then the row when it
// has steps, as one write (intent): a crash leaves the entry where it was or
// where it went, never only deleted. True when it went through.
bool RewriteTeUeb(TMysqlObj& db, const TUnitKey& storedKey, int storedPos, const TTeUebRow& row);
// The statement that marks every row of exercise ueb in the week deleted,
// values kept.
QString ExerciseEntriesDeletedStatement(const TWeekKey& week, int ueb, const QString& user);
// Marks the week's live unit rows of day 0 deleted: a unit row of no day is
// never live, wherever it came from.
void SoftDeleteDayZeroUnits(TMysqlObj& db, const TWeekKey& week);

// --- reading (live rows only) ------------------------------------------------------
// The unit's row; false when there is none.
bool ReadTe(TMysqlObj& db, const TUnitKey& key, TTeRow& row);
// The week's unit rows in day and unit order.
QList<TTeRow> ReadTeRows(TMysqlObj& db, const TWeekKey& week);
// The number of the week's units with the given unit number.
int CountUnits(TMysqlObj& db, const TWeekKey& week, int te);

// The entries of one unit in position order.
QList<TTeUebRow> ReadUnitEntries(TMysqlObj& db, const TUnitKey& key);
// The entries of a week in day, unit and position order; only those of
// exercise ueb when it is 0 or more. With newestUnitFirst the units come in
// day order but the later unit of a day first (position order within a unit
// is then left to the server).
QList<TTeUebRow> ReadWeekEntries(TMysqlObj& db, const TWeekKey& week, int ueb = -1, bool newestUnitFirst = false);

// The stored entry at pos as "ueb;lststbem", or its lststbem alone; empty
// when there is no live entry there or one of the columns is NULL.
QString StoredEntry(TMysqlObj& db, const TUnitKey& key, int pos);
QString StoredEntryText(TMysqlObj& db, const TUnitKey& key, int pos);
// The highest position of a live entry in the unit, 0 when it has none.
int MaxEntryPosition(TMysqlObj& db, const TUnitKey& key);
