#pragma once
// The storage engine of the permanent tables: Aria with TRANSACTIONAL=1.
// Every change it makes is logged and synced at the end of its statement,
// and the server's start rolls a statement that a crash or a kill broke
// off back to its beginning, so no table is left damaged and no statement
// half done. Under LOCK TABLES the engine keeps the whole locked section as
// one transaction instead: synced once, at UNLOCK TABLES, and rolled back
// whole after a crash; writes of several statements run so (intent), or
// are recorded and completed after a crash where that cannot be.
//
// Aria keeps what the program relies on from MyISAM, the engine of older
// program folders: table locks, CHECK, REPAIR and OPTIMIZE, HANDLER reads,
// the same files per table. The tables of such a folder are converted once,
// at the first start, one ALTER TABLE each: the server copies the table and
// swaps the copy in as one atomic step, so a start killed during the
// conversion leaves every table whole in the old or the new engine, and
// the next start goes on with those still left.
//
// Temporary tables stay MyISAM: a crash takes them away anyway.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TMysqlObj;

// "Aria", as information_schema.TABLES names it.
QString TableEngine();
// The table options every permanent table is created or converted with.
QString TableEngineOptions();

// A base table of the current database that is not yet in the crash-safe
// engine or lacks an index the program looks things up by (ProgramIndexes),
// with its size in bytes (data and index) and what its ALTER TABLE adds.
struct TTableToConvert {
    QString Name;
    qint64 Bytes = 0;
    QString Changes;  // "ENGINE=... , ADD INDEX ..."
};
QList<TTableToConvert> TablesToConvert(TMysqlObj& db);

// Whether every table named (of db's database) is a base table in the
// crash-safe engine, logged: then a unit of statements on them is rolled
// back whole after a crash (TMysqlObj::RunUnit). Each table is looked up
// once and remembered until a statement of this program changes a table's
// definition.
bool TablesCrashSafe(TMysqlObj& db, const QStringList& tables);
// Forgets what TablesCrashSafe and TablePrimaryKey remembered (TMysqlObj
// calls it after a statement that may change what a table is).
void ForgetTableEngines();
// Changes whenever ForgetTableEngines is called: a copy of a table's
// definition made before is named after the number it had then.
int TableDefinitionsSeen();
// The columns of the table's primary key, in key order (of db's server and
// database); empty when it has none, none when the lookup failed (the
// connection's error says why; a key known already sends no statement, so
// only this tells). Looked up once and remembered like the engines. A write
// of several statements keeps what it may undo by them (intent).
std::optional<QStringList> TablePrimaryKey(TMysqlObj& db, const QString& table);
// The types of the primary key's columns, in key order ("varchar(40)",
// "date"), when a row's key is always the one its statement spells out: the
// primary key is the table's only unique index and no column numbers itself.
// Empty otherwise; none when the lookup failed. Remembered like the key.
std::optional<QStringList> TableKeyTypes(TMysqlObj& db, const QString& table);
// The indexes the program adds to a table of an older folder: table, index
// name, columns.
struct TProgramIndex {
    const char* Table;
    const char* Name;
    const char* Columns;
};
const QList<TProgramIndex>& ProgramIndexes();

// Converts every table of TablesToConvert, smallest first; progress(table,
// bytes done, bytes in all) is called before each table, while it is
// converted (from the server's own progress of the statement) and with the
// empty name at the end. Returns the names of the tables that could not be
// converted (their errors went to the connection's messages); they stay as
// they were and are tried again at the next start.
QStringList ConvertTables(TMysqlObj& db, const std::function<void(const QString&, qint64, qint64)>& progress = {});
