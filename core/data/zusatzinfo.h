#pragma once
// Daily extra information of an athlete (body weight, height, body fat,
// supplement doses): which items exist is defined in the text file
// "zuinfo.ini" of the working directory; each filled day of an item is one
// row of table spinfo (art = the item's code, von = the day, info_zahl = the
// value times 10 to the item's decimals). Shared by the daily information
// window and the weekly plan's summary, without any widget.
//
// The file is Latin-1 with CR LF line ends; its first line is a header, each
// further line one item of ten ';'-fields:
//   name;code;length;decimals;min;max;start value;step;unit;aggregate

#include <QString>
#include <QStringList>
#include <QVector>

class TMysqlObj;

extern const QString ZusatzinfoHeader;

// Characters of an item code: the width of spinfo.art.
constexpr int kZusatzinfoCodeWidth = 10;

struct TZusatzinfoDef {
    QString Line;       // the line as read
    QString Name;       // field 1, shown in the grid's first column
    QString Code;       // field 2, spinfo.art
    int Length = 0;     // field 3, most characters of a typed value
    int Dezimal = 0;    // field 4, decimals (stored value = value * 10^Dezimal)
    int Minimum = 0;    // fields 5 and 6, bounds of the value editor
    int Maximum = 0;
    QString AnfWert;    // field 7, value of the first click into an empty cell
    QString ClkDiff;    // field 8, step of one click
    QString Unit;       // field 9
    QString Aggregate;  // field 10 as written (see ZusatzinfoAggregate)

    static TZusatzinfoDef FromLine(const QString& line);
    // Whether values of the item can be stored: a code of 1 to 10 storable
    // characters. A longer code would be cut by the server and its values
    // never read back, so such an item is neither read nor written.
    bool Storable() const;
    // The decimals as used for storing and showing: 0 to 9.
    int Decimals() const;
};

// The eleven items a new file starts with, in their order.
QStringList ZusatzinfoDefaultLines();
// WorkDir() + "zuinfo.ini".
QString ZusatzinfoFileName();
// Creates the file with the header and the default items when it does not
// exist. False (with the reason in error) when it cannot be written.
bool EnsureZusatzinfoFile(QString* error = nullptr);
// The items of the file: every line after the header, in file order (an
// empty line too); without a file the default items, which the daily
// information window writes into a new one. False (with the reason in
// error) when the file cannot be read.
bool ReadZusatzinfoDefs(QVector<TZusatzinfoDef>& defs, QString* error = nullptr);

// The SQL aggregate of an item's week value: "MAX", "MIN" or "SUM" in any
// letter case; any other text gives the empty text and must not reach a
// statement.
QString ZusatzinfoAggregate(const QString& text);

// A stored value as the grid shows it: decimal comma as everywhere in the
// program, the item's decimals,
// no thousands separator (so the text reads back as the same number).
QString ZusatzinfoValueText(qint64 stored, int decimals);
// A cell text to the stored integer: value * 10^decimals rounded half to even.
qint64 ZusatzinfoStoredValue(const QString& text, int decimals);

// One week of values: Values[item][day], day 0 Monday to 6 Sunday, texts as
// the grid shows them (empty: no value).
using TZusatzinfoWeek = QVector<QStringList>;

// Reads the live values of the athlete's week (monday: SQL date of a Monday).
TZusatzinfoWeek LoadZusatzinfoWeek(TMysqlObj& db, const QString& spid, const QString& monday,
                                   const QVector<TZusatzinfoDef>& defs);
// Writes the week: per item the week's live rows are marked deleted, then
// every non-empty day is written live again with its value; emptied days stay
// deleted. login goes into the user column.
void SaveZusatzinfoWeek(TMysqlObj& db, const QString& spid, const QString& monday,
                        const QVector<TZusatzinfoDef>& defs, const TZusatzinfoWeek& week, const QString& login);
