#pragma once
// One line of an exchange script or macrocycle file taken apart, and what a
// value of it must be to go into a column of the receiving table. The
// replay holds every line of a file against these before its first row is
// written; they need no server, so they can be tried on any bytes.
//
// Only the forms this program writes are recognised, and every value must
// be a literal: a double-quoted text (read as the server reads it:
// sqlreader.h), NULL, NOW() or a plain number. Offsets point into the line.

#include "sqlreader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

enum class TScriptForm {
    GuardedDelete,  // DELETE FROM t WHERE k="v" AND ... AND korrektur<"v"
    InsertIgnore,   // INSERT IGNORE INTO t VALUES (...)
    Replace,        // REPLACE [INTO] t VALUES (...)
    Fixed           // one of the macrocycle file's fixed statements
};

// The macrocycle file's fixed statements, by their number in FixedForm.
enum TFixedForm {
    kFixedDeleteLeavers = 0,  // DELETE maz_sp ... WHERE mazid=? ...: athletes no longer in the macrocycle
    kFixedDropTargets = 1,    // UPDATE ueb SET del="Y",...,user=? WHERE spid=?: the old targets
};

struct TScriptLine {
    TScriptForm Form = TScriptForm::Fixed;
    int FixedForm = -1;
    QByteArray Table;
    QList<QByteArray> KeyColumns;
    std::vector<TSlice> KeyValues;
    TSlice Korrektur;  // the guard's literal, quotes included
    TSlice ValueList;  // between the parentheses of VALUES
    // the literals of VALUES; of a fixed statement, its text literals in order
    std::vector<TSlice> Values;
};

// False when the line is none of the forms; cutOff (when given) then tells
// whether the line is the beginning of one of them, ended too early (a file
// cut short, a line broken by whatever wrote it).
bool ParseScriptLine(const QByteArray& line, TScriptLine* out, bool* cutOff = nullptr);

inline QByteArray SliceOf(const QByteArray& line, const TSlice& s)
{
    return QByteArray::fromRawData(line.constData() + s.pos, s.len);
}

// A key value of a guarded DELETE and the INSERT's value at its position
// name the same key: the same literal, or the empty text written as "" in
// the one and as NULL in the other (older files wrote empty values as NULL).
bool SameKeyValue(const QByteArray& a, const QByteArray& b);

// A column of a receiving table as its server describes it. Sessions run
// non-strict (old forgiving behaviour the program relies on), so the server
// stores what does not fit its column without a word: 0000-00-00 for a date
// that is none, the nearest bound for a number out of range, a text cut to
// its width. A value is taken only as the server would store it unchanged.
struct TColumnType {
    enum TKind { Integer, Decimal, Float, Date, DateTime, Timestamp, Time, Year, Text, Enum, Set, Other };
    QByteArray Name;
    QByteArray Type;  // as the server names it: "int(11)", "varchar(40)", "enum('N','Y')"
    TKind Kind = Other;
    bool Nullable = true;
    bool Unsigned = false;
    qint64 Length = 0;  // characters of a text (-1: no bound known); digits of a decimal
    int Scale = 0;      // digits after the point of a decimal, of the seconds of a time
    QList<QByteArray> Members;  // of an enumeration or set
    // a timestamp's range in the session's time zone ("yyyy-MM-dd hh:mm:ss")
    QByteArray First, Last;
};

// The column from the server's description (information_schema.COLUMNS:
// COLUMN_TYPE, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH, DATETIME_PRECISION).
TColumnType DescribeColumn(const QByteArray& name, const QByteArray& columnType, bool nullable, qint64 maxLength,
                           int fraction);

// Why the literal (as it stands in the line) cannot go into the column as
// it is; empty when it can. A NULL in a text column that holds none goes in
// as the empty text (older files wrote the empty text as NULL), in a
// timestamp as the time of the write.
QString ValueFault(const TColumnType& column, const char* literal, int length);

// The values of an INSERT or REPLACE line against the table's columns: the
// first fault ("der Wert 3 (...) passt nicht in die Spalte ..."), empty when
// every value goes in as it is.
QString RowFault(const QList<TColumnType>& columns, const QByteArray& table, const QByteArray& line,
                 const TScriptLine& parsed);
