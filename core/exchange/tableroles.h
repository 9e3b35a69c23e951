#pragma once
// What each permanent table is to the exchange between installations. The
// training data travels (exports, synchronisation, transfer); the
// bookkeeping of one installation never leaves it and is never taken from
// another: its transfer times would become another installation's forced
// starts, its login rows another's. Every table of the shipped schema is
// classified here (a test holds the schema to it), so a new table must be
// given its role before it can be shipped.

#include <QList>
#include <QString>
#include <QStringList>

enum class TTableRole {
    Data,          // training data: exported, synchronised, transferred
    Installation,  // one installation's bookkeeping: stays where it is
    Delivered,     // comes with the database, read only: never exchanged
};

struct TTableClass {
    const char* Table;
    TTableRole Role;
};

// Every table of the schema with its role, in the schema's order.
const QList<TTableClass>& TableClasses();

// Tables that never travel: the installation's own and the delivered ones.
// A table the program does not know travels as the exchange scripts say
// (when it carries korrektur).
bool StaysInInstallation(const QString& table);

// The columns of the data tables whose value is this database's own: the
// time a row arrived here. Scripts write the receiver's time in their place.
QStringList InstallationColumns();
