// Times the transfer of one athlete's year (one 52-week macrocycle of plan
// and actual training) through a central MariaDB server started on this
// machine, in each direction, against exporting and replaying the same rows
// with the exchange functions alone (ExportSelectedRows per table, then
// ImportFile). Each figure is the median of five rounds, every round on
// emptied receiving tables.
//
//   bench_transfer [program folder, default a scratch folder] [--rounds N]

#include "bench_support.h"

#include "exchange.h"
#include "transfer.h"
#include "mariadbserver.h"

#include <QTemporaryDir>

namespace {

// The athlete's tables, each filtered by spid; clearing and exporting both walk them in this
// order.
const char* const kTables[] = {"sp", "spinfo", "te", "te_ueb", "wk", "ueb", "wo"};

// The athlete's rows, and on an installation its bookkeeping rows.
void clearAthlete(TMysqlObj& db, const QString& spid, bool bookkeeping)
{
    for (const char* t : kTables)
        db.Query(QStringLiteral("DELETE FROM %1 WHERE spid=%2").arg(QLatin1String(t), TMysqlObj::Quote(spid)));
    // The transfer table is emptied whole, not only this athlete's rows.
    if (bookkeeping)
        db.Query(QStringLiteral("DELETE FROM transfer"));
}

// Runs one transfer against the central server and returns its wall time in milliseconds,
// connecting included, or -1 when either connection fails. *line receives the first result's list
// line, or "(nothing)" when there is none.
double transfer(TMysqlObj& local, const TMariaDbServer& server, const QString& user, const QString& dir,
                QString* line)
{
    QElapsedTimer t;
    t.start();
    TMysqlObj list, central;
    list.SetShowErrors(false);
    central.SetShowErrors(false);
    // Both connections go to the central server's database "zudevivid" and differ only in
    // Connect's last argument.
    if (!list.Connect(server.Host(), user, server.Password, QStringLiteral("zudevivid"), true)
        || !central.Connect(server.Host(), user, server.Password, QStringLiteral("zudevivid"), false))
        return -1;
    TTransferRun run(local, list, central, dir);
    run.Run();
    *line = run.Results.isEmpty() ? QStringLiteral("(nothing)") : run.Results.first().ListLine();
    // Problems are printed joined by '|' but do not change the returned time.
    if (!run.Problems.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(run.Problems.join(QLatin1Char('|'))));
    // Nanoseconds divided by 1e6: 12 345 678 ns gives 12.3 ms.
    return t.nsecsElapsed() / 1e6;
}

// Exports the athlete's rows of every table into one script file, then imports that file into the
// other database. It returns milliseconds for both steps together and sets *rows to the total
// ExportSelectedRows reports.
double exchange(TMysqlObj& from, TMysqlObj& into, const QString& spid, const QString& file, qint64* rows)
{
    QElapsedTimer t;
    t.start();
    TScriptWriter out;
    out.Open(file);
    *rows = 0;
    for (const char* table : kTables)
        *rows += ExportSelectedRows(from, out, QLatin1String(table), QStringLiteral("spid=") + TMysqlObj::Quote(spid));
    // The script is committed before ImportFile reads the file back.
    out.Commit();
    const TExchangeResult r = ImportFile(into, nullptr, file, false);
    if (!r.Summary().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(r.Summary()));
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TBenchCommandLine line = BenchCommandLine(
        app, {"bench_transfer [program folder, default a scratch folder] [--rounds N]", {"--rounds"}});
    QTemporaryDir scratch;
    // Without a positional folder the scratch directory is used; it is removed when scratch goes
    // out of scope at the end of main.
    const QString folder = line.positional.value(0, scratch.path());
    TSquadSize squad;
    TBenchLogin login;
    squad.athletes = 1;
    squad.years = 1;
    squad.firstYear = 2024;
    const QMap<QString, QString>& o = line.options;
    // The default is 5; a value that is no number gives 0, and then no round runs.
    const int rounds = o.value(QStringLiteral("--rounds"), QStringLiteral("5")).toInt();
    if (!BenchSetup(folder, login))
        return 1;
    TMariaDbServer server;
    // coach2 shares the password and is the receiving side's account.
    if (!server.Start() || !server.AddUser(QStringLiteral("coach2"), server.Password)) {
        std::fprintf(stderr, "central server: %s\n", qPrintable(server.Error));
        return 1;
    }
    std::vector<double> send, receive, exportSend, exportReceive;
    QString sendLine, receiveLine;
    qint64 rows = 0;
    RunInWorker([&] {
        TMysqlObj here, there, central;
        here.Connect(QStringLiteral("localhost"), server.User, server.Password, QStringLiteral("zudevivid"), false);
        // The squad is generated only when sp is empty, so a program folder kept from an earlier
        // run reuses its athletes.
        if (here.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp")) == 0)
            GenerateSquad(here, squad);
        // The receiving database sits on the same local server and is reached through coach2, with
        // its schema created statement by statement.
        here.Query(QStringLiteral("CREATE DATABASE IF NOT EXISTS zudevivid2 DEFAULT CHARACTER SET latin1"));
        there.Connect(QStringLiteral("localhost"), QStringLiteral("coach2"), server.Password, QStringLiteral("zudevivid2"), false);
        for (const QString& stmt : SchemaStatements())
            there.Query(stmt);
        central.Connect(server.Host(), server.User, server.Password, QStringLiteral("zudevivid"), false);
        const QString spid = here.QueryValue(QStringLiteral("SELECT spid FROM sp ORDER BY spid LIMIT 1"));
        // A bare sp row for the athlete goes into the central database before each round's
        // transfer; INSERT IGNORE keeps an existing row.
        const QString stub = QStringLiteral("INSERT IGNORE sp SET spid=%1,name=\"Athlet000\",vorname=\"Bench\",korrektur=\"2000-01-01\",korrektur2=NOW()")
                                 .arg(TMysqlObj::Quote(spid));
        // The server's own user's group sends the athlete and coach2's group receives it; REPLACE
        // overwrites a row with the same key.
        for (const auto& [group, sends, receives] : {std::tuple<QString, const char*, const char*>{server.User, "Y", "N"},
                                                   {QStringLiteral("coach2"), "N", "Y"}})
            central.Query(QStringLiteral("REPLACE transfer SET gruppe=%1,spid=%2,senden=\"%3\",empfangen=\"%4\"")
                              .arg(TMysqlObj::Quote(group), TMysqlObj::Quote(spid), QLatin1String(sends),
                                   QLatin1String(receives)));
        // Each direction has its own work folder, reused by every round.
        QTemporaryDir work1, work2;
        for (int r = 0; r < rounds; ++r) {
            // Each round starts with no athlete rows centrally or at the receiver, and with no
            // bookkeeping rows on either installation.
            clearAthlete(central, spid, false);
            clearAthlete(there, spid, true);
            clearAthlete(here, QStringLiteral("-"), true);  // the bookkeeping rows only
            central.Query(stub);
            // Send runs first because receive reads the rows that send leaves centrally.
            send.push_back(transfer(here, server, server.User, work1.path(), &sendLine));
            receive.push_back(transfer(there, server, QStringLiteral("coach2"), work2.path(), &receiveLine));
            // The targets are cleared again so the exchange imports start from empty tables; here
            // stays untouched as the source.
            clearAthlete(central, spid, false);
            clearAthlete(there, spid, true);
            // Export from here into central first, then from central into there, mirroring the two
            // transfer directions.
            exportSend.push_back(exchange(here, central, spid, work1.path() + QStringLiteral("/alone.sql"), &rows));
            exportReceive.push_back(exchange(central, there, spid, work2.path() + QStringLiteral("/alone.sql"), &rows));
        }
    });
    // rows holds the count from the last exchange call, the final round's receive.
    std::printf("athlete's rows: %lld (one year, plan and actual)\n", rows);
    std::printf("send    %s\n", qPrintable(sendLine));
    std::printf("receive %s\n", qPrintable(receiveLine));
    const double s = BenchMedian(send), rc = BenchMedian(receive), es = BenchMedian(exportSend),
                 er = BenchMedian(exportReceive);
    // A ratio above 1 means the transfer was slower: 300 ms against 200 ms gives 1.50.
    std::printf("transfer send    %8.1f ms   exchange functions alone %8.1f ms   ratio %.2f\n", s, es, s / es);
    std::printf("transfer receive %8.1f ms   exchange functions alone %8.1f ms   ratio %.2f\n", rc, er, rc / er);
    return 0;
}
