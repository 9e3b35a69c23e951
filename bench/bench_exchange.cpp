// Times the exchange scripts beside the stock tools on a copy of a generated
// database, all in one run:
//   1. full export (ExportTables on a worker thread, as the export window
//      runs it) against mariadb-dump of the same tables from a standalone
//      server on the same data;
//   2. one athlete's weeks (ExportAthleteWeeks, as the export window's page
//      "Trainingswochen" runs it) against the indexed SELECTs of the same
//      rows, median of five;
//   2b. one athlete's rows of every table (ExportSelectedRows per table),
//      replayed into the database without them (ImportFile on a worker
//      thread), as an installation receives an athlete; the same file again
//      (a rerun changes nothing); and the first pass alone, which checks the
//      whole file (the file with a refused last line: nothing runs); median
//      of three rounds;
//   3. replay of the whole script (ImportFile on a worker thread, into an
//      empty database) against the stock mariadb client loading the dump of
//      step 1 into an empty database of the standalone server, and the stock
//      client replaying the first rows of our script (each line with the ';'
//      the client needs); a short replay on the main thread shows why the
//      worker thread is needed.
// Memory is the process's resident set after each step and its peak.
//
//   bench_exchange <program folder copy> [stock replay rows, default 0: none] [--only export|athlete]
//                  [--stock <second copy>]
//
// The folder's data directory is used by the embedded server first and then
// by the standalone server, so it must be a copy nobody else uses. --only
// export runs steps 1 and 2 of our side and mariadb-dump, --only athlete
// step 2b alone. With --stock, the standalone server runs on a second copy
// of the folder from the start, and our export and mariadb-dump take turns,
// three times each (medians): on a busy machine both meet the same load.

#include "bench_args.h"
#include "exchange.h"
#include "message.h"
#include "mysqlobj.h"
#include "start.h"
#include "lists.h"
#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

class TQuietMessages : public TMessageService {
public:
    void Message(const QString& text, bool) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool Question(const QString&, bool) override { return false; }
};

qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

QString program(const QString& name)
{
    QString p = QStandardPaths::findExecutable(name);
    return p.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin")}) : p;
}

double secs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The first rows of a script: whole pairs, cut after an INSERT line.
qint64 headOfScript(const QString& from, const QString& to, qint64 rows, bool semicolons)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return 0;
    qint64 n = 0;
    while (n < rows && !in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.startsWith("INSERT"))
            ++n;
        if (semicolons) {
            line = line.trimmed();
            line += ";\n";
        }
        out.write(line);
    }
    return n;
}

// Runs the stock client with args, stdin from a file when given; seconds.
double stockClient(const QStringList& args, const QString& input, int* exitCode)
{
    QProcess p;
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    QElapsedTimer t;
    t.start();
    p.start(program(QStringLiteral("mariadb")), args);
    p.waitForFinished(-1);
    *exitCode = p.exitCode();
    if (p.exitCode() != 0)
        std::fprintf(stderr, "mariadb: %s\n", p.readAllStandardError().constData());
    return secs(t);
}

// The stock server on a data folder, with its client's arguments.
class TStockServer {
public:
    TStockServer(const QString& dataDir, const QString& scratch)
    {
        const QString sock = scratch + QStringLiteral("/sock");
        QStringList args = {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dataDir,
                            QStringLiteral("--socket=") + sock, QStringLiteral("--skip-networking"),
                            QStringLiteral("--skip-grant-tables"), QStringLiteral("--skip-log-bin"),
                            QStringLiteral("--pid-file=") + scratch + QStringLiteral("/pid"),
                            QStringLiteral("--log-error=") + scratch + QStringLiteral("/err.log"),
                            QStringLiteral("--tmpdir=") + scratch, QStringLiteral("--skip-innodb"),
                            QStringLiteral("--default-storage-engine=Aria"),
                            QStringLiteral("--character-set-server=latin1"), QStringLiteral("--sql-mode=")};
        if (geteuid() == 0)
            args << QStringLiteral("--user=root");
        m_server.start(program(QStringLiteral("mariadbd")), args);
        for (int i = 0; i < 600 && !QFile::exists(sock); ++i)
            QThread::msleep(100);
        QThread::msleep(500);
        Client = {QStringLiteral("--no-defaults"), QStringLiteral("-S"), sock, QStringLiteral("-uroot"),
                  QStringLiteral("--default-character-set=latin1")};
    }
    ~TStockServer()
    {
        m_server.terminate();
        m_server.waitForFinished(60000);
    }
    // mariadb-dump of the tables into file; seconds
    double Dump(const QStringList& tables, const QString& file, int* exitCode)
    {
        QProcess dump;
        dump.setStandardOutputFile(file);
        QElapsedTimer t;
        t.start();
        dump.start(program(QStringLiteral("mariadb-dump")), Client + QStringList{QStringLiteral("zudevivid")} + tables);
        dump.waitForFinished(-1);
        *exitCode = dump.exitCode();
        return secs(t);
    }
    QStringList Client;

private:
    QProcess m_server;
};

// The tables an export writes: every one but the excluded and normen.
QStringList exportedTables(const QString& dataDir, const QString& excluded)
{
    QStringList tables;
    for (const QString& name : QDir(dataDir + QStringLiteral("/zudevivid")).entryList({QStringLiteral("*.frm")}))
        if (!InList(excluded, QFileInfo(name).completeBaseName()) && QFileInfo(name).completeBaseName() != QLatin1String("normen"))
            tables << QFileInfo(name).completeBaseName();
    return tables;
}

// Step 2b: one athlete's rows out and in again, timed as the rows arrive,
// as they arrive again, and as the first pass checks them.
void athleteReplay(TMysqlObj& db, const QString& spid, const QString& dir)
{
    const char* const tables[] = {"sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"};
    const QString who = QStringLiteral("spid=") + TMysqlObj::Quote(spid);
    const QString file = dir + QStringLiteral("/athlete.bak"), checked = dir + QStringLiteral("/athlete-check.bak");
    QElapsedTimer t;
    t.start();
    qint64 rows = 0;
    TScriptWriter out;
    out.Open(file);
    for (const char* table : tables)
        rows += ExportSelectedRows(db, out, QLatin1String(table), who);
    out.Commit();
    const double exportSecs = secs(t);
    // the same file with a line at its end that is refused: the first pass
    // reads and checks every line, the second never runs
    QFile::copy(file, checked);
    QFile bad(checked);
    bad.open(QIODevice::Append);
    bad.write("INSERT IGNORE INTO wo VALUES (\"x\")\r\n");
    bad.close();
    std::vector<double> replay, rerun, check;
    qint64 inserted = 0, again = -1, failed = 0;
    for (int round = 0; round < 3; ++round) {
        for (const char* table : tables)
            db.Query(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), who));
        for (auto [name, times] : {std::pair<QString, std::vector<double>*>{file, &replay}, {file, &rerun},
                                   {checked, &check}}) {
            TExchangeResult in;
            t.start();
            RunInWorker([&] {
                TMysqlObj conn;
                if (ConnectLike(conn, db.Login()))
                    in = ImportFile(conn, nullptr, name, false);
            });
            times->push_back(secs(t));
            failed += in.FailedStatements;
            if (times == &replay)
                inserted = in.Inserted;
            else if (times == &rerun)
                again = in.Inserted + in.Changed;
        }
    }
    std::printf("one athlete's rows (%s): %lld rows exported in %.2f s; replayed into the database without them in "
                "%.2f s (inserted %lld), again in %.2f s (changed %lld), first pass alone %.2f s; failed %lld\n",
                qPrintable(spid), rows, exportSecs, median(replay), inserted, median(rerun), again, median(check),
                failed);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TBenchCommandLine line = BenchCommandLine(
        app, {"bench_exchange <program folder copy> [stock replay rows, default 0: none] [--only export|athlete] "
              "[--stock <second copy>]",
              {"--only", "--stock"}, 2, 1});
    const QStringList args = QStringList{app.arguments().first()} + line.positional;
    const QString only = line.options.value(QStringLiteral("--only"));
    const QString stockCopy = line.options.value(QStringLiteral("--stock"));
    static TQuietMessages messages;
    SetMessageService(&messages);
    SetMainMessages(true);
    const QString folder = QDir(args[1]).absolutePath();
    const qint64 replayRows = args.size() > 2 ? args[2].toLongLong() : 0;
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/bench-exchange-XXXXXX"));
    SetProgramPath(folder + QStringLiteral("/lomviraxp"));
    SetWorkDir(folder);
    if (!StartServer())
        return 1;
    TMysqlObj db;
    if (!db.Connect(QStringLiteral("localhost"), QStringLiteral("bench"), QString(), QStringLiteral("zudevivid"), false))
        return 1;
    // an older folder's tables become crash-safe first, as at the program's start
    PrepareTables(db);
    const QString excluded = QStringLiteral("katalog;transfer;user_login");
    std::printf("resident at start: %lld kB\n", statusKb("VmRSS:"));
    if (only == QLatin1String("athlete")) {
        athleteReplay(db, db.QueryValue(QStringLiteral("SELECT spid FROM sp ORDER BY spid LIMIT 1")), scratch.path());
        db.Disconnect();
        StopServer();
        return 0;
    }

    // 1. our export, in turns with mariadb-dump of the second copy when given
    const QString script = scratch.path() + QStringLiteral("/full.bak");
    std::unique_ptr<TStockServer> stock;
    QTemporaryDir stockScratch(QDir::tempPath() + QStringLiteral("/bench-stock-XXXXXX"));
    if (!stockCopy.isEmpty())
        stock = std::make_unique<TStockServer>(QDir(stockCopy).absolutePath() + QStringLiteral("/data"), stockScratch.path());
    TExchangeResult out;
    QElapsedTimer t;
    std::vector<double> exportTimes, dumpTimes;
    for (int round = 0; round < (stock ? 3 : 1); ++round) {
        t.start();
        RunInWorker([&] {
            TMysqlObj conn;
            if (ConnectLike(conn, db.Login()))
                out = ExportTables(conn, nullptr, script, QString(), excluded);
        });
        exportTimes.push_back(secs(t));
        if (!out.Ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(out.Error));
            return 1;
        }
        if (stock) {
            int rc = 0;
            dumpTimes.push_back(stock->Dump(exportedTables(stockCopy + QStringLiteral("/data"), excluded),
                                            stockScratch.path() + QStringLiteral("/dump.sql"), &rc));
            std::printf("round %d: export %.2f s, mariadb-dump (exit %d) %.2f s\n", round + 1, exportTimes.back(), rc,
                        dumpTimes.back());
        }
    }
    const double exportSecs = median(exportTimes);
    const double exportRate = double(out.Rows) / exportSecs;
    std::printf("export: %lld rows, %.1f MB in %.2f s = %.0f rows/s; resident %lld kB, peak %lld kB\n",
                out.Rows, double(QFileInfo(script).size()) / 1e6, exportSecs, exportRate, statusKb("VmRSS:"),
                statusKb("VmHWM:"));
    if (stock)
        std::printf("mariadb-dump of the second copy: %.2f s = %.0f rows/s; export / mariadb-dump = %.2f (rows/s)\n",
                    median(dumpTimes), double(out.Rows) / median(dumpTimes), median(dumpTimes) / exportSecs);

    // 2. one athlete's weeks: the first athlete, the last week it trained
    const QString spid = db.QueryValue(QStringLiteral("SELECT spid FROM sp ORDER BY spid LIMIT 1"));
    const QString monday =
        db.QueryValue(QStringLiteral("SELECT MAX(wodate) FROM te WHERE spid=") + TMysqlObj::Quote(spid));
    const QString week = TMysqlObj::SqlToWeek(monday);
    std::vector<double> athleteTimes, selectTimes;
    qint64 athleteRows = 0, selectRows = 0;
    for (int round = 0; round < 5; ++round) {
        t.start();
        RunInWorker([&] {
            TMysqlObj conn;
            if (ConnectLike(conn, db.Login()))
                athleteRows = ExportAthleteWeeks(conn, nullptr, scratch.path(), spid, week, week).Rows;
        });
        athleteTimes.push_back(secs(t));
        t.start();
        RunInWorker([&] {
            TMysqlObj conn;
            if (!ConnectLike(conn, db.Login()))
                return;
            const QString who = QStringLiteral("spid=") + TMysqlObj::Quote(spid);
            const QString f = TMysqlObj::Quote(monday);
            const QString s = QStringLiteral("DATE_ADD(") + f + QStringLiteral(", INTERVAL 6 DAY)");
            const QString weeks = QStringLiteral(" AND del=\"N\" AND wodate>=") + f + QStringLiteral(" AND wodate<=") + s;
            selectRows = 0;
            for (const QString& sql :
                 {QStringLiteral("SELECT * FROM sp WHERE ") + who,
                  QStringLiteral("SELECT * FROM spinfo WHERE ") + who + QStringLiteral(" AND del=\"N\" AND ((von>=") + f
                      + QStringLiteral(" AND von<=") + s + QStringLiteral(") OR (bis>=") + f + QStringLiteral(" AND bis<=")
                      + s + QStringLiteral("))"),
                  QStringLiteral("SELECT * FROM te WHERE ") + who + weeks,
                  QStringLiteral("SELECT * FROM te_ueb WHERE ") + who + weeks,
                  QStringLiteral("SELECT * FROM ueb WHERE ") + who + weeks,
                  QStringLiteral("SELECT * FROM wk WHERE ") + who + QStringLiteral(" AND del=\"N\" AND datum>=") + f
                      + QStringLiteral(" AND datum<=") + s,
                  QStringLiteral("SELECT * FROM wo WHERE ") + who + weeks}) {
                conn.Query(sql);
                while (conn.FetchRow())
                    ++selectRows;
            }
        });
        selectTimes.push_back(secs(t));
    }
    const double athleteSecs = median(athleteTimes), selectSecs = median(selectTimes);
    std::printf("one athlete's week (%s %s): %lld rows in %.3f s; the indexed SELECTs of the same %lld rows %.3f s "
                "(ratio %.1f)\n",
                qPrintable(spid), qPrintable(week), athleteRows, athleteSecs, selectRows, selectSecs,
                athleteSecs / selectSecs);

    if (only == QLatin1String("export")) {
        if (stock)
            return 0;
        db.Disconnect();
        StopServer();
        TStockServer here(folder + QStringLiteral("/data"), scratch.path());
        int rc = 0;
        const double dumpSecs = here.Dump(exportedTables(folder + QStringLiteral("/data"), excluded),
                                          scratch.path() + QStringLiteral("/dump.sql"), &rc);
        std::printf("mariadb-dump (exit %d): %.2f s; export / mariadb-dump = %.2f (rows/s)\n", rc, dumpSecs,
                    dumpSecs / exportSecs);
        return 0;
    }
    athleteReplay(db, spid, scratch.path());

    // 3. our replay of the whole script into an empty database, on a worker,
    // and of a few rows on the main thread
    // the receiving tables as the source has them, storage engine included
    QStringList creates;
    db.Query(QStringLiteral("SHOW TABLES"));
    QStringList sourceTables;
    while (db.FetchRow())
        sourceTables << db.Field(1);
    for (const QString& table : std::as_const(sourceTables)) {
        db.Query(QStringLiteral("SHOW CREATE TABLE `") + table + QLatin1Char('`'));
        if (db.FetchRow())
            creates << db.Field(2);
    }
    std::printf("engine: %s\n",
                qPrintable(db.QueryValue(QStringLiteral("SELECT CONCAT(engine,' ',create_options) FROM "
                                                        "information_schema.tables WHERE table_schema=DATABASE() AND "
                                                        "table_name=\"te_ueb\""))));
    db.Query(QStringLiteral("CREATE DATABASE bench_replay DEFAULT CHARACTER SET latin1"));
    TMysqlObj target;
    target.Connect(QStringLiteral("localhost"), QStringLiteral("bench"), QString(), QStringLiteral("bench_replay"), false);
    for (const QString& stmt : std::as_const(creates))
        target.Query(stmt);
    TExchangeResult in;
    t.start();
    RunInWorker([&] {
        TMysqlObj conn;
        if (ConnectLike(conn, target.Login()))
            in = ImportFile(conn, nullptr, script, false);
    });
    const double replaySecs = secs(t);
    const double replayRate = double(out.Rows) / replaySecs;
    std::printf("replay (worker thread): %lld rows (%lld lines) in %.2f s = %.0f rows/s, failed %lld; resident %lld kB, "
                "peak %lld kB\n",
                out.Rows, in.Processed, replaySecs, replayRate, in.FailedStatements, statusKb("VmRSS:"),
                statusKb("VmHWM:"));
    const QString small = scratch.path() + QStringLiteral("/small.bak");
    const qint64 smallRows = headOfScript(script, small, 10000, false);
    for (const QString& table : {QStringLiteral("maz"), QStringLiteral("maz_sp"), QStringLiteral("sp")})
        target.Query(QStringLiteral("DELETE FROM ") + table);
    t.start();
    const TExchangeResult onMain = ImportFile(target, nullptr, small, false);
    std::printf("replay (main thread): %lld rows in %.2f s = %.0f rows/s (inserted %lld)\n", smallRows, secs(t),
                double(smallRows) / secs(t), onMain.Inserted);
    target.Query(QStringLiteral("DROP DATABASE bench_replay"));
    target.Disconnect();
    db.Disconnect();
    StopServer();

    // 4. the stock tools on a standalone server over the same data
    TStockServer server(folder + QStringLiteral("/data"), scratch.path());
    const QStringList& client = server.Client;
    const QString dumpFile = scratch.path() + QStringLiteral("/dump.sql");
    int dumpExit = 0;
    const double dumpSecs = server.Dump(exportedTables(folder + QStringLiteral("/data"), excluded), dumpFile, &dumpExit);
    const double dumpRate = double(out.Rows) / dumpSecs;
    std::printf("mariadb-dump (exit %d): %lld rows, %.1f MB in %.2f s = %.0f rows/s\n", dumpExit, out.Rows,
                double(QFileInfo(dumpFile).size()) / 1e6, dumpSecs, dumpRate);

    int rc = 0;
    stockClient(client + QStringList{QStringLiteral("-e"),
                                     QStringLiteral("CREATE DATABASE stock DEFAULT CHARACTER SET latin1")},
                QString(), &rc);
    const double loadSecs = stockClient(client + QStringList{QStringLiteral("--binary-mode"), QStringLiteral("stock")},
                                        dumpFile, &rc);
    const double loadRate = double(out.Rows) / loadSecs;
    std::printf("stock client loads the dump (exit %d): %lld rows in %.2f s = %.0f rows/s\n", rc, out.Rows, loadSecs,
                loadRate);

    // the stock client replaying our own lines, on request (slow: a
    // statement per line)
    if (replayRows > 0) {
        QString schema =
            QStringLiteral("DROP DATABASE stock; CREATE DATABASE stock DEFAULT CHARACTER SET latin1; USE stock; ");
        for (const QString& stmt : SchemaStatements())
            schema += stmt + QStringLiteral(";\n");
        stockClient(client + QStringList{QStringLiteral("-e"), schema}, QString(), &rc);
        const QString withSemicolons = scratch.path() + QStringLiteral("/head.sql");
        const qint64 headRows = headOfScript(script, withSemicolons, replayRows, true);
        const double stockSecs = stockClient(
            client + QStringList{QStringLiteral("--binary-mode"), QStringLiteral("stock")}, withSemicolons, &rc);
        std::printf("stock client replays our first lines (exit %d): %lld rows in %.2f s = %.0f rows/s\n", rc, headRows,
                    stockSecs, double(headRows) / stockSecs);
    }
    stockClient(client + QStringList{QStringLiteral("-e"), QStringLiteral("DROP DATABASE stock")}, QString(), &rc);

    std::printf("ratios: export / mariadb-dump = %.2f (rows/s), replay / stock client's load of the dump = %.2f (rows/s), "
                "one athlete's week / indexed SELECT = %.1f (time)\n",
                exportRate / dumpRate, replayRate / loadRate, athleteSecs / selectSecs);
    return 0;
}
