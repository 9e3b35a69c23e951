#pragma once
// What the main window does at start and at every activation, kept apart
// from the window so it can run without one: the user rights, the index and
// user-tag upgrade of an older database and the start page.

#include <QString>
#include <QStringList>
#include <functional>

class TIniFile;
class TLogin;
class TMysqlObj;

// The login of section Login of the configuration file (Host defaults to
// "localhost") to the program's database; without a file, the embedded
// server with an empty user. Only the connection reads its password.
TLogin ReadLogin(const TIniFile* ini);

// Login names that see the transfer-table editor.
extern const QString UserListA;
// Login names that see the group analysis and the training-state report.
extern const QString UserListB;

// The institute's town (main window caption, report headers).
extern const QString InstituteTown;

// The main window's caption after a successful login.
QString MainCaption();

// The database name of every connection of the program.
extern const QString DatabaseName;

// What the start shows while it works on the tables: a line and how far it
// is (0 to 100); the empty line when it is done.
using TTableProgress = std::function<void(const QString& line, int percent)>;

// What every start does on the database before anything reads it: on the
// embedded server the tables not closed cleanly, and those whose files
// changed since the last orderly stop (datafolder.h), are checked and the
// damaged ones repaired, with one message that names them and the rows they
// kept; the tables of an older program folder are converted to the
// crash-safe engine; then the writes that were under way are completed
// (intent).
void PrepareTables(TMysqlObj& db, const TTableProgress& progress = {});

// Adds the index spidkorr2 when sp lacks it; info(line1, line2) shows the
// waiting texts before and empties them after (show is false then).
// Returns true when the index was added.
bool UpgradeIndex(TMysqlObj& db, const std::function<void(const QString&, const QString&, bool)>& info);
// Writes the institute's tag into empty user columns when te_ueb has any.
// Returns true when it ran. The look into te_ueb goes through its index
// user (storage.h), which the program's own databases have: no row is read
// when there is none.
bool FillUserTags(TMysqlObj& db);
// The HTML start page, with the background rule only when the picture exists.
QStringList StartPageLines();
