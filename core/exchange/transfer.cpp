/*
 * Moves single athletes and macrocycles between this installation and a central server according
 * to a per-login plan kept in the transfer table, and also serves the queries of the plan's
 * editor. For each item, TTransferRun writes a receive script from the central database and a send
 * script from the local one before replaying either. Each direction selects rows newer than the
 * last stored transfer time, or, for an athlete with a forced start, rows from a content date on.
 * Only a complete direction stores its start time locally and clears the forced start centrally. A
 * lost central connection, checked between steps, ends the run and is reported once.
 */
#include "transfer.h"

#include "exchange.h"
#include "inifile.h"
#include "konst.h"
#include "mysqlobj.h"
#include "settings.h"
#include "sportlerdaten.h"

#include <QDir>
#include <QProcess>

#include <iterator>
#include <tuple>

namespace {

// Settings section holding the server and the dial-up command read below.
const QString kSection = QStringLiteral("Transfer");

// Shorthand that quotes a value as an SQL literal.
QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

// The tables of an item in the order they travel. A macrocycle's framework
// plan is stored under its id like an athlete's data, hence ueb and wo.
const char* const kAthleteTables[] = {"sp", "spinfo", "te", "te_ueb", "wk", "ueb", "wo"};
// The empty entry makes WriteTransferScript emit the clean-up statement at that point, after
// maz_sp and before ueb and wo; TransferTables leaves it out.
const char* const kMacrocycleTables[] = {"maz", "maz_sp", "", "ueb", "wo"};  // "": the clean-up line

// The content date of an athlete's rows, for a forced start.
QString contentDateColumn(const QString& table)
{
    if (table == QLatin1String("spinfo"))
        return QStringLiteral("von");
    if (table == QLatin1String("wk"))
        return QStringLiteral("datum");
    // An empty name means no date filter under a forced start, so the athlete's sp row is always
    // taken whole.
    if (table == QLatin1String("sp"))
        return QString();
    // Every other athlete table (te, te_ueb, ueb, wo) is filtered by wodate.
    return QStringLiteral("wodate");
}

// maz is keyed by id and maz_sp by mazid; every other table, including a macrocycle's ueb and wo,
// by spid.
QString idColumn(const QString& table)
{
    if (table == QLatin1String("maz"))
        return QStringLiteral("id");
    if (table == QLatin1String("maz_sp"))
        return QStringLiteral("mazid");
    return QStringLiteral("spid");
}

// On the receiving side, the targets of this macrocycle whose athlete is
// missing or deleted there go, and its deleted targets with them; the
// framework row (mazid equal to spid) stays. Other macrocycles are not
// this transfer's business.
QByteArray cleanUpLine(const QString& id)
{
    // The del conditions sit in the ON clause, not in WHERE. A deleted target, or an athlete that
    // is deleted or missing, therefore leaves sp.spid NULL, and that row is removed.
    return QByteArray("DELETE maz_sp FROM maz_sp LEFT JOIN sp ON (maz_sp.del=\"N\" AND sp.del=\"N\" AND "
                      "maz_sp.spid=sp.spid) WHERE mazid=")
        + q(id).toLatin1() + QByteArray(" AND mazid<>maz_sp.spid AND sp.spid is NULL");
}

QString sexName(const QString& sex)
{
    const int i = sex.toInt();
    // A code outside the list gives an empty name; text that is not a number reads as 0.
    return i >= 0 && i < SexNames.size() ? SexNames.at(i) : QString();
}

}  // namespace

// --- central server and dial-up ---------------------------------------------------------

QString TransferServer(const TIniFile* settings)
{
    const QString def = CentralServerHost(settings, true);
    // Without settings, or without a Server entry, the default central host is used.
    return settings ? settings->ReadString(kSection, QStringLiteral("Server"), def) : def;
}

TDialUp ReadDialUp(const TIniFile* settings)
{
    TDialUp d;
    d.InternetHost = CentralServerHost(settings, true);
    if (settings)
        d.Command = settings->ReadString(kSection, QStringLiteral("Einwahl"), QString()).trimmed();
    // Seconds the dial-up command may run before it is killed.
    d.Seconds = int(ReadNumberSetting(settings, kDialUpSeconds));
    return d;
}

bool DialUpFor(const TDialUp& dialUp, const QString& host, QString* why)
{
    // Only the internet host needs a dial-up. Any other host (compared case-insensitively), or a
    // missing command, counts as reachable.
    if (host.compare(dialUp.InternetHost, Qt::CaseInsensitive) != 0)
        return true;
    const QString command = dialUp.Command;
    if (command.isEmpty())
        return true;
    // a program with its arguments, never a shell line
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty())
        return true;
    const QString program = args.takeFirst();
    const int seconds = dialUp.Seconds;
    QProcess dial;
    dial.start(program, args);
    // The program gets five seconds to start; if it does not, the failure is reported through why
    // when it is given.
    if (!dial.waitForStarted(5000)) {
        if (why)
            *why = QStringLiteral("Einwahl: ") + program + QStringLiteral(" startet nicht");
        return false;
    }
    // The wait is in milliseconds, so 60 seconds gives 60000. On timeout the process is killed and
    // given five more seconds to end.
    if (!dial.waitForFinished(seconds * 1000)) {
        dial.kill();
        dial.waitForFinished(5000);
        if (why)
            *why = QStringLiteral("Einwahl: keine Antwort nach %1 s").arg(seconds);
        return false;
    }
    // A crash or a non-zero exit code counts as failure.
    if (dial.exitStatus() != QProcess::NormalExit || dial.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("Einwahl: ") + program + QStringLiteral(" meldet Fehler %1").arg(dial.exitCode());
        return false;
    }
    return true;
}

bool ConnectCentral(TMysqlObj& list, TMysqlObj& central, const QString& host, const TLogin& like,
                    const TDialUp& dialUp)
{
    // The dial-up result is ignored; whether the central server is reachable is decided by the
    // connections below.
    DialUpFor(dialUp, host);
    list.SetShowErrors(false);
    central.SetShowErrors(false);
    // central is only tried once list has connected; both must succeed.
    return list.ConnectLike(like, host, true) && central.ConnectLike(like, host, false);
}

// --- results ----------------------------------------------------------------------------

QString TTransferDirection::Text() const
{
    // Reads as script rows/inserted/changed, e.g. 12/10/2.
    QString t = QStringLiteral("%1/%2/%3").arg(Lines).arg(Net).arg(Deleted);
    // a due direction the lost server kept from starting did not go through either
    if (!Complete)
        t += QStringLiteral(" unvollständig");
    return t;
}

QString TTransferItemResult::ListLine() const
{
    const QString hash = QStringLiteral("#L");
    // The #L markers separate caption, send result and receive result; a direction that is not
    // planned leaves its column empty.
    return hash + Item.ListText + hash
        + (Item.Senden ? QStringLiteral("Senden (") + Send.Text() + QLatin1Char(')') : QString()) + hash
        + (Item.Empfangen ? QStringLiteral("Empfangen (") + Receive.Text() + QLatin1Char(')') : QString());
}

// --- writing a script ---------------------------------------------------------------------

qint64 WriteTransferScript(TMysqlObj& db, const QString& file, const QString& id, bool macrocycle,
                           const QString& threshold, const QString& startDate, const QString& stamp,
                           bool* complete, QString* problem)
{
    *complete = true;
    // Returns the number of rows written, or -1 when the file cannot be opened or committed.
    // complete is false in that case, and also when any table's export failed.
    TScriptWriter out;
    if (!out.Open(file)) {
        *complete = false;
        *problem = out.Error();
        return -1;
    }
    // Every row gets stamp as its korrektur2. Callers pass the receiving side's clock read at the
    // start of the item.
    out.SetKorrektur2Value('"' + stamp.toLatin1() + '"');
    // Macrocycles never use a start date. An athlete with a start date is selected by content date
    // instead of korrektur2, and the threshold is then ignored.
    const bool byDate = !macrocycle && !startDate.isEmpty();
    qint64 rows = 0;
    bool failed = false;
    const int n = macrocycle ? int(std::size(kMacrocycleTables)) : int(std::size(kAthleteTables));
    for (int t = 0; t < n; ++t) {
        const QString table = QString::fromLatin1(macrocycle ? kMacrocycleTables[t] : kAthleteTables[t]);
        // The clean-up line is written even after a failed table, so the receiver still tidies
        // maz_sp.
        if (table.isEmpty()) {
            out.WriteLine(cleanUpLine(id));
            continue;
        }
        // after a failed statement the rest would be a guess: the script
        // still runs what it holds, but the direction counts as incomplete
        if (failed)
            continue;
        // For wk of athlete 17: spid=17 AND datum>= the quoted start date, or, without a start
        // date, spid=17 AND korrektur2> the quoted threshold.
        QString where = idColumn(table) + QLatin1Char('=') + q(id);
        if (byDate) {
            const QString date = contentDateColumn(table);
            if (!date.isEmpty())
                where += QStringLiteral(" AND ") + date + QStringLiteral(">=") + q(startDate);
        } else {
            where += QStringLiteral(" AND korrektur2>") + q(threshold);
        }
        const qint64 written = ExportSelectedRows(db, out, table, where);
        if (written < 0) {
            failed = true;
            *problem = table + QStringLiteral(": ") + db.LastError();
            continue;
        }
        rows += written;
        // A write error on the file stops further tables; the outcome then rests on Commit.
        if (out.Failed())
            break;
    }
    if (!out.Commit()) {
        *complete = false;
        *problem = out.Error();
        return -1;
    }
    *complete = !failed;
    return rows;
}

// The tables an item's transfer touches, without the clean-up marker.
QStringList TransferTables(bool macrocycle)
{
    QStringList tables;
    if (macrocycle) {
        for (const char* t : kMacrocycleTables)
            if (*t)
                tables << QString::fromLatin1(t);
    } else {
        for (const char* t : kAthleteTables)
            tables << QString::fromLatin1(t);
    }
    return tables;
}

// --- the run ------------------------------------------------------------------------

struct TTransferRun::TPrepared {
    // Rows in the script; prepare never leaves it negative.
    qint64 Rows = 0;
    bool Written = false;  // the script file holds this item's rows
    // False when any lookup or the export for this direction failed.
    bool Complete = false;
    QString Problem;
};

// The working folder gets the same slash form as elsewhere, so script paths are the folder plus a
// name.
TTransferRun::TTransferRun(TMysqlObj& local, TMysqlObj& list, TMysqlObj& central, const QString& workDir)
    : m_local(local), m_list(list), m_central(central), m_workDir(QDir::fromNativeSeparators(workDir))
{
    if (!m_workDir.isEmpty() && !m_workDir.endsWith(QLatin1Char('/')))
        m_workDir += QLatin1Char('/');
}

QString TTransferRun::Login() const
{
    // The plan's group is the login name of the list connection.
    return m_list.User();
}

// The local side is the embedded connection, whatever its host was called:
// the two scripts can never be taken for one another.
QString TTransferRun::LocalScript() const
{
    return m_workDir + QStringLiteral("local_export.sql");
}

QString TTransferRun::CentralScript() const
{
    return m_workDir + QStringLiteral("ip_export.sql");
}

QString TTransferRun::itemCondition(const QString& id) const
{
    // Selects this login's plan row for one item; used on both the local and the central transfer
    // table.
    return QStringLiteral(" WHERE gruppe=") + q(Login()) + QStringLiteral(" AND spid=") + q(id);
}

void TTransferRun::localError(const QString& what)
{
    // Each entry holds the caption, the local error and the statement behind it, one per line.
    Problems << what + QLatin1Char('\r') + m_local.LastError() + QLatin1Char('\r') + m_local.LastSql();
}

QList<TTransferItem> TTransferRun::Athletes()
{
    QList<TTransferItem> items;
    // The IS NOT NULL check drops plan rows whose athlete row is missing on the list server.
    m_list.Query(QStringLiteral("SELECT CONCAT(name,\", \",vorname) as spname,senden,empfangen,sp.spid FROM transfer "
                                "LEFT JOIN sp ON (transfer.spid=sp.spid) WHERE transfer.gruppe=")
                 + q(Login())
                 + QStringLiteral(" AND transfer.del=\"N\" AND sp.spid IS NOT NULL ORDER BY name,vorname"));
    while (m_list.LastError().isEmpty() && m_list.Next()) {
        TTransferItem it;
        it.Id = m_list.FieldByName(QStringLiteral("spid"));
        it.Senden = m_list.FieldBoolByName(QStringLiteral("senden"));
        it.Empfangen = m_list.FieldBoolByName(QStringLiteral("empfangen"));
        it.Caption = m_list.FieldByName(QStringLiteral("spname"));
        it.ListText = it.Caption;
        items << it;
    }
    return items;
}

QList<TTransferItem> TTransferRun::Macrocycles()
{
    QList<TTransferItem> items;
    m_list.Query(QStringLiteral("SELECT bis,bez,sex,maz.id as spid,senden,empfangen FROM transfer "
                                "LEFT JOIN maz ON (transfer.spid=maz.id) WHERE transfer.gruppe=")
                 + q(Login()) + QStringLiteral(" AND transfer.del=\"N\" AND maz.id IS NOT NULL ORDER BY bis DESC"));
    while (m_list.LastError().isEmpty() && m_list.Next()) {
        TTransferItem it;
        it.Id = m_list.FieldByName(QStringLiteral("spid"));
        it.Macrocycle = true;
        it.Senden = m_list.FieldBoolByName(QStringLiteral("senden"));
        it.Empfangen = m_list.FieldBoolByName(QStringLiteral("empfangen"));
        it.Caption = m_list.FieldByName(QStringLiteral("bez"));
        // The list text is the week of bis, then the name, then the sex name.
        it.ListText = TMysqlObj::SqlToWeek(m_list.FieldByName(QStringLiteral("bis"))) + QLatin1Char(' ') + it.Caption
            + QLatin1Char(' ') + sexName(m_list.FieldByName(QStringLiteral("sex")));
        items << it;
    }
    return items;
}

void TTransferRun::Run()
{
    // Stops before the next item once the central server is lost or Abort answers true; items not
    // reached get no result.
    const auto walk = [this](const QList<TTransferItem>& items) {
        for (const TTransferItem& item : items) {
            if (CentralFailed || (Abort && Abort()))
                return;
            // TransferItem may set CentralFailed. A planned item whose two directions both never
            // ran is then dropped, but an item with neither direction planned still gets its line.
            TTransferItemResult r = TransferItem(item);
            // an item the lost server let nothing happen to is no line
            if (!r.Send.Ran && !r.Receive.Ran && CentralFailed && (item.Senden || item.Empfangen))
                return;
            Results << r;
            if (OnLine)
                OnLine(Results.last().ListLine());
        }
    };
    // Athletes go before macrocycles; macrocycles are skipped entirely when the server went during
    // the athletes.
    walk(Athletes());
    if (!CentralFailed)
        walk(Macrocycles());
    // A last check, so that Message reports a loss in the final statements.
    centralLost();
}

// CentralFailed stays set: a later healthy connection does not clear it.
bool TTransferRun::centralLost()
{
    if (m_central.ConnectionLost() || m_list.ConnectionLost())
        CentralFailed = true;
    return CentralFailed;
}

QString TTransferRun::Message() const
{
    // a lost server says so once: the items after it failed for the same
    // reason, and the next run offers all of it again
    if (CentralFailed)
        return LostConnectionText(m_central.Host(), QStringLiteral("der Übertragung"), QStringLiteral("die Übertragung"));
    if (Problems.isEmpty())
        return QString();
    // a direction that did not go through keeps its time: the next run
    // offers the same rows again
    return Problems.join(QLatin1Char('\r'))
        + QStringLiteral("\rWas unvollständig blieb, wird beim nächsten Transfer noch einmal übertragen. Bitte starten "
                         "Sie den Transfer später noch einmal; kommt diese Meldung wieder, wenden Sie sich an den "
                         "Betreuer des zentralen Servers.");
}

// Fills p for one direction. It reads the time of the last complete transfer from the local plan,
// creating the plan row when there is none. It then applies a forced start from the central plan
// or from ForcedMonday, and writes the script. Receive uses zeit_ip and writes central rows to
// CentralScript; send uses zeit_local and writes local rows to LocalScript.
void TTransferRun::prepare(const TTransferItem& item, bool receive, TPrepared& p)
{
    const QString column = receive ? QStringLiteral("zeit_ip") : QStringLiteral("zeit_local");
    const QString cond = itemCondition(item.Id);
    p.Complete = true;
    // The stored time is a threshold on korrektur2: only rows changed after it are taken.
    QString threshold = m_local.QueryValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM transfer") + cond);
    if (!m_local.LastError().isEmpty()) {
        localError(item.Caption);
        p.Complete = false;
    }
    if (threshold.isEmpty()) {
        // the first transfer in this direction takes every row with a time
        threshold = QStringLiteral("0000-00-00 00:00:00");
        // INSERT IGNORE keeps an existing row. A new row leaves both times NULL, so the item's
        // first transfer in each direction starts from the zero time.
        m_local.Query(QStringLiteral("INSERT IGNORE transfer (gruppe,spid,del,korrektur,korrektur2,user,empfangen,"
                                     "senden,zeit_ip,zeit_local) VALUES(")
                      + q(Login()) + QLatin1Char(',') + q(item.Id) + QStringLiteral(",\"N\",NOW(),NOW(),") + q(Login())
                      + QLatin1Char(',') + q(item.Empfangen ? QStringLiteral("Y") : QStringLiteral("N")) + QLatin1Char(',')
                      + q(item.Senden ? QStringLiteral("Y") : QStringLiteral("N")) + QStringLiteral(",NULL,NULL)"));
        if (!m_local.LastError().isEmpty()) {
            localError(item.Caption);
            p.Complete = false;
        }
    }
    // the forced start set in the editor on the central row
    QString startDate;
    if (!item.Macrocycle) {
        // For an athlete, the central column holds a forced start, read as year-month-day or as
        // empty when NULL. A non-empty value switches selection to content dates.
        startDate = m_central.QueryValue(QStringLiteral("SELECT IFNULL(DATE_FORMAT(") + column
                                         + QStringLiteral(",\"%Y-%m-%d\"),\"\") FROM transfer") + cond);
    } else {
        // For a macrocycle, a forced start replaces the threshold instead, because macrocycle
        // tables are always selected by korrektur2.
        const QString forced = m_central.QueryValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM transfer") + cond);
        if (!forced.isEmpty())
            threshold = forced;
    }
    if (!m_central.LastError().isEmpty()) {
        p.Complete = false;
        p.Problem = m_central.LastError();
    }
    // ForcedMonday overrides both: a macrocycle takes it as a midnight threshold, an athlete as
    // its start date.
    if (!ForcedMonday.isEmpty()) {
        if (item.Macrocycle)
            threshold = ForcedMonday + QStringLiteral(" 00:00:00");
        else
            startDate = ForcedMonday;
    }
    // The receive script is stamped with the local clock and the send script with the central one,
    // so each row carries the receiver's time.
    bool complete = false;
    QString problem;
    if (receive)
        p.Rows = WriteTransferScript(m_central, CentralScript(), item.Id, item.Macrocycle, threshold, startDate,
                                     m_localStart, &complete, &problem);
    else
        p.Rows = WriteTransferScript(m_local, LocalScript(), item.Id, item.Macrocycle, threshold, startDate,
                                     m_centralStart, &complete, &problem);
    // a script that could not be written leaves the previous item's file:
    // that one must not run again
    p.Written = p.Rows >= 0;
    // -1 becomes 0 so the counts stay non-negative; Written keeps the failure.
    p.Rows = qMax<qint64>(p.Rows, 0);
    if (!complete) {
        p.Complete = false;
        p.Problem = problem;
    }
}

// Records a complete direction. The local plan's time becomes the clock of the sending side, read
// before its script was written, so the next selection starts from that moment.
void TTransferRun::bookkeep(const TTransferItem& item, bool receive, const QString& startTime)
{
    const QString column = receive ? QStringLiteral("zeit_ip") : QStringLiteral("zeit_local");
    const QString cond = itemCondition(item.Id);
    m_local.Query(QStringLiteral("UPDATE transfer SET ") + column + QLatin1Char('=') + q(startTime) + cond);
    if (!m_local.LastError().isEmpty())
        localError(item.Caption);
    // a forced start applies to one complete transfer only
    if (!m_central.QueryValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM transfer") + cond).isEmpty())
        m_central.Query(QStringLiteral("UPDATE transfer SET ") + column
                        + QStringLiteral("=NULL,korrektur=NOW(),korrektur2=NOW()") + cond);
}

// Transfers one item: it reads both servers' clocks, writes the planned scripts, replays receive
// into local and then send into central, bookkeeps each complete direction, and adds a problem
// line for each planned direction that did not complete.
TTransferItemResult TTransferRun::TransferItem(const TTransferItem& item)
{
    TTransferItemResult r;
    r.Item = item;
    if (OnCurrent)
        OnCurrent(item.Caption);
    // Both clocks are read before any script is written. If either is empty, every direction of
    // this item stays incomplete.
    m_centralStart = m_central.QueryValue(QStringLiteral("SELECT NOW()"));
    m_localStart = m_local.QueryValue(QStringLiteral("SELECT NOW()"));
    const bool timesKnown = !m_centralStart.isEmpty() && !m_localStart.isEmpty();
    if (centralLost())
        return r;
    // both scripts before either replay: the send selection must not see
    // the rows this run receives
    TPrepared receive, send;
    if (item.Empfangen)
        prepare(item, true, receive);
    // Once the server is lost the send script is not prepared; its replay then reports that it
    // never began.
    if (item.Senden && !centralLost())
        prepare(item, false, send);
    if (OnStage)
        OnStage(TTransferStage::ScriptsWritten, item);

    // Passed as ImportFile's cancel check. It never cancels; it only reports the replaying stage
    // each time it is asked.
    const TExchangeCancel during = [&] {
        if (OnStage)
            OnStage(TTransferStage::Replaying, item);
        return false;
    };
    // Ran marks that the direction was attempted. A script that was not written reports its
    // problem without replaying, so the previous item's file is never run. Net and Deleted take
    // ImportFile's inserted and changed counts.
    const auto replay = [&](TMysqlObj& into, const QString& file, const TPrepared& p, TTransferDirection& d) {
        if (centralLost()) {
            d.Problem = QStringLiteral("nicht begonnen, die Verbindung zum zentralen Server ging vorher verloren.");
            return;
        }
        d.Ran = true;
        d.Lines = p.Rows;
        if (!p.Written) {
            d.Problem = p.Problem;
            return;
        }
        const TExchangeResult x = ImportFile(into, nullptr, file, false, during);
        d.Net = x.Inserted;
        d.Deleted = x.Changed;
        // Complete needs readable clocks, a complete script and an import without failed
        // statements; only then is the time stored.
        d.Complete = timesKnown && p.Complete && x.Ok && x.FailedStatements == 0;
        if (!timesKnown)
            d.Problem = QStringLiteral("Die Uhrzeit der Server ist nicht lesbar.");
        else if (!p.Complete)
            d.Problem = p.Problem;
        else if (x.TableDamaged)
            // the damage has its own message; this one says where it stopped
            d.Problem = QStringLiteral("abgebrochen, eine Tabelle der Datenbank ist beschädigt.");
        else
            d.Problem = x.Summary();
    };
    if (item.Empfangen) {
        replay(m_local, CentralScript(), receive, r.Receive);
        if (r.Receive.Complete)
            bookkeep(item, true, m_centralStart);
        if (OnStage)
            OnStage(TTransferStage::ReceiveReplayed, item);
    }
    if (item.Senden) {
        // After the central replay the connection is checked again before bookkeeping, because
        // bookkeep also queries the central plan.
        replay(m_central, LocalScript(), send, r.Send);
        if (r.Send.Complete && !centralLost())
            bookkeep(item, false, m_localStart);
        if (OnStage)
            OnStage(TTransferStage::SendReplayed, item);
    }
    // One line per planned direction that did not complete, e.g. the list text, then " (Senden)
    // unvollständig: " and the direction's problem.
    for (const auto& [name, due, d] :
         {std::tuple<QString, bool, const TTransferDirection*>{QStringLiteral("Empfangen"), item.Empfangen, &r.Receive},
          {QStringLiteral("Senden"), item.Senden, &r.Send}})
        if (due && !d->Complete)
            Problems << item.ListText + QStringLiteral(" (") + name + QStringLiteral(") unvollständig: ") + d->Problem;
    // a failed central statement may be one refused row or a lost server;
    // only a lost server ends the run
    if (!m_central.LastError().isEmpty() || !timesKnown) {
        // Also run when the clocks were unreadable, since an empty NOW() may mean the server is
        // gone.
        m_central.Query(QStringLiteral("SELECT 1"));
        if (!m_central.LastError().isEmpty())
            CentralFailed = true;
    }
    centralLost();
    return r;
}

// --- the plan's editor --------------------------------------------------------------

QStringList TransferChoices(TMysqlObj& db)
{
    QStringList items;
    // Each choice is caption;id: athletes first, then live macrocycles newest first as bis, bez
    // and sex name. Fields are numbered from 1 here.
    for (const auto& athlete : LiveAthletes(db))
        items << athlete.first + QLatin1Char(';') + athlete.second;
    db.Query(QStringLiteral("SELECT bis,bez,sex,id FROM maz WHERE del=\"N\" ORDER BY bis DESC"));
    while (db.LastError().isEmpty() && db.Next())
        items << db.Field(1) + QLatin1Char(' ') + db.Field(2) + QLatin1Char(' ') + sexName(db.Field(3)) + QLatin1Char(';')
                + db.Field(4);
    return items;
}

QStringList TransferGroups(TMysqlObj& db)
{
    QStringList groups;
    // Groups that still have a live plan row.
    db.Query(QStringLiteral("SELECT DISTINCT gruppe FROM transfer WHERE del=\"N\" ORDER BY gruppe"));
    while (db.LastError().isEmpty() && db.Next())
        groups << db.Field(1);
    return groups;
}

QStringList TransferPlanLines(TMysqlObj& db, const QString& group)
{
    QStringList lines;
    // Each flag column shows the direction's name and, when set, its stored time as
    // day.month.year; a direction that is not planned is empty.
    const QString flags = QStringLiteral(
        "IF(senden=\"Y\",CONCAT(\"Senden\",\"  \",IFNULL(DATE_FORMAT(zeit_local,\"%d.%m.%Y\"),\"\")),\"\") as senden,"
        "IF(empfangen=\"Y\",CONCAT(\"Empfangen\",\"  \",IFNULL(DATE_FORMAT(zeit_ip,\"%d.%m.%Y\"),\"\")),\"\") as empfangen");
    const QString where = QStringLiteral(" WHERE transfer.gruppe=") + q(group) + QStringLiteral(" AND transfer.del=\"N\"");
    db.Query(QStringLiteral("SELECT CONCAT(name,\", \",vorname) as spname,") + flags
             + QStringLiteral(",sp.spid FROM transfer LEFT JOIN sp ON (transfer.spid=sp.spid)") + where
             + QStringLiteral(" AND NOT ISNULL(sp.spid) ORDER BY name,vorname"));
    while (db.LastError().isEmpty() && db.Next())
        lines << QStringLiteral("#L") + db.FieldByName(QStringLiteral("spname")) + QStringLiteral("#L")
                + db.FieldByName(QStringLiteral("senden")) + QStringLiteral("#L")
                + db.FieldByName(QStringLiteral("empfangen")) + QStringLiteral("#I") + db.FieldByName(QStringLiteral("spid"));
    db.Query(QStringLiteral("SELECT bis,bez,sex,maz.id,") + flags
             + QStringLiteral(" FROM transfer LEFT JOIN maz ON (transfer.spid=maz.id)") + where
             + QStringLiteral(" AND NOT ISNULL(maz.id) ORDER BY bis DESC"));
    while (db.LastError().isEmpty() && db.Next())
        lines << QStringLiteral("#L") + TMysqlObj::SqlToWeek(db.FieldByName(QStringLiteral("bis"))) + QLatin1Char(' ')
                + db.FieldByName(QStringLiteral("bez")) + QLatin1Char(' ') + sexName(db.FieldByName(QStringLiteral("sex")))
                + QStringLiteral("#L") + db.FieldByName(QStringLiteral("senden")) + QStringLiteral("#L")
                + db.FieldByName(QStringLiteral("empfangen")) + QStringLiteral("#I") + db.FieldByName(QStringLiteral("id"));
    return lines;
}

bool TransferPlanSelect(TMysqlObj& db, const QString& group, const QString& id)
{
    // Leaves db on the row found, deleted plan rows included, so the caller can read its fields.
    // Returns false when there is no row or the query failed.
    db.Query(QStringLiteral("SELECT * FROM transfer WHERE gruppe=") + q(group) + QStringLiteral(" AND spid=") + q(id));
    return db.LastError().isEmpty() && db.Next();
}

void TransferPlanSave(TMysqlObj& db, const QString& setList, const QString& zeitLocal, const QString& zeitIp)
{
    const auto time = [](const QString& monday) { return monday.isEmpty() ? QStringLiteral("NULL") : q(monday); };
    // setList is inserted as given. REPLACE overwrites a row with the same unique key, and an
    // empty Monday stores NULL, which clears that direction's time.
    db.Query(QStringLiteral("REPLACE transfer SET ") + setList + QStringLiteral(",zeit_local=") + time(zeitLocal)
             + QStringLiteral(",zeit_ip=") + time(zeitIp));
}

void TransferPlanDelete(TMysqlObj& db, const QString& group, const QString& id)
{
    // Rows are marked deleted rather than removed; an empty id marks the whole group's plan.
    QString sql = QStringLiteral("UPDATE transfer SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=") + q(db.User())
        + QStringLiteral(" WHERE gruppe=") + q(group);
    if (!id.isEmpty())
        sql += QStringLiteral(" AND spid=") + q(id);
    db.Query(sql);
}
