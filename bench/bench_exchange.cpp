// Times the exchange scripts beside the stock tools on a copy of a generated
// database:
//   1. full export (ExportTables on a worker thread) against mariadb-dump of
//      the same tables from a standalone server on the same data;
//   2. replay of the first rows of that script (ImportFile on a worker thread,
//      into an empty database) against the stock mariadb client replaying the
//      same lines (each with the ';' the client needs) into an empty database
//      of the standalone server; a short replay on the main thread shows why
//      the worker thread is needed.
// Memory is the process's resident set before and after each step.
//
//   bench_exchange <program folder copy> [replay rows, default 300000]
//
// The folder's data directory is used by the embedded server first and then
// by the standalone server, so it must be a copy nobody else uses.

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

#include <cstdio>
#include <unistd.h>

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QStringList{app.arguments().first()}
        + BenchCommandLine(app, {"bench_exchange <program folder copy> [replay rows, default 300000]", {}, 2, 1})
              .positional;
    static TQuietMessages messages;
    SetMessageService(&messages);
    SetMainMessages(true);
    const QString folder = QDir(args[1]).absolutePath();
    const qint64 replayRows = args.size() > 2 ? args[2].toLongLong() : 300000;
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

    if (qEnvironmentVariableIsSet("BENCH_EXPORT_ONLY"))
        return 0;

    // 2. our replay into an empty database, on a worker and on the main thread
    const QString head = scratch.path() + QStringLiteral("/head.bak");
    const qint64 headRows = headOfScript(script, head, replayRows, false);
    db.Query(QStringLiteral("CREATE DATABASE bench_replay DEFAULT CHARACTER SET latin1"));
    TMysqlObj target;
    target.Connect(QStringLiteral("localhost"), QStringLiteral("bench"), QString(), QStringLiteral("bench_replay"), false);
    for (const QString& stmt : SchemaStatements())
        target.Query(stmt);
    TExchangeResult in;
    t.start();
    RunInWorker([&] {
        TMysqlObj conn;
        if (ConnectLike(conn, target))
            in = ImportFile(conn, nullptr, head, false);
    });
    const double replaySecs = secs(t);
    const double replayRate = double(headRows) / replaySecs;
    std::printf("replay (worker thread): %lld rows (%lld lines) in %.2f s = %.0f rows/s, failed %lld; resident %lld kB\n",
                headRows, in.Processed, replaySecs, replayRate, in.FailedStatements, statusKb("VmRSS:"));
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

    // 3. the stock tools on a standalone server over the same data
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
    QProcess dump;
    dump.setStandardOutputFile(scratch.path() + QStringLiteral("/dump.sql"));
    t.start();
    dump.start(program(QStringLiteral("mariadb-dump")), client + QStringList{QStringLiteral("zudevivid")} + dumpTables);
    dump.waitForFinished(-1);
    const double dumpSecs = secs(t);
    std::printf("mariadb-dump (exit %d): %lld rows, %.1f MB in %.2f s = %.0f rows/s\n", dump.exitCode(), out.Rows,
                double(QFileInfo(scratch.path() + QStringLiteral("/dump.sql")).size()) / 1e6, dumpSecs,
                double(out.Rows) / dumpSecs);

    QProcess prepare;
    QString schema = QStringLiteral("CREATE DATABASE stock DEFAULT CHARACTER SET latin1; USE stock; ");
    for (const QString& stmt : SchemaStatements())
        schema += stmt + QStringLiteral(";\n");
    prepare.start(program(QStringLiteral("mariadb")), client + QStringList{QStringLiteral("-e"), schema});
    prepare.waitForFinished(-1);
    const QString withSemicolons = scratch.path() + QStringLiteral("/head.sql");
    headOfScript(script, withSemicolons, replayRows, true);
    QProcess replay;
    replay.setStandardInputFile(withSemicolons);
    t.start();
    replay.start(program(QStringLiteral("mariadb")), client + QStringList{QStringLiteral("--binary-mode"), QStringLiteral("stock")});
    replay.waitForFinished(-1);
    const double stockSecs = secs(t);
    const double stockRate = double(headRows) / stockSecs;
    std::printf("stock client replay (exit %d): %lld rows in %.2f s = %.0f rows/s\n", replay.exitCode(), headRows,
                stockSecs, stockRate);
    QProcess drop;
    drop.start(program(QStringLiteral("mariadb")), client + QStringList{QStringLiteral("-e"), QStringLiteral("DROP DATABASE stock")});
    drop.waitForFinished(-1);
    server.terminate();
    server.waitForFinished(60000);

    std::printf("ratios: export / mariadb-dump = %.2f, replay / stock client = %.2f\n", exportRate / (double(out.Rows) / dumpSecs),
                replayRate / stockRate);
    return 0;
}
