#pragma once
// Repairing tables (Aria, and MyISAM in a folder not yet converted): the
// maintenance window's "Reparieren" (and its other actions on every table)
// and the check at start-up after a crash. A plain REPAIR rebuilds the index
// from the data file but needs a readable index header; when that is
// damaged, REPAIR ... USE_FRM rebuilds the index from the table definition
// and keeps every row of the data file.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TMysqlObj;

// Repairs one table; falls back to USE_FRM when the plain repair does not end
// with status OK (and repairs once more after it). The result rows of every statement run, each as its
// values joined by " | ".
QStringList RepairTable(TMysqlObj& db, const QString& table);

// What a repair of a damaged table kept.
struct TTableRepair {
    QString Table;
    bool Repaired = false;   // the table is whole again
    bool Busy = false;       // another connection held the table: not tried
    qint64 RowsBefore = -1;  // as the table counted them before; -1: unknown
    qint64 RowsAfter = -1;   // readable rows kept; -1: unknown
    QString Error;           // the server's last words when the repair failed
    QString Aside;           // the folder with the damaged files as they were before
    QString AsideError;      // why they were not copied there
    bool Interrupted = false;  // the program ended during the repair
};
// Repairs one table found damaged and says what it kept. On the embedded
// server its damaged files are copied aside first (datafolder.h), and the
// repair is recorded in the data folder until the user confirmed its message
// (UnconfirmedRepairs).
TTableRepair RepairDamagedTable(TMysqlObj& db, const QString& table);

// The repairs of the embedded server whose message the user has not
// confirmed: the program ended while it waited, or during the repair. The
// start shows them again; RepairsConfirmed forgets them once a message that
// named them was confirmed.
QList<TTableRepair> UnconfirmedRepairs();
void RepairsConfirmed();
// Whether a check finds the table whole: readRows reads every page (MEDIUM),
// otherwise only a table not closed cleanly is read (FAST MEDIUM).
bool TableIsWhole(TMysqlObj& db, const QString& table, bool readRows);

// Checks every table of the current database that was not closed properly
// (a crash, a killed process) as a MEDIUM check does, rows included, and the
// tables named in whole (or every table) the same way even when they were
// closed properly; repairs those that are not OK. progress(table, done,
// count) is called before each table, checked(table) once it is checked and,
// where needed, repaired. Returns the repairs.
QList<TTableRepair> RepairCrashedTables(TMysqlObj& db, const QStringList& whole = {}, bool all = false,
                                        const std::function<void(const QString&, int, int)>& progress = {},
                                        const std::function<void(const QString&)>& checked = {});

// One message about repaired tables for the user: which table, how many of
// its rows were kept, where its damaged files are, what to do where a repair
// failed or lost many rows; empty for none.
// context is the first sentence ("Beim Start wurden ..."). logChangesLost:
// the server's log was set aside with changes the table files may lack, so
// a table's rows are what its files held, never "all".
QString RepairReport(const QList<TTableRepair>& repairs, const QString& context, bool logChangesLost = false);

// A table name as one identifier in a statement.
QString QuotedTableName(const QString& table);

// The tables of the current database in the server's order.
QStringList DatabaseTables(TMysqlObj& db);

// The maintenance window's actions on one table, each answer row as its
// values joined by " | ". A statement that fails is shown by the connection
// and answers nothing; Repair is RepairTable.
enum class TTableAction { Check, Analyze, Optimize, Repair };
QStringList MaintainTable(TMysqlObj& db, TTableAction action, const QString& table);
