#pragma once
// The week record wo (one row per athlete and week: load code, competition
// mark, injury flag and the three remarks), read and written by column name
// in this one place, as terows does for the training tables.
//
// A row is written whole with REPLACE and stamped with NOW() in korrektur and
// korrektur2 and the user.

#include <QString>

class TMysqlObj;

struct TWoRow {
    QString spid, wodate;  // wodate: the SQL date of the Monday
    QString user;
    // The load code; a text that holds no number is written as NULL (no
    // load recorded).
    QString bel;
    // The competition mark; a null text is written as NULL.
    QString wklg;
    bool verletzt = false;
    QString bemSoll, bemPlan, bemIst;
};

// The live record of the athlete's week; false (and an empty row with the
// key) when there is none. A NULL load reads as the empty text, a NULL mark
// as the null text.
bool ReadWo(TMysqlObj& db, const QString& spid, const QString& wodate, TWoRow& row);
// Writes the live record; true when the server took it.
bool WriteWo(TMysqlObj& db, const TWoRow& row);
