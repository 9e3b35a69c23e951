#pragma once
// Repairing tables (Aria, and MyISAM in a folder not yet converted): the
// maintenance window's "Reparieren" and the check at start-up after a
// crash. A plain REPAIR rebuilds the index from the data file but needs a
// readable index header; when that is damaged, REPAIR ... USE_FRM rebuilds
// the index from the table definition and keeps every row of the data file.

#include <QString>
#include <QStringList>

class TMysqlObj;

// Repairs one table; falls back to USE_FRM when the plain repair does not end
// with status OK (and repairs once more after it). The result rows of every statement run, each as its
// values joined by " | ".
QStringList RepairTable(TMysqlObj& db, const QString& table);

// Checks every table of the current database that was not closed properly
// (a crash, a killed process) and repairs those that are not OK. Returns the
// names of the tables repaired.
QStringList RepairCrashedTables(TMysqlObj& db);

// A table name as one identifier in a statement.
QString QuotedTableName(const QString& table);

// The tables of the current database in the server's order.
QStringList DatabaseTables(TMysqlObj& db);

// The maintenance window's actions on one table, each answer row as its
// values joined by " | ". A statement that fails is shown by the connection
// and answers nothing; Repair is RepairTable.
enum class TTableAction { Check, Analyze, Optimize, Repair };
QStringList MaintainTable(TMysqlObj& db, TTableAction action, const QString& table);
