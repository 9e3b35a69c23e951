#pragma once
// Takes athletes' data over from an old Lomvira table folder: athlete
// details, information records, competitions, week records, weekly targets,
// training units and their exercise entries. Each old row is merged on its
// natural key in one statement that replaces only an older local copy (by
// `korrektur`), so a local row that is as new or newer stays, a kill leaves
// every row whole, and a second run over the same folder changes nothing.
//
// Every table of the folder is opened and read through before the first row
// is written. A missing or damaged table is skipped whole, and with it what
// depends on it (without the athletes' table no athlete can be matched, so
// nothing at all); the intact tables are imported, and one message at the
// end names every skipped table and why. Once a skipped table is mended, a
// second run brings exactly what was missing. Rows whose athlete is in no
// row of the athletes' table cannot be taken over: the same message counts
// them per table.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TLogin;

struct TLomviraImportJob {
    QString Folder;
    QString Spid;    // the local athlete; empty for every live athlete
    QDate Von;       // rows changed before this day are left out
};

enum class TLomviraImportResult {
    Done,
    NoFolder,
    Unreadable,  // nothing could be imported (the athletes' table, the own database)
    Incomplete,  // done without the tables that could not be read
    Cancelled
};

// What the import tells its window while it runs.
struct TLomviraImportHooks {
    // "name, vorname" of the athlete being imported.
    std::function<void(const QString&)> Athlete;
    // A message for the user; the import goes on after it. Without one,
    // the program's message service shows it.
    std::function<void(const QString&)> Message;
    // Asked after each table of an athlete: true ends the import there
    // (every row written so far is whole).
    std::function<bool()> Cancel;
};

// The six tables of the folder, in the order they are merged.
QStringList LomviraTables();

// Runs the import on connections of its own, opened with the login of like
// to its host; on any thread, when the hooks' Message may be called there.
TLomviraImportResult ImportLomvira(const TLomviraImportJob& job, const TLogin& like,
                                   const TLomviraImportHooks& hooks = {});

