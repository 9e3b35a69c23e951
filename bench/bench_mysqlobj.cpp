// Times the connection object on the embedded server: the program's start on
// an existing data directory (server start, first connect, the preparation
// of the tables and the first activation's check, twice: the first start
// after the folder was prepared and a start after an orderly stop), Query
// plus Next over 100,000 rows (stored and streamed), single-row REPLACE
// statements and the main window's activation run right after a write. Give
// a copy of a large generated folder to time the start on it.
//
//   bench_mysqlobj [folder] [--runs R]   (default: a scratch folder that is removed; 7 runs)

#include "bench_args.h"
#include "bench_support.h"
#include "mysqlobj.h"
#include "start.h"
#include "files.h"
#include "inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

int startOnly(const QString& folder)
{
    SetProgramPath(folder + "/lomviraxp");
    OpenIniFile(ConfigFileName());
    QElapsedTimer t;
    t.start();
    if (!StartServer())
        return 1;
    const double started = ms(t);
    TMysqlObj db;
    if (!db.Connect("localhost", "bench", "", "zudevivid", false))
        return 1;
    const double connected = ms(t);
    // what the program's start does before its window shows: an older
    // folder's tables become crash-safe
    PrepareTables(db);
    const double prepared = ms(t);
    // and what its first activation does once the window shows
    UpgradeIndex(db, {});
    FillUserTags(db);
    std::printf("server start %.1f ms, first connect %.1f ms, tables prepared %.1f ms, activation check %.1f ms\n",
                started, connected - started, prepared - connected, ms(t) - prepared);
    db.Disconnect();
    StopServer();
    CloseIniFile();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --start-only is the timed child run of this program itself
    const TBenchCommandLine line = BenchCommandLine(
        app, {"bench_mysqlobj [folder, default a scratch folder that is removed] [--runs R]", {"--start-only", "--runs"}});
    if (line.options.contains("--start-only"))
        return startOnly(line.options.value("--start-only"));

    QTemporaryDir scratch;
    const QString folder = line.positional.value(0, scratch.path());
    QDir().mkpath(folder);
    // The first run lays the database down (or converts and checks a
    // folder of an older version, which takes minutes on a large one); the
    // second is timed on it; the third starts as after a start that died in
    // the server's own start, which tries the server in a child process
    // first: the difference is what that trial costs.
    for (int run = 0; run < 3; ++run) {
        if (run == 2) {
            QFile state(folder + "/data/lomviraxp.state");
            state.open(QIODevice::ReadWrite);
            QByteArray text = state.readAll();
            text.replace("stopped 1", "stopped 0");
            text.replace("started 1", "started 0");
            state.resize(0);
            state.write(text);
            state.close();
            std::printf("as after a start that died in the server's start: ");
            std::fflush(stdout);
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        child.start(app.applicationFilePath(), {"--start-only", folder});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "server start failed\n");
            return 1;
        }
    }

    SetProgramPath(folder + "/lomviraxp");
    if (!StartServer())
        return 1;
    TMysqlObj db;
    db.Connect("localhost", "bench", "", "zudevivid", false);
    db.Query("DELETE FROM te_ueb WHERE spid=\"bench\"");
    const int rows = 100000;
    for (int i = 0; i < rows; i += 1000) {
        QString sql = "INSERT te_ueb (spid,wodate,tag,te,pos,spi,korrektur,user,ueb,lststbem,art,kombi) VALUES ";
        for (int j = i; j < i + 1000; ++j)
            sql += QString("%1(\"bench\",\"2005-01-03\"+INTERVAL %2 WEEK,%3,1,%4,\"I\",NOW(),\"b\",%5,"
                           "\"070003050;080002040\",0,0)")
                       .arg(j > i ? "," : "")
                       .arg(j / 70)
                       .arg(j / 10 % 7 + 1)
                       .arg(j % 10 + 1)
                       .arg(j % 29 + 1);
        db.Query(sql);
    }
    // Several rounds, medians: the statement alone (the server reads and
    // hands over its result), then the rows through Next with two field
    // reads each; beside them the raw rows of the same result without text
    // conversion (the anchor for the connection's own work per row).
    const int runs = line.options.value("--runs", "7").toInt();
    for (bool streaming : {false, true}) {
        std::vector<double> query, total;
        qint64 n = 0;
        for (int r = 0; r < std::max(1, runs); ++r) {
            QElapsedTimer t;
            t.start();
            db.SetStreaming(streaming);
            db.Query("SELECT * FROM te_ueb WHERE spid=\"bench\"");
            db.SetStreaming(false);
            query.push_back(ms(t));
            n = 0;
            qint64 chars = 0;
            while (db.Next()) {
                chars += db.FieldByName("lststbem").size() + db.Field(3).size();
                ++n;
            }
            total.push_back(ms(t));
        }
        const double m = BenchMedian(total);
        std::printf("Query+Next %s: %lld rows in %.1f ms (statement %.1f ms) = %.0f rows/s (two field reads a row)\n",
                    streaming ? "streamed" : "stored  ", (long long)n, m, BenchMedian(query), double(n) / (m / 1000.0));
    }
    {
        std::vector<double> total;
        qint64 n = 0;
        for (int r = 0; r < std::max(1, runs); ++r) {
            QElapsedTimer t;
            t.start();
            std::unique_ptr<TRowSet> result = db.StoreRows("SELECT * FROM te_ueb WHERE spid=\"bench\"");
            n = 0;
            qint64 bytes = 0;
            unsigned long length = 0;
            while (result && result->FetchRow()) {
                result->FieldData(12, &length);
                bytes += qint64(length);
                result->FieldData(3, &length);
                bytes += qint64(length);
                ++n;
            }
            total.push_back(ms(t));
        }
        const double m = BenchMedian(total);
        std::printf("anchor, raw rows of the stored result: %lld rows in %.1f ms = %.0f rows/s\n", (long long)n, m,
                    double(n) / (m / 1000.0));
    }
    {
        const int n = 10000;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i)
            db.Query(QString("REPLACE te SET spid=\"bench\",wodate=\"2005-01-03\",tag=%1,te=%2,spi=\"I\","
                             "korrektur=NOW(),korrektur2=NOW(),user=\"b\",art=0,bem=\"%3\"")
                         .arg(i % 7 + 1)
                         .arg(i % 3 + 1)
                         .arg(TMysqlObj::Escape(QString("Bemerkung %1").arg(i))));
        std::printf("single-row REPLACE: %d statements in %.1f ms = %.0f rows/s\n", n, ms(t), n / (ms(t) / 1000.0));
    }
    {
        // What the main window does when a window closes after a save: the
        // activation run right after one written entry. The anchor is the
        // count over all of te_ueb without the index, which the run made
        // after every write before the table had it.
        std::vector<double> activation, count;
        for (int r = 0; r < std::max(1, runs); ++r) {
            db.Query(QString("REPLACE te_ueb SET spid=\"bench\",wodate=\"2005-01-03\",tag=1,te=1,pos=%1,spi=\"I\","
                             "korrektur=NOW(),korrektur2=NOW(),user=\"b\",ueb=1,lststbem=\"070003050\"")
                         .arg(r + 1));
            QElapsedTimer t;
            t.start();
            UpgradeIndex(db, {});
            FillUserTags(db);
            activation.push_back(ms(t));
            t.start();
            db.QueryInt("SELECT COUNT(*) FROM te_ueb IGNORE INDEX (`user`) WHERE user is NULL or user=\"\"");
            count.push_back(ms(t));
        }
        std::printf("activation after a write: %.1f ms median of %d (goal < 50 ms); anchor, the count over te_ueb "
                    "without its index: %.1f ms\n",
                    BenchMedian(activation), int(activation.size()), BenchMedian(count));
    }
    db.Query("DELETE FROM te_ueb WHERE spid=\"bench\"");
    db.Query("DELETE FROM te WHERE spid=\"bench\"");
    db.Disconnect();
    StopServer();
    return 0;
}
