#pragma once
// The transfer with the central server: single athletes and macrocycles
// move between this installation's database and the central one, in both
// directions, as the central table transfer plans it for this installation's
// login name (its group). Each direction of an item travels as an exchange
// script: "ip_export.sql" is written from the central database and replayed
// here, "local_export.sql" is written here and replayed there.
//
// Every database stamps korrektur2 with its own clock, so each side is
// compared only with its own times: the local bookkeeping row (table
// transfer here) records the central time at which the last receive began
// (zeit_ip) and the local time at which the last send began (zeit_local).
// Rows that arrive get the receiving side's start time as korrektur2, the
// very time recorded for the next run's selection there, so nothing that
// arrived is offered back.
//
// A direction's time is advanced only after its script was written and
// replayed without a single failure: a run that broke off half-way leaves
// the old time, and the next run offers the same rows again (replaying them
// twice changes nothing), so nothing is lost.
//
// The editor's side (the plan rows of a group on a central server) lives
// here too. No widgets: the windows bind controls and call these.

#include <QString>
#include <QStringList>

#include <functional>

class TIniFile;
class TLogin;
class TMysqlObj;

// --- central server and dial-up ---------------------------------------------------------

// The central server the transfer talks to: Server of section Transfer of
// the settings, by default the central server's internet address.
QString TransferServer(const TIniFile* settings);

// The dial-up the settings configure: before a connection to the central
// server's internet address (InternetHost) a command runs (Einwahl of
// section Transfer, a program and its arguments; none configured: nothing
// to do), at most EinwahlZeit seconds (default 60).
struct TDialUp {
    QString InternetHost;
    QString Command;
    int Seconds = 60;
};
TDialUp ReadDialUp(const TIniFile* settings);

// Dials as dialUp says when host asks for it. Its outcome is only advice:
// the connection is tried in any case. False with why when the command
// failed or took too long.
bool DialUpFor(const TDialUp& dialUp, const QString& host, QString* why = nullptr);

// Opens the two connections to the central server with the login of like:
// list (with a login row in the central user_login) and central (without).
// Dials first when the host asks for it. Errors stay in LastError.
bool ConnectCentral(TMysqlObj& list, TMysqlObj& central, const QString& host, const TLogin& like,
                    const TDialUp& dialUp);

// --- the run ------------------------------------------------------------------------

// One line of the plan: an athlete (its spid) or a macrocycle (its id).
struct TTransferItem {
    QString Id;
    bool Macrocycle = false;
    bool Senden = false;
    bool Empfangen = false;
    QString Caption;   // "name, vorname" or the macrocycle's bez: what runs now
    QString ListText;  // the item in the result list
};

// What one direction of one item did.
struct TTransferDirection {
    bool Ran = false;
    bool Complete = false;  // written and replayed without a failure
    qint64 Lines = 0;       // rows offered (INSERT lines)
    qint64 Net = 0;         // rows that were new, less those cleaned up
    qint64 Deleted = 0;     // older copies replaced and rows cleaned up
    QString Problem;        // why it is not complete
    // "<lines>/<net>/<deleted>" of a direction that was due, with a note
    // when it did not go through (incomplete, or never started).
    QString Text() const;
};

struct TTransferItemResult {
    TTransferItem Item;
    TTransferDirection Send, Receive;
    // "#L<item>#LSenden (<send>)#LEmpfangen (<receive>)", a direction
    // that did not run as an empty column.
    QString ListLine() const;
};

// Where a run stands; tests stop a server at a chosen point. Replaying is
// announced before every statement of a replay.
enum class TTransferStage { ScriptsWritten, Replaying, ReceiveReplayed, SendReplayed };

class TTransferRun {
public:
    // local: this installation's (embedded) database; list and central: two
    // connections to the central server. workDir holds the two scripts.
    TTransferRun(TMysqlObj& local, TMysqlObj& list, TMysqlObj& central, const QString& workDir);

    // A week's Monday ("yyyy-mm-dd") from which every item of the run is
    // taken anew; empty for none.
    QString ForcedMonday;
    // Asked before every item: true ends the run there.
    std::function<bool()> Abort;
    // The item that starts (its caption) and the list line of one done.
    std::function<void(const QString&)> OnCurrent;
    std::function<void(const QString&)> OnLine;
    std::function<void(TTransferStage, const TTransferItem&)> OnStage;

    // The whole run: the athletes, then the macrocycles of the plan.
    void Run();

    // The plan's athletes and macrocycles of this group that the central
    // server knows (a failing list query yields none).
    QList<TTransferItem> Athletes();
    QList<TTransferItem> Macrocycles();
    TTransferItemResult TransferItem(const TTransferItem& item);

    QList<TTransferItemResult> Results;
    // The central server went away: the run stopped at the first statement
    // that found it gone.
    bool CentralFailed = false;
    // Everything that went wrong.
    QStringList Problems;
    // The one message at the end: what happened and what to do; empty when
    // all went well.
    QString Message() const;

    // The login name: the group of the plan rows.
    QString Login() const;

    // The file names of the two scripts.
    QString LocalScript() const;    // written here, replayed there
    QString CentralScript() const;  // written there, replayed here

private:
    struct TPrepared;
    void prepare(const TTransferItem& item, bool receive, TPrepared& p);
    void bookkeep(const TTransferItem& item, bool receive, const QString& startTime);
    void localError(const QString& what);
    bool centralLost();
    QString itemCondition(const QString& id) const;

    TMysqlObj& m_local;
    TMysqlObj& m_list;
    TMysqlObj& m_central;
    QString m_workDir;
    QString m_centralStart, m_localStart;
};

// Writes the script of one item from db into file: its tables in a fixed
// order, rows with korrektur2 later than threshold, or for an athlete with a
// start date ("yyyy-mm-dd") every row whose content date lies on or after it.
// korrektur2 is written as stamp (the receiving side's start time). A
// macrocycle's script also clears, on the receiving side, the targets of
// this macrocycle whose athlete is missing or deleted there. Returns the
// rows written, -1 when the file could not be written (it stays as it
// was); complete is false when a statement or the file failed.
qint64 WriteTransferScript(TMysqlObj& db, const QString& file, const QString& id, bool macrocycle,
                           const QString& threshold, const QString& startDate, const QString& stamp,
                           bool* complete, QString* problem);

// The tables an athlete's or a macrocycle's script carries, in their order.
QStringList TransferTables(bool macrocycle);

// --- the plan's editor --------------------------------------------------------------

// The athletes and macrocycles a plan row can name, as "caption;id": live
// athletes "name, vorname" by name, then live macrocycles "<bis> <bez>
// <Männer|Frauen>" newest first.
QStringList TransferChoices(TMysqlObj& db);
// The live groups of the plan.
QStringList TransferGroups(TMysqlObj& db);
// A group's plan rows as list lines, athletes first, then macrocycles:
// "#L<item>#L<send>#L<receive>#I<id>", send "Senden  dd.mm.yyyy" (the
// forced start, when one is set), receive likewise.
QStringList TransferPlanLines(TMysqlObj& db, const QString& group);
// Leaves the row of the group and item as the connection's result.
bool TransferPlanSelect(TMysqlObj& db, const QString& group, const QString& id);
// Writes a plan row from the SET list of the editor's controls with the
// forced starts (Monday dates, empty for none); the row is live afterwards.
void TransferPlanSave(TMysqlObj& db, const QString& setList, const QString& zeitLocal, const QString& zeitIp);
// Marks one row, or every row of the group when id is empty, deleted.
void TransferPlanDelete(TMysqlObj& db, const QString& group, const QString& id);
