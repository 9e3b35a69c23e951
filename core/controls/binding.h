#pragma once
// Master-data windows bind their controls to a table's columns by name: a
// control whose objectName equals a column (letter case ignored) edits that
// column. The column list always comes from the database, so a window may
// hold controls for only some columns.

#include <QString>

class QWidget;
class TMysqlObj;

// Empties every control bound to a column of the table.
void ClearFields(TMysqlObj& db, const QString& table, QWidget* form);
// The SET list ("a=\"1\",b=NULL,...") of the bound controls, in the
// table's column order. Labels named korrektur and korrektur2 write NOW(),
// one named user the connection's login name.
QString BuildSetList(TMysqlObj& db, const QString& table, QWidget* form);
// Fills the bound controls from the row of id (tables with an id column), or
// with an empty id from the connection's current result as the caller left it.
void LoadRecord(TMysqlObj& db, const QString& table, const QString& id, QWidget* form);
