#pragma once
// The embedded server's data folder between two runs: what the start looks
// at before the server opens the folder, and what an orderly stop records.
//
// The server's own start cannot be trusted with every folder. A log file cut
// short makes it spin for ever, random bytes in the log's last page crash the
// process, a read-only or full folder ends the start with a line in the
// server's log only. And its log names the tables by their absolute path: a
// folder copied or moved after a crash would have its last changes applied
// to the tables at the old place (which may still be in use), or not at all.
// So before the server starts in this process:
//  - the folder must be writable and have room (the message names the file
//    or the disk and says what to do);
//  - the log is looked at: a control file that is none and a last log file
//    shorter than its first two pages are damaged for sure; a log left by a
//    run that did not stop in order (a crash, a kill), one that changed since
//    the last orderly stop and one without any record are tried first by a
//    server started in a child process (which also does the recovery after a
//    crash), bounded in the processor time it may spend;
//  - a damaged log is set aside (moved beside the data folder) and the start
//    goes on by itself when the tables were closed by an orderly stop, since
//    then nothing in the log is needed; otherwise, and for a folder moved
//    after a crash, the user decides (changes made shortly before the crash
//    may be lost) unless the record says the tables were settled: then the
//    log holds nothing they lack and goes aside without a question;
//  - a new folder whose first start ended before its database was laid down
//    (a log cut within its first page among what it left) held no data: it
//    is emptied and starts anew, without a question.
//
// The record ("lomviraxp.state" in the data folder) travels with the folder:
// its place, whether the server stopped in order, while it runs whether its
// tables hold every change (settled) and whether a new folder's database is
// still being laid down (fresh), the size and time of every table and log
// file at an orderly stop, and the tables a start still has to check. A
// table whose files changed since (damage, a copy tool, a text editor) is
// checked whole at the start.

#include <QString>
#include <QStringList>

#include <functional>

// What the start shows while it waits (two lines; both empty when done).
using TStartNotice = std::function<void(const QString&, const QString&)>;

struct TDataFolderStart {
    bool Ok = false;  // the server may start on the folder
    // Before a refused start: why, and what to do (empty when the user
    // already chose to end). After an allowed one: what was done to the
    // folder (a log set aside), for the user to read.
    QString Message;
};

// Everything the start does before the server opens dataDir (an absolute
// path). May ask the user (AskYesNo) and run a trial start.
TDataFolderStart PrepareDataFolder(const QString& dataDir, const TStartNotice& notice = {});

// Records that a server now starts on the folder (before its start, started
// false), that its start got through (started true), and that it stopped in
// order (after it ended), with the files as they are then.
void MarkServerRunning(const QString& dataDir, bool started);
void MarkServerStopped(const QString& dataDir);

// A folder that held nothing of the server's when it started is recorded as
// new until its database is laid down (this records that it is): a start
// after one that ended before that (its log may end at any byte, even
// within the log's first page) removes what it left and starts anew,
// without a question, since no data was ever stored there.
void MarkDatabaseLaidDown(const QString& dataDir);

// Records whether everything the server confirmed is in the table files
// (settled): the tables were flushed and closed after the last write, and
// nothing was written since. A write marks the folder unsettled before it
// runs, durably; the record then tells a start after a crash whether the
// log holds changes the table files lack.
void MarkTablesSettled(const QString& dataDir, bool settled);
// Whether the record says so (false without a record, and after an orderly
// stop, which records other things).
bool TablesSettled(const QString& dataDir);

// The tables of the database the start checks whole: every table (All) when
// the folder has no record of an orderly stop or its log was set aside,
// otherwise those whose files changed since that stop, and those an earlier
// start did not finish checking (a kill, an end before the check).
struct TTablesToCheck {
    bool All = false;
    QStringList Tables;
    // The log was set aside while it held changes the table files may lack
    // (the last moments before a crash): a repair keeps what the files hold,
    // not everything that was saved.
    bool LogChangesLost = false;
    // The log was set aside while the table files held every change: a
    // repair that keeps every row only clears the state the other log left,
    // and is no news for the user.
    bool FilesHoldEverything = false;
};
TTablesToCheck TablesChangedSinceStop(const QString& database);

// The record keeps the tables still to be checked from before the server
// starts until each one is done, whatever ends the program meanwhile: the
// check names every table of the database before it begins when all of
// them are to be read (TablesToCheckAre, nothing when not), and crosses off
// each once it was read and, where needed, repaired (TableChecked).
void TablesToCheckAre(const QString& database, const QStringList& tables);
void TableChecked(const QString& database, const QString& table);

// The room left on the disk of folder for this program (statvfs asks the
// folder itself, not the mount table, which a container or chroot may not
// list); -1 when it cannot be asked.
qint64 FreeBytes(const QString& folder);

// Copies the data and index files of a table about to be repaired into a
// folder of their own beside the data folder ("tabelle-<table>-<date>-
// <time>"), on the disk before it returns: what the repair could not keep
// may still be read from them. The folder; empty when they were not copied
// (error says why: no room for them beside the least the program needs, a
// file that cannot be read or written).
QString SetTableFilesAside(const QString& dataDir, const QString& database, const QString& table, QString* error);

// The cause of a failed server start in the lines its log gained after
// offset: the server's error lines, with the damaged file named when the
// server names one. Empty when the log says nothing.
QString ServerStartFailure(const QString& logFile, qint64 offset);

// The trial start runs in a child process of whichever program of this
// project is running (each links the server): its first argument is this,
// the second the program folder. The child is caught before main() runs.
extern const char* const ServerProbeArgument;
