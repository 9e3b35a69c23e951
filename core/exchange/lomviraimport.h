#pragma once
// Takes athletes' data over from an old Lomvira table folder: athlete
// details, information records, competitions, week records, weekly targets,
// training units and their exercise entries. Each old row is merged on its
// natural key as a DELETE guarded by the older `korrektur` followed by an
// INSERT IGNORE, so a local row that is as new or newer stays, and a second
// run over the same folder changes nothing.
//
// Every table of the folder is opened and read through before the first row
// is written: a missing or damaged table stops the import with a message that
// names it, and nothing of it has been written then.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TMysqlObj;

struct TLomviraImportJob {
    QString Folder;
    QString Spid;    // the local athlete; empty for every live athlete
    QDate Von;       // rows changed before this day are left out
};

enum class TLomviraImportResult { Done, NoFolder, Unreadable };

// The six tables of the folder, in the order they are merged.
QStringList LomviraTables();

// Runs the import on an own connection opened with the credentials of
// shared (which also reads the list of local athletes); side is the second
// shared connection for the end dates of the information records.
// athlete(text) shows "name, vorname" of the athlete being imported.
// Messages go through the program's message service.
TLomviraImportResult ImportLomvira(const TLomviraImportJob& job, TMysqlObj& shared, TMysqlObj& side,
                                   const std::function<void(const QString&)>& athlete = {});

