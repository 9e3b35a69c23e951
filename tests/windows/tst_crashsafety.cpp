// Every recorded write, killed at any instant: after the next start no
// table is damaged and the tables hold the state before the write or the
// state after it, never a mix.
//
// Two ways to kill: right after statement N of the write that may change
// stored data (every N, the last included; reads change nothing a kill
// leaves), and by a SIGKILL the process sends itself at a random delay after
// the write began, which lands inside statements as well as between them.
// The number of random kills per write is LOM_CRASH_KILLS (a few for the
// suite; scripts/crashtest runs hundreds).
//
// The rows are those of every recorded write (writerows.h), with the
// conversion of an older folder and the first start beside them; "--list"
// prints them and fails when a write has none (the build runs it and
// registers one ctest entry per row and way to kill,
// crashsafety_<function>_<row>), and each row
// checks that it ran the write it names, as one unit of the engine.
//
// Each step runs in a child process of this same executable on a copy of a
// seeded program folder: "op" runs the write and is killed, "dump" starts
// as the program does (the engine's recovery, then PrepareTables), checks
// every table and prints the tables.

#include "windowtestsupport.h"
#include "childprocess.h"
#include "testseam.h"
#include "writerows.h"

#include "intent.h"
#include "mysqlobj.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Runs write; killAfter > 0 ends the process right after that statement of
// it, killAtMicros >= 0 sends the process a SIGKILL that many microseconds
// after the write began. Prints the write's statements and duration when it
// lives to its end.
void runWrite(const QString& write, int killAfter, qint64 killAtMicros)
{
    static std::atomic<int> left{0};
    static std::atomic<int> count{0};
    left = killAfter;
    const TWriteRow* w = FindWriteRow(write);
    if (!w)
        return;
    const TWriteRun proper = w->prepare();
    // after every step that can change what a kill leaves (the statements
    // of a unit run on the database thread)
    TTestSeam::Db().AfterWrite = [] {
        ++count;
        // like a kill: no cleanup, nothing flushed by the program
        if (left > 0 && --left == 0) {
            std::fflush(stdout);
            _exit(kChildKilled);
        }
    };
    TTestSeam::Db().WriteWent = [](TWrite went, TWriteWay way) {
        std::printf("way: %s %s\n", WriteName(went), way == TWriteWay::Unit ? "unit" : "record");
    };
    KillSelfAfter(killAtMicros);
    QElapsedTimer t;
    t.start();
    proper();
    const qint64 micros = t.nsecsElapsed() / 1000;
    TTestSeam::Db().AfterWrite = nullptr;
    TTestSeam::Db().WriteWent = nullptr;
    std::printf("statements: %d\nmicros: %lld\n", count.load(), (long long)micros);
}

int childMain(const QStringList& args)
{
    const QString mode = args.value(0);
    const TWriteRow* row = mode == "op" ? FindWriteRow(args.value(2)) : nullptr;
    if (!OpenRowFolder(args.value(1), row))
        return 2;
    if (mode == "seed") {
        SeedRowFolder(args.value(2) == "older");
    } else if (mode == "dump") {
        DumpRowFolder();
    } else if (mode == "op") {
        runWrite(args.value(2), args.value(3).toInt(), args.value(4, "-1").toLongLong());
    }
    std::fflush(stdout);
    CloseRowFolder();
    return 0;
}

int randomKills()
{
    const int n = qEnvironmentVariableIntValue("LOM_CRASH_KILLS");
    return n > 0 ? n : 8;
}

}  // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The seeded folder the row's copies are made of.
    QString seededFor(const QString& write) const { return m_dir.path() + "/" + RowSeed(*FindWriteRow(write)); }

    void writes()
    {
        QTest::addColumn<QString>("write");
        for (const TWriteRow* r : WriteRows(false))
            QTest::newRow(r->name) << QString(r->name);
    }

    // The states before and after the write, its statements and time, and
    // how the recorded writes it made went ("way: <write> <unit|record>").
    struct TEnds {
        QString before, after;
        int statements = 0;
        qint64 micros = 0;
        QStringList ways;
    };
    bool ends(const QString& write, TEnds& e)
    {
        // the dump starts as the program does, which changes an older folder
        const QString folder = m_dir.path() + "/" + write, untouched = folder + "-before";
        if (!CopyFolder(seededFor(write), folder) || !CopyFolder(seededFor(write), untouched))
            return false;
        const TChild before = RunChild({"dump", untouched});
        const TChild complete = RunChild({"op", folder, write, "0"});
        const TChild after = RunChild({"dump", folder});
        e.before = before.out;
        e.after = after.out;
        e.statements = complete.out.section("statements: ", 1).section('\n', 0, 0).toInt();
        e.micros = complete.out.section("micros: ", 1).section('\n', 0, 0).toLongLong();
        e.ways = complete.out.split('\n').filter(QRegularExpression("^way: "));
        return before.exitCode == 0 && complete.exitCode == 0 && after.exitCode == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* seed : {"seeded", "older", "empty"})
            QDir().mkpath(m_dir.path() + "/" + seed);
        const QList<TChild> seeded = RunChildren({{"seed", m_dir.path() + "/seeded"}, {"seed", m_dir.path() + "/older", "older"}});
        QCOMPARE(seeded[0].exitCode, 0);
        QCOMPARE(seeded[1].exitCode, 0);
    }

    void killedAtEveryStatement_data() { writes(); }
    void killedAtEveryStatement()
    {
        QFETCH(QString, write);
        TEnds e;
        QVERIFY(ends(write, e));
        QVERIFY2(!e.after.contains("damaged:") && !e.before.contains("damaged:"), qPrintable(e.after));
        QVERIFY(e.after.contains("pending: 0"));
        QVERIFY(!e.after.contains("not converted:"));
        // the row runs the write it names, once, as one unit of the engine
        const TWriteRow* row = FindWriteRow(write);
        QVERIFY(row);
        if (row->write) {
            QVERIFY2(e.after != e.before, "the write changed nothing");
            QVERIFY(e.statements > 1);
            QCOMPARE(e.ways, QStringList{"way: " + QString(WriteName(*row->write)) + " unit"});
        }
        // the start laid down every table of the schema
        if (row->start)
            for (const QString& table : ProgramTables())
                QVERIFY2(e.after.contains("schema: CREATE TABLE `" + table + "`"), qPrintable(e.after));
        const int parallel = 4;
        const QString folder = m_dir.path() + "/" + write;
        // after every statement, the last one included
        for (int first = 1; first <= e.statements; first += parallel) {
            QList<QStringList> ops, dumps;
            for (int n = first; n <= e.statements && n < first + parallel; ++n) {
                const QString copy = folder + "-" + QString::number(n - first);
                QVERIFY(CopyFolder(seededFor(write), copy));
                ops << QStringList{"op", copy, write, QString::number(n)};
                dumps << QStringList{"dump", copy};
            }
            for (const TChild& c : RunChildren(ops))
                QCOMPARE(c.exitCode, kChildKilled);
            const QList<TChild> states = RunChildren(dumps);
            for (int i = 0; i < states.size(); ++i) {
                const TChild& now = states[i];
                QCOMPARE(now.exitCode, 0);
                if (now.out != e.after && now.out != e.before)
                    QFAIL(qPrintable(QString("killed after statement %1 of %2: neither before nor after\n%3")
                                         .arg(first + i)
                                         .arg(e.statements)
                                         .arg(now.out)));
                // once the last statement ran, the write stands
                if (first + i == e.statements && now.out != e.after)
                    QFAIL(qPrintable(QString("killed after the last statement (%1): not the state after the write\n%2")
                                         .arg(e.statements)
                                         .arg(now.out)));
            }
        }
    }

    void killedAtRandomInstants_data() { writes(); }
    void killedAtRandomInstants()
    {
        QFETCH(QString, write);
        TEnds e;
        QVERIFY(ends(write, e));
        QVERIFY(e.micros > 0);
        const quint32 seed = qEnvironmentVariableIsSet("LOM_CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("LOM_CRASH_SEED"))
                                                                         : QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const int kills = randomKills();
        int killed = 0, sawBefore = 0, sawAfter = 0, damaged = 0, mixed = 0;
        QStringList faults;
        const QString copy = m_dir.path() + "/" + write + "-random";
        for (int k = 0; k < kills; ++k) {
            // anywhere in the write, and a little beyond its end
            const qint64 at = qint64(random.bounded(quint32(e.micros * 5 / 4 + 1)));
            QVERIFY(CopyFolder(seededFor(write), copy));
            const TChild op = RunChild({"op", copy, write, "0", QString::number(at)});
            QVERIFY2(op.exitCode == -1 || op.exitCode == 0, qPrintable(op.out));
            if (op.exitCode == -1)
                ++killed;
            const TChild now = RunChild({"dump", copy});
            QCOMPARE(now.exitCode, 0);
            const QString where = QString("killed at %1 of %2 µs (seed %3)").arg(at).arg(e.micros).arg(seed);
            if (now.out.contains("damaged:")) {
                ++damaged;
                faults << where + ":\n" + now.out.split('\n').filter("damaged:").join('\n');
            }
            if (now.out == e.before) {
                ++sawBefore;
            } else if (now.out == e.after) {
                ++sawAfter;
            } else {
                ++mixed;
                faults << where + ": neither before nor after\n" + now.out;
            }
        }
        qInfo("crash summary: %s: %d kills tried, %d processes killed, %d before, %d after, %d damaged "
              "tables, %d mixed states (write %lld µs, seed %u)",
              qPrintable(write), kills, killed, sawBefore, sawAfter, damaged, mixed, (long long)e.micros, seed);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 3).join("\n\n")));
    }
};

int main(int argc, char** argv)
{
    // what the build asks before it registers the rows: no window system needed
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
        return ListWriteRows(false);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--child")
        return childMain(args.mid(2));
    TestCrashSafety tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_crashsafety.moc"
