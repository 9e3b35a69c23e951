// Exports: the rows of every exchanged table (all of them or those changed
// since a time) read in slices beside the writing, and rows picked by a
// condition (one athlete's weeks, an item of the transfer) read by index.

#include "exchange.h"
#include "exchange_p.h"

#include "lists.h"
#include "mysqlobj.h"
#include "tableroles.h"

#include <QDir>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

using namespace exchangeimpl;

namespace {

// The embedded server gathers a whole result in memory before the first row
// is fetched, streamed or not, so one SELECT over a table of millions of
// rows would hold all of them at once; read in slices, an export's memory
// stays flat whatever the size of the table.
constexpr int kSliceRows = 20000;

// The table in its stored order, a slice at a time: HANDLER reads on where
// the previous slice ended, the server's sequential scan of the table,
// resumed. A thread of its own with a connection of its own has the server
// read the next slice while this one writes the previous into the file.
// False when the server offers no HANDLER for the table (nothing is written
// then). A filter (the incremental export's korrektur2) is tested by the
// server during the scan; no index serves it.
bool exportByHandler(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where,
                     const std::function<void(qint64)>& progress, const TExchangeCancel& cancel, qint64& rows)
{
    const QString handler = QStringLiteral("HANDLER `") + QString::fromLatin1(shape.Name) + QLatin1Char('`');
    const QString tail = (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QStringLiteral(" LIMIT ")
        + QString::number(kSliceRows);
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<TRowSet>> ready;
    bool finished = false, opened = false, stop = false;
    QString readError;
    // taken here: the reader never touches this thread's connection
    const TLogin like = db.Login();
    std::thread reader([&] {
        TMysqlObj::ThreadInit();
        {
            const TKeepTablesOpen keepPlace;
            TMysqlObj conn;
            bool ok = ConnectLike(conn, like);
            if (ok) {
                conn.Query(handler + QStringLiteral(" OPEN"));
                ok = conn.LastError().isEmpty();
            }
            opened = ok;
            for (bool first = true; ok; first = false) {
                std::unique_ptr<TRowSet> slice =
                    conn.StoreRows(handler + (first ? QStringLiteral(" READ FIRST") : QStringLiteral(" READ NEXT")) + tail);
                if (!slice) {
                    readError = conn.LastError();
                    break;
                }
                const bool last = slice->RowCount() < kSliceRows;
                std::unique_lock<std::mutex> lock(mutex);
                // two slices ahead at most: the memory stays that of three
                changed.wait(lock, [&] { return ready.size() < 2 || stop; });
                if (stop)
                    break;
                ready.push_back(std::move(slice));
                changed.notify_all();
                if (last)
                    break;
            }
            if (opened)
                conn.Query(handler + QStringLiteral(" CLOSE"));
        }
        TMysqlObj::ThreadEnd();
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        changed.notify_all();
    });
    TThrottle throttle;
    for (;;) {
        std::unique_ptr<TRowSet> slice;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return !ready.empty() || finished; });
            if (ready.empty())
                break;
            slice = std::move(ready.front());
            ready.pop_front();
            changed.notify_all();
        }
        if (cancel && cancel())
            out.Fail(QStringLiteral("abgebrochen"));
        while (!out.Failed() && slice->FetchRow()) {
            out.WriteRow(shape, *slice);
            ++rows;
            if (progress && throttle.Due())
                progress(rows);
        }
        if (out.Failed()) {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            changed.notify_all();
            break;
        }
    }
    reader.join();
    if (!readError.isEmpty())
        out.Fail(QStringLiteral("Tabelle ") + QString::fromLatin1(shape.Name)
                 + QStringLiteral(" konnte nicht vollständig gelesen werden: ") + readError);
    return opened;
}

// Rows picked by an index (one athlete, one item of the transfer) are few
// beside their table: one SELECT that the server answers from the index,
// read whole. A HANDLER scan would read the entire table to find them.
qint64 selectRows(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where)
{
    const bool streaming = db.Streaming();
    db.SetStreaming(false);
    db.Query(QStringLiteral("SELECT * FROM `") + QString::fromLatin1(shape.Name) + QLatin1Char('`')
             + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    db.SetStreaming(streaming);
    if (!db.LastError().isEmpty())
        return -1;
    qint64 rows = 0;
    while (!out.Failed() && db.FetchRow()) {
        out.WriteRow(shape, db);
        ++rows;
    }
    return rows;
}

qint64 exportRows(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where,
                  const std::function<void(qint64)>& progress, const TExchangeCancel& cancel)
{
    qint64 rows = 0;
    if (exportByHandler(db, out, shape, where, progress, cancel, rows))
        return rows;
    // a table the server offers no HANDLER for (a view)
    rows = selectRows(db, out, shape, where);
    if (rows < 0) {
        out.Fail(QStringLiteral("Tabelle ") + QString::fromLatin1(shape.Name)
                 + QStringLiteral(" konnte nicht gelesen werden: ") + db.LastError());
        rows = 0;
    }
    return rows;
}

}  // namespace

qint64 ExportSelectedRows(TMysqlObj& db, TScriptWriter& out, const QString& table, const QString& where)
{
    const TTableShape shape = ReadTableShape(db, table);
    if (!shape.Error.isEmpty())
        return -1;
    return selectRows(db, out, shape, where);
}

namespace {

// An export whose file could not be written reports it and is not done.
TExchangeResult& writeFailed(TExchangeResult& result, const TScriptWriter& out, TExchangeMemo* memo)
{
    result.Ok = false;
    result.Error = out.Error() + QStringLiteral("\rDie Datei wurde nicht geschrieben (eine ältere Datei dieses Namens "
                                                "bleibt, wie sie war). ")
        + (out.FileFailed() ? QStringLiteral("Bitte wählen Sie ein anderes Verzeichnis oder schaffen Sie Platz auf dem "
                                             "Datenträger und exportieren Sie dann noch einmal.")
                            : QStringLiteral("Bitte prüfen Sie die Datenbank (Datenbankpflege) und exportieren Sie dann "
                                             "noch einmal."));
    memoAdd(memo, QStringLiteral("Datenexport abgebrochen!"));
    return result;
}

// After a failed statement: whether the server is still there. A stopped
// server breaks every connection to it, this one included.
bool serverLost(TMysqlObj& db)
{
    if (!db.ConnectionLost()) {
        const bool show = db.ShowErrors();
        db.SetShowErrors(false);
        db.Query(QStringLiteral("SELECT 1"));
        db.SetShowErrors(show);
    }
    return db.ConnectionLost();
}

// The run was cancelled: nothing of the file is written.
TExchangeResult& exportCancelled(TExchangeResult& result, TScriptWriter& out, TExchangeMemo* memo)
{
    out.Fail(QStringLiteral("abgebrochen"));
    out.Commit();
    result.Ok = false;
    result.Cancelled = true;
    memoAdd(memo, QStringLiteral("Datenexport abgebrochen!"));
    return result;
}

}  // namespace

TExchangeResult ExportTables(TMysqlObj& db, TExchangeMemo* memo, const QString& file, const QString& since,
                             const QString& excludeList, const TExchangeCancel& cancel)
{
    TExchangeResult result;
    const QString from = since.contains(QLatin1Char('.')) ? TMysqlObj::DateTimeToSql(since) : since;
    memoAdd(memo, QStringLiteral("Daten werden aus ") + db.Host() + QStringLiteral(" exportiert!"));
    result.FileName = ExchangeFileName(file, db.Database());
    TScriptWriter out;
    if (!out.Open(result.FileName))
        return writeFailed(result, out, memo);
    QStringList tables;
    db.Query(QStringLiteral("SHOW TABLES"));
    while (db.LastError().isEmpty() && db.FetchRow())
        tables << db.Field(1);
    if (!db.LastError().isEmpty())
        out.Fail(QStringLiteral("Die Tabellen der Datenbank sind nicht lesbar: ") + db.LastError());
    for (const QString& table : std::as_const(tables)) {
        // the installation's own bookkeeping never travels
        if (InList(excludeList, table) || StaysInInstallation(table))
            continue;
        if (cancel && cancel())
            return exportCancelled(result, out, memo);
        const TTableShape shape = ReadTableShape(db, table);
        if (!shape.Error.isEmpty()) {
            out.Fail(QStringLiteral("Tabelle ") + table + QStringLiteral(" konnte nicht gelesen werden: ") + shape.Error);
            break;
        }
        if (shape.Korrektur < 0)
            continue;
        const QString column = shape.Korrektur2 >= 0 ? QStringLiteral("korrektur2") : QStringLiteral("korrektur");
        const QString filter = from.isEmpty() ? QString() : column + QStringLiteral(">=") + TMysqlObj::Quote(from);
        memoAdd(memo, table + QStringLiteral(": 0"));
        const qint64 rows = exportRows(
            db, out, shape, filter,
            [&](qint64 n) { memoSet(memo, 0, table + QStringLiteral(": ") + QString::number(n)); }, cancel);
        memoSet(memo, 0, table + QStringLiteral(": ") + QString::number(rows));
        result.Rows += rows;
        if (out.Failed())
            break;
    }
    if (cancel && cancel())
        return exportCancelled(result, out, memo);
    if (out.Failed() && !out.FileFailed() && serverLost(db)) {
        out.Commit();
        result.Ok = false;
        result.ConnectionLost = true;
        result.Error = LostConnectionText(db.Host(), QStringLiteral("des Exports"), QStringLiteral("den Export"));
        memoAdd(memo, QStringLiteral("Datenexport abgebrochen!"));
        return result;
    }
    if (!out.Commit())
        return writeFailed(result, out, memo);
    memoAdd(memo, QStringLiteral("Datenexport beendet!!!"));
    return result;
}

// --- one athlete's weeks ---------------------------------------------------------------

QString AthleteWeeksFileName(const QString& folder, const QString& spid, const QString& fromWeek,
                             const QString& toWeek)
{
    QString dir = QDir::fromNativeSeparators(folder);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // the weeks' '/' must not become folders; the folder keeps its own
    QString name = spid + QLatin1Char('_') + fromWeek + QLatin1Char('_') + toWeek + QStringLiteral(".bak");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return dir + name;
}

TExchangeResult ExportAthleteWeeks(TMysqlObj& db, TExchangeMemo* memo, const QString& folder,
                                   const QString& spid, const QString& fromWeek, const QString& toWeek)
{
    TExchangeResult result;
    result.FileName = AthleteWeeksFileName(folder, spid, fromWeek, toWeek);
    const QString from = TMysqlObj::WeekToSql(fromWeek);
    const QString to = db.QueryValue(QStringLiteral("SELECT DATE_ADD(") + TMysqlObj::Quote(TMysqlObj::WeekToSql(toWeek))
                                     + QStringLiteral(", INTERVAL 6 DAY)"));
    TScriptWriter out;
    if (!out.Open(result.FileName))
        return writeFailed(result, out, nullptr);
    if (memo)
        memo->Clear();
    const QString who = QStringLiteral("spid=") + TMysqlObj::Quote(spid);
    const QString f = TMysqlObj::Quote(from), t = TMysqlObj::Quote(to);
    const QString weeks = QStringLiteral(" AND del=\"N\" AND wodate>=") + f + QStringLiteral(" AND wodate<=") + t;
    const struct {
        const char* table;
        QString where;
    } parts[] = {
        {"sp", who + QLatin1Char(' ')},
        {"spinfo", who + QStringLiteral(" AND del=\"N\" AND ((von>=") + f + QStringLiteral(" AND von<=") + t
                       + QStringLiteral(") OR (bis>=") + f + QStringLiteral(" AND bis<=") + t + QStringLiteral("))")},
        {"te", who + weeks},
        {"te_ueb", who + weeks},
        {"ueb", who + weeks},
        {"wk", who + QStringLiteral(" AND del=\"N\" AND datum>=") + f + QStringLiteral(" AND datum<=") + t},
        {"wo", who + weeks},
    };
    for (const auto& part : parts) {
        const QString table = QString::fromLatin1(part.table);
        const qint64 rows = ExportSelectedRows(db, out, table, part.where);
        if (rows < 0) {
            out.Fail(QStringLiteral("Tabelle ") + table + QStringLiteral(" konnte nicht gelesen werden: ") + db.LastError());
            break;
        }
        memoAdd(memo, table + QStringLiteral(": ") + QString::number(rows));
        result.Rows += rows;
        if (out.Failed())
            break;
    }
    if (!out.Commit())
        return writeFailed(result, out, nullptr);
    return result;
}
