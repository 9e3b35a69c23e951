// Times the exchange scripts beside the stock tools on a copy of a generated
// database, all in one run:
//   1. full export (ExportTables on a worker thread, as the export window
//      runs it) against mariadb-dump of the same tables from a standalone
//      server on the same data;
//   2. one athlete's weeks (ExportAthleteWeeks, as the export window's page
//      "Trainingswochen" runs it) against the indexed SELECTs of the same
//      rows, median of five;
//   3. replay of the whole script (ImportFile on a worker thread, into an
//      empty database) against the stock mariadb client loading the dump of
//      step 1 into an empty database of the standalone server, and the stock
//      client replaying the first rows of our script (each line with the ';'
//      the client needs); a short replay on the main thread shows why the
//      worker thread is needed.
// Memory is the process's resident set after each step and its peak.
//
//   bench_exchange <program folder copy> [stock replay rows, default 0: none]
//
// The folder's data directory is used by the embedded server first and then
// by the standalone server, so it must be a copy nobody else uses.
// BENCH_EXPORT_ONLY=1 stops after steps 1 and 2 of our side.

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args =
        QStringList{app.arguments().first()}
        + BenchCommandLine(app, {"bench_exchange <program folder copy> [stock replay rows, default 0: none]", {}, 2, 1})
              .positional;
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

    // 1. our export
    const QString script = scratch.path() + QStringLiteral("/full.bak");
    TExchangeResult out;
    QElapsedTimer t;
    t.start();
    RunInWorker([&] {
        TMysqlObj conn;
        if (ConnectLike(conn, db))
            out = ExportTables(conn, nullptr, script, QString(), excluded);
    });
    const double exportSecs = secs(t);
    if (!out.Ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(out.Error));
        return 1;
    }
    const double exportRate = double(out.Rows) / exportSecs;
    std::printf("export: %lld rows, %.1f MB in %.2f s = %.0f rows/s; resident %lld kB, peak %lld kB\n",
                out.Rows, double(QFileInfo(script).size()) / 1e6, exportSecs, exportRate, statusKb("VmRSS:"),
                statusKb("VmHWM:"));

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
            if (ConnectLike(conn, db))
                athleteRows = ExportAthleteWeeks(conn, nullptr, scratch.path(), spid, week, week).Rows;
        });
        athleteTimes.push_back(secs(t));
        t.start();
        RunInWorker([&] {
            TMysqlObj conn;
            if (!ConnectLike(conn, db))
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

    if (qEnvironmentVariableIsSet("BENCH_EXPORT_ONLY"))
        return 0;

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
        if (ConnectLike(conn, target))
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
    QProcess server;
    const QString sock = scratch.path() + QStringLiteral("/sock");
    QStringList serverArgs = {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + folder + QStringLiteral("/data"),
                              QStringLiteral("--socket=") + sock, QStringLiteral("--skip-networking"),
                              QStringLiteral("--skip-grant-tables"), QStringLiteral("--skip-log-bin"),
                              QStringLiteral("--pid-file=") + scratch.path() + QStringLiteral("/pid"),
                              QStringLiteral("--log-error=") + scratch.path() + QStringLiteral("/err.log"),
                              QStringLiteral("--tmpdir=") + scratch.path(), QStringLiteral("--skip-innodb"),
                              QStringLiteral("--default-storage-engine=Aria"),
                              QStringLiteral("--character-set-server=latin1"), QStringLiteral("--sql-mode=")};
    if (geteuid() == 0)
        serverArgs << QStringLiteral("--user=root");
    server.start(program(QStringLiteral("mariadbd")), serverArgs);
    for (int i = 0; i < 300 && !QFile::exists(sock); ++i)
        QThread::msleep(100);
    QThread::msleep(500);
    const QStringList client = {QStringLiteral("--no-defaults"), QStringLiteral("-S"), sock, QStringLiteral("-uroot"),
                                QStringLiteral("--default-character-set=latin1")};

    QStringList dumpTables;
    for (const QString& name : QDir(folder + QStringLiteral("/data/zudevivid")).entryList({QStringLiteral("*.frm")}))
        if (!InList(excluded, QFileInfo(name).completeBaseName()) && QFileInfo(name).completeBaseName() != QLatin1String("normen"))
            dumpTables << QFileInfo(name).completeBaseName();
    const QString dumpFile = scratch.path() + QStringLiteral("/dump.sql");
    QProcess dump;
    dump.setStandardOutputFile(dumpFile);
    t.start();
    dump.start(program(QStringLiteral("mariadb-dump")), client + QStringList{QStringLiteral("zudevivid")} + dumpTables);
    dump.waitForFinished(-1);
    const double dumpSecs = secs(t);
    const double dumpRate = double(out.Rows) / dumpSecs;
    std::printf("mariadb-dump (exit %d): %lld rows, %.1f MB in %.2f s = %.0f rows/s\n", dump.exitCode(), out.Rows,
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
    server.terminate();
    server.waitForFinished(60000);

    std::printf("ratios: export / mariadb-dump = %.2f (rows/s), replay / stock client's load of the dump = %.2f (rows/s), "
                "one athlete's week / indexed SELECT = %.1f (time)\n",
                exportRate / dumpRate, replayRate / loadRate, athleteSecs / selectSecs);
    return 0;
}
