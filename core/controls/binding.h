#pragma once
// Master-data windows bind their controls to a table's columns by name: a
// control whose objectName equals a column (letter case ignored) edits that
// column. The column list always comes from the database, so a window may
// hold controls for only some columns.

#include <QString>

#include <functional>

class QWidget;
class TMysqlObj;

// Empties every control bound to a column of the table.
void ClearFields(TMysqlObj& db, const QString& table, QWidget* form);
// Hands the SET list ("a=\"1\",b=NULL,...") of the bound controls, in the
// table's column order, to write and yields what write yields. Labels named
// korrektur and korrektur2 write NOW(), one named user the connection's
// login name. When the table's columns cannot be read, write is not called
// (false): a record without its values is never written, and the failed
// read has told why.
bool WriteSetList(TMysqlObj& db, const QString& table, QWidget* form,
                  const std::function<bool(const QString& setList)>& write);
// Fills the bound controls from the row of id (tables with an id column), or
// with an empty id from the connection's current result as the caller left it.
void LoadRecord(TMysqlObj& db, const QString& table, const QString& id, QWidget* form);
