#pragma once
// The columns of a stored table and a record's values by column name: what
// the master-data windows bind their controls to (controls/binding). The
// binding reads and sets controls; the statements and the SQL form of the
// values are made here.

#include <QList>
#include <QString>

class TMysqlObj;

struct TColumnInfo {
    QString Name;
    // numbers and dates cannot hold an empty text: the server would store 0
    // or 0000-00-00 instead of "no value"
    bool EmptyIsNull = false;
    // characters a text column holds (0: no bound known)
    int Width = 0;
};

// The table's columns in table order; empty when the table cannot be read.
QList<TColumnInfo> TableColumns(TMysqlObj& db, const QString& table);

// Runs the query that reads the row of id (tables with an id column); its
// values are then read by column name from db.
void QueryRecordById(TMysqlObj& db, const QString& table, const QString& id);

// The value one column is to be written with.
struct TColumnValue {
    enum TKind {
        Text,   // the text, quoted
        Null,   // NULL
        Now,    // the time of the write
        Login   // the connection's login name
    };
    QString Column;
    TKind Kind = Text;
    QString Value;
};

// The SET list ("a=\"1\",b=NULL,...") of the values in their order.
QString SetList(const TMysqlObj& db, const QList<TColumnValue>& values);
