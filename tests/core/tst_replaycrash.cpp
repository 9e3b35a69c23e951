// A replay killed at any instant: after the next start no table is damaged,
// every row of the file is as it was or as the file has it (never lost,
// never half written), and replaying the file again ends with every row.
//
// Two ways to kill: right after statement N of the replay (every N), and by
// a SIGKILL the process sends itself at a random delay after the replay
// began. The embedded server can be started once per process, so each step
// runs in a child process of this executable on a copy of a seeded program
// folder: "seed" lays the receiver down, "op" replays the file (and is
// killed), "dump" starts as the program does, checks every table and prints
// its rows. (The server takes the children's standard error for its log:
// they say what went wrong on standard output.) Every third row of the
// receiver is newer than the file's and stays; one table is empty there.
//
// A folder copied or moved after a crash cannot have its log recovered
// (the log names the tables at the old place): a replay confirmed once its
// writes had settled is whole in the copy all the same, and one killed
// before is started with a message that never claims every row was kept.

#include "testsupport.h"
#include "testseam.h"

#include "childprocess.h"

#include "datafolder.h"
#include "exchange.h"
#include "files.h"
#include "message.h"
#include "mysqlobj.h"
#include "start.h"
#include "storage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// the tables of the file and the columns of their keys
const QList<QPair<QString, int>> kTables = {{"sp", 1}, {"wo", 2}, {"ueb", 4}, {"te_ueb", 6}};

bool openFolder(const QString& folder)
{
    return StartChildServer(folder);
}

QByteArray pair(const QByteArray& table, const QByteArray& key, const QByteArray& korrektur, const QByteArray& values)
{
    return "DELETE FROM " + table + " WHERE " + key + " AND korrektur<\"" + korrektur + "\"\r\nINSERT IGNORE INTO "
        + table + " VALUES (" + values + ")\r\n";
}

// The receiver's rows (older = true: the copies the file replaces or keeps)
// or the file's: an athlete, its weeks, more exercise entries than one
// statement carries, and targets into a table the receiver has empty.
QByteArray rows(bool receiver)
{
    const QByteArray k = receiver ? "2020-01-01 00:00:00" : "2021-01-01 00:00:00";
    // every third receiver row is newer than the file's and stays
    const auto stamp = [&](int i) -> QByteArray { return receiver && i % 3 == 0 ? "2022-01-01 00:00:00" : k; };
    QByteArray out = pair("sp", "spid=\"a_b\"", k, "\"a_b\",\"N\",\"" + k + "\",NOW(),\"u\",\"A\",\"B\",\"0\",NULL,NULL,NULL");
    const auto week = [](int i) { return QDate(2005, 1, 3).addDays(7 * i).toString(Qt::ISODate).toLatin1(); };
    for (int i = 0; i < (receiver ? 60 : 100); ++i)
        out += pair("wo", "spid=\"a_b\" AND wodate=\"" + week(i) + "\"", stamp(i),
                    "\"a_b\",\"" + week(i) + "\",\"N\",\"" + stamp(i) + "\",NOW(),\"u\",\"" + QByteArray::number(i % 4)
                        + "\",NULL,\"0\",NULL,NULL,\"" + (receiver ? "hier" : "Datei") + "\"");
    for (int i = 0; i < (receiver ? 0 : 300); ++i) {
        const QByteArray u = QByteArray::number(i % 3 + 1);
        out += pair("ueb", "spid=\"a_b\" AND wodate=\"" + week(i / 3) + "\" AND ueb=\"" + u + "\" AND spi=\"S\"", k,
                    "\"a_b\",\"" + week(i / 3) + "\",\"" + u + "\",\"S\",\"N\",\"" + k + "\",NOW(),\"u\",\"30\",NULL,NULL,NULL,NULL");
    }
    for (int i = 0; i < (receiver ? 600 : 2000); ++i) {
        const QByteArray d = QDate(2005, 1, 3).addDays(7 * (i / 90)).toString(Qt::ISODate).toLatin1();
        const QByteArray tag = QByteArray::number(i / 30 % 3 + 1), pos = QByteArray::number(i % 30 + 1);
        out += pair("te_ueb",
                    "spid=\"a_b\" AND wodate=\"" + d + "\" AND tag=\"" + tag + "\" AND te=\"1\" AND pos=\"" + pos
                        + "\" AND spi=\"I\"",
                    stamp(i),
                    "\"a_b\",\"" + d + "\",\"" + tag + "\",\"1\",\"" + pos + "\",\"I\",\"N\",\"" + stamp(i)
                        + "\",NOW(),\"u\",\"7\",\"" + (receiver ? "070003010" : "080002010;090001010") + "\",\"0\",\"0\"");
    }
    return out;
}

int replay(const QString& file)
{
    TExchangeResult in;
    RunInWorker([&] {
        TMysqlObj conn;
        if (conn.Connect("localhost", "tester", "", "zudevivid", false))
            in = ImportFile(conn, nullptr, file, false);
    });
    if (!in.Ok || in.FailedStatements > 0)
        std::printf("replay: %s\n", qPrintable(in.Summary()));
    return in.Ok && in.FailedStatements == 0 ? 0 : 3;
}

// Checks every table as the start does and prints each row without its
// korrektur2 (the time it arrived).
void dump()
{
    TMysqlObj db;
    db.SetShowErrors(false);
    db.Connect("localhost", "tester", "", "zudevivid", false);
    for (const auto& [table, keys] : kTables) {
        db.Query("CHECK TABLE `" + table + "` EXTENDED");
        QString status;
        while (db.Next())
            status = db.FieldByName("msg_text");
        if (!db.LastError().isEmpty() || status != "OK")
            std::printf("damaged: %s %s %s\n", qPrintable(table), qPrintable(db.LastError()), qPrintable(status));
        db.Query("SELECT * FROM " + table + " WHERE 1<>1");
        QStringList columns;
        for (const QString& c : db.Columns())
            if (c != "korrektur2")
                columns << "IFNULL(`" + c + "`,\"<null>\")";
        db.Query("SELECT CONCAT_WS(\"|\"," + columns.join(',') + ") FROM " + table);
        while (db.Next())
            std::printf("%s|%s\n", qPrintable(table), qPrintable(db.Field(1)));
    }
}

int childMain(const QStringList& args)
{
    const QString mode = args.value(0), folder = args.value(1);
    // killed before its writes could settle into the table files
    if (mode == "saved" && args.value(3) == "at once")
        TTestSeam::Db().SettleAfterMs = 3600 * 1000;
    if (!openFolder(folder))
        return 2;
    int rc = 0;
    if (mode == "saved") {
        rc = replay(args.value(2));
        if (rc != 0)
            return rc;
        std::printf("confirmed\n");
        std::fflush(stdout);
        if (args.value(3) == "settled") {
            // a second and more after the confirmation, once the folder says
            // its tables hold every change
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 1100 || !TablesSettled(folder + "/data"))
                QThread::msleep(20);
        }
        ::kill(::getpid(), SIGKILL);
    }
    if (mode == "start") {
        // as the program starts: the tables checked, then their rows
        TMysqlObj db;
        if (!db.Connect("localhost", "tester", "", "zudevivid", false))
            return 3;
        PrepareTables(db);
        db.Disconnect();
        dump();
    }
    if (mode == "seed") {
        QFile f(folder + "/receiver.bak");
        if (!f.open(QIODevice::WriteOnly) || f.write(rows(true)) < 0)
            return 2;
        f.close();
        rc = replay(f.fileName());
    } else if (mode == "dump") {
        dump();
    } else if (mode == "op") {
        static int left = 0, count = 0;
        left = args.value(3).toInt();
        const qint64 killAtMicros = args.value(4, "-1").toLongLong();
        // like a kill: no cleanup, nothing flushed by the program
        TTestSeam::Db().AfterStatement = [] {
            ++count;
            if (left > 0 && --left == 0)
                _exit(kChildKilled);
        };
        KillSelfAfter(killAtMicros);
        QElapsedTimer t;
        t.start();
        rc = replay(args.value(2));
        TTestSeam::Db().AfterStatement = nullptr;
        std::printf("statements: %d\nmicros: %lld\n", count, static_cast<long long>(t.nsecsElapsed() / 1000));
    }
    std::fflush(stdout);
    StopServer();
    return rc;
}

// The rows of a dump by table and key.
QMap<QString, QString> byKey(const QString& dump)
{
    QMap<QString, QString> rows;
    for (const QString& line : dump.split('\n')) {
        const QString table = line.section('|', 0, 0);
        for (const auto& [t, keys] : kTables)
            if (t == table)
                rows.insert(line.section('|', 0, keys), line);
    }
    return rows;
}

}  // namespace

class TestReplayCrash : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_seeded, m_file;
    QMap<QString, QString> m_before, m_after;
    int m_statements = 0;
    qint64 m_micros = 0;

    // Kills one replay of each argument list ("<N>" after statement N, "-1
    // <micros>" at a random instant) and checks what the next start finds,
    // and that replaying the file again completes it.
    void killAndCheck(const QList<QStringList>& kills)
    {
        QList<QStringList> ops, dumps, reruns;
        for (int i = 0; i < kills.size(); ++i) {
            const QString folder = m_dir.path() + QString("/k%1").arg(i);
            QVERIFY(CopyFolder(m_seeded, folder));
            ops << (QStringList{"op", folder, m_file} + kills[i]);
            dumps << QStringList{"dump", folder};
            reruns << QStringList{"op", folder, m_file, "0"};
        }
        const QList<TChild> killed = RunChildren(ops), found = RunChildren(dumps);
        RunChildren(reruns);
        const QList<TChild> completed = RunChildren(dumps);
        QStringList faults;
        for (int i = 0; i < kills.size(); ++i) {
            const QString what = "killed at " + kills[i].join(' ');
            if (killed[i].exitCode == 0 && kills[i].first() != "-1")
                faults << what + ": not killed";
            if (found[i].out.contains("damaged:") || found[i].exitCode != 0)
                faults << what + ": " + found[i].out.section("damaged:", 1, 1).section('\n', 0, 0);
            const QMap<QString, QString> rows = byKey(found[i].out);
            for (auto it = m_before.cbegin(); it != m_before.cend(); ++it)
                if (!rows.contains(it.key()))
                    faults << what + ": lost " + it.key();
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                if (it.value() != m_before.value(it.key()) && it.value() != m_after.value(it.key()))
                    faults << what + ": neither before nor after: " + it.value();
            if (byKey(completed[i].out) != m_after)
                faults << what + ": the replay run again does not complete the tables";
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join('\n')));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_seeded = m_dir.path() + "/seeded";
        m_file = m_dir.path() + "/datei.bak";
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(rows(false)) > 0);
        f.close();
        QCOMPARE(RunChildren({{"seed", m_seeded}}).first().exitCode, 0);
        const QString whole = m_dir.path() + "/whole";
        QVERIFY(CopyFolder(m_seeded, whole));
        const QList<TChild> before = RunChildren({{"dump", m_seeded}});
        const TChild done = RunChildren({{"op", whole, m_file, "0"}}).first();
        QCOMPARE(done.exitCode, 0);
        m_before = byKey(before.first().out);
        m_after = byKey(RunChildren({{"dump", whole}}).first().out);
        QVERIFY(!before.first().out.contains("damaged:"));
        m_statements = done.out.section("statements: ", 1).section('\n', 0, 0).toInt();
        m_micros = done.out.section("micros: ", 1).section('\n', 0, 0).toLongLong();
        // rows replaced, kept and new in every table, and more than one
        // statement's worth of exercise entries
        QVERIFY(m_before.size() > 600 && m_after.size() > 2000 + 300 + 100);
        QVERIFY(m_statements > 10);
    }

    void killedAfterEveryStatement()
    {
        QList<QStringList> kills;
        for (int n = 1; n <= m_statements; ++n)
            kills << QStringList{QString::number(n)};
        killAndCheck(kills);
    }

    void killedAtRandomInstants()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        QList<QStringList> kills;
        for (int i = 0; i < 6; ++i)
            kills << QStringList{"-1", QString::number(random.bounded(qMax<qint64>(m_micros, 1) * 2))};
        killAndCheck(kills);
    }

    // Saves confirmed, the program killed, the folder copied or moved, the
    // copy started: when the kill came after the saves had settled, every
    // change is there and the start says nothing was lost; when it came at
    // once, the start asks, and what it says never claims all rows.
    void copiedOrMovedAfterACrash_data()
    {
        QTest::addColumn<QString>("kill");
        QTest::addColumn<bool>("move");
        QTest::newRow("settled, copied") << "settled" << false;
        QTest::newRow("settled, moved") << "settled" << true;
        QTest::newRow("at once, copied") << "at once" << false;
        QTest::newRow("at once, moved") << "at once" << true;
    }
    void copiedOrMovedAfterACrash()
    {
        QFETCH(QString, kill);
        QFETCH(bool, move);
        const QString tag = QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "-");
        const QString folder = m_dir.path() + "/crashed-" + tag, there = m_dir.path() + "/elsewhere-" + tag;
        QVERIFY(CopyFolder(m_seeded, folder));
        const TChild killed = RunChild({"saved", folder, m_file, kill});
        QCOMPARE(killed.exitCode, -1);
        QVERIFY2(killed.out.contains("confirmed"), qPrintable(killed.out));
        if (move)
            QVERIFY(QDir().rename(folder, there));
        else
            QVERIFY(CopyFolder(folder, there));
        const TChild started = RunChild({"start", there});
        QCOMPARE(started.exitCode, 0);
        const QString said = started.out;
        QVERIFY2(!said.contains("damaged:"), qPrintable(said));
        QVERIFY2(said.contains(QString::fromUtf8("“ hierher kopiert oder verschoben")), qPrintable(said));
        // a table's repair never counts rows the log alone held as kept
        static const QRegularExpression kAllKept("alle [\\d.]+ Zeilen sind erhalten");
        if (kill == "settled") {
            QVERIFY2(!said.contains("question:"), qPrintable(said));
            QVERIFY2(said.contains(QString::fromUtf8("Alle Speicherungen standen schon vor dem Absturz in den Tabellen, "
                                                     "es fehlt nichts.")),
                     qPrintable(said));
            // tables that lost nothing are not called damaged
            QVERIFY2(!said.contains(QString::fromUtf8("beschädigte Tabellen")), qPrintable(said));
            QVERIFY(byKey(said) == m_after);
        } else {
            QVERIFY2(said.contains("question: ") && said.contains("Ohne das Protokoll starten?"), qPrintable(said));
            QVERIFY2(said.contains(QString::fromUtf8("Die Änderungen der letzten Augenblicke vor dem Absturz standen "
                                                     "nur darin und können in den Tabellen fehlen")),
                     qPrintable(said));
            QVERIFY2(!kAllKept.match(said).hasMatch(), qPrintable(said));
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--child")
        return childMain(args.mid(2));
    TestReplayCrash tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_replaycrash.moc"
