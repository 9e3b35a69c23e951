// Every recorded write, killed at any instant: after the next start no
// table is damaged and the tables hold the state before the write or the
// state after it, never a mix.
//
// Two ways to kill: right after statement N of the write (every N), and by
// a SIGKILL the process sends itself at a random delay after the write
// began, which lands inside statements as well as between them. The number
// of random kills per write is LOM_CRASH_KILLS (a few for the suite;
// scripts/crashtest runs hundreds). Each write is a ctest entry of its own
// (crashsafety_<write>, from the table kWrites below).
//
// The embedded server can be started once per process, so each step runs in
// a child process of this same executable on a copy of a seeded program
// folder: "op" runs the write and is killed, "dump" starts as the program
// does (the engine's recovery, then PrepareTables), checks every table and
// prints the tables.

#include "windowtestsupport.h"

#include "inifile.h"
#include "intent.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "files.h"
#include "itpplanung.h"
#include "makrozyklus.h"
#include "sportlerdaten.h"
#include "start.h"
#include "storage.h"
#include "wochenplanliste.h"
#include "wochenuebersicht.h"
#include "zusatzinfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

const QString kMonday = QStringLiteral("2008-01-28");
const QString kNextMonday = QStringLiteral("2008-02-04");
const QStringList kTables = {"sp", "maz", "maz_sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"};
const int kKilled = 9;

// --- the child side ----------------------------------------------------------------

class TConsoleMessages : public TMessageService {
public:
    void Message(const QString& text, bool) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool Question(const QString&, bool) override { return true; }
};

bool openFolder(const QString& folder)
{
    SetProgramPath(folder + QStringLiteral("/lomviraxp"));
    SetWorkDir(folder);
    static TConsoleMessages messages;
    SetMessageService(&messages);
    SetMainMessages(true);
    if (!StartServer())
        return false;
    OpenIniFile(ConfigFileName());
    return OpenSharedConnections("localhost", "tester", "", "zudevivid", false) && Mysql2()->Connected();
}

void closeFolder()
{
    CloseSharedConnections();
    StopServer();
}

void run(const QString& sql)
{
    Mysql()->Query(sql);
    if (!Mysql()->LastError().isEmpty())
        std::fprintf(stderr, "seed failed: %s\n", qPrintable(sql));
}

void unit(const QString& spid, const QString& wodate, const QString& spi, int tag, int te, const QString& bem)
{
    run(QString("REPLACE te SET spid=\"%1\",wodate=\"%2\",spi=\"%3\",tag=%4,te=%5,art=0,von=\"09:00:00\",bis=\"10:30:00\","
                "bem=\"%6\",del=\"N\",user=\"seed\"")
            .arg(spid, wodate, spi)
            .arg(tag)
            .arg(te)
            .arg(bem));
}

void entry(const QString& spid, const QString& wodate, const QString& spi, int tag, int te, int pos, int ueb,
           const QString& text)
{
    run(QString("REPLACE te_ueb SET spid=\"%1\",wodate=\"%2\",spi=\"%3\",tag=%4,te=%5,pos=%6,ueb=%7,art=0,kombi=0,"
                "lststbem=\"%8\",del=\"N\",user=\"seed\"")
            .arg(spid, wodate, spi)
            .arg(tag)
            .arg(te)
            .arg(pos)
            .arg(ueb)
            .arg(text));
}

// Two athletes with plan and actual weeks, daily information and rows in
// every athlete table.
void seed()
{
    // a framework plan: its weeks are keyed by the macrocycle's id
    run("INSERT maz SET id=\"M1\",bez=\"Saison\",von=\"2008-01-07\",bis=\"2008-06-30\",del=\"N\"");
    run("INSERT ueb SET spid=\"M1\",wodate=\"" + kMonday + "\",ueb=1,spi=\"S\",del=\"N\",wh=30");
    run("INSERT wo SET spid=\"M1\",wodate=\"" + kMonday + "\",bel=3,del=\"N\"");
    // a cycle whose last week both athletes end with targets and a competition
    run("INSERT maz SET id=\"M2\",bez=\"Vorbereitung\",von=\"2008-06-02\",bis=\"2008-06-30\",sex=1,del=\"N\"");
    for (const QString& id : {QStringLiteral("kraft_paul"), QStringLiteral("stark_eva")}) {
        const QString n = id.section('_', 0, 0), v = id.section('_', 1, 1);
        run("INSERT sp SET spid=\"" + id + "\",name=\"" + n + "\",vorname=\"" + v + "\",adresse=\"Weg 1\",sex=1");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"2008-06-30\",ueb=1,spi=\"S\",del=\"N\",bw=1200");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"2008-06-30\",ueb=3,spi=\"S\",del=\"N\",bw=1500");
        run("INSERT wo SET spid=\"" + id + "\",wodate=\"2008-06-30\",wklg=\"DM\",del=\"N\"");
        run("INSERT maz_sp SET spid=\"" + id + "\",mazid=\"M1\",del=\"N\"");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"" + kMonday + "\",ueb=1,spi=\"S\",del=\"N\",wh=20");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"" + kMonday + "\",ueb=2,spi=\"S\",del=\"N\",wh=12");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"" + kNextMonday + "\",ueb=1,spi=\"S\",del=\"N\",wh=25");
        run("INSERT wk SET spid=\"" + id + "\",datum=\"2008-03-01\",del=\"N\"");
        run("INSERT wo SET spid=\"" + id + "\",wodate=\"" + kMonday + "\",bel=2,del=\"N\"");
        for (int day = 0; day < 5; ++day)
            run("INSERT spinfo SET spid=\"" + id + "\",art=\"KG\",von=DATE_ADD(\"" + kMonday + "\",INTERVAL " + QString::number(day)
                + " DAY),info_zahl=" + QString::number(8000 + day) + ",del=\"N\",user=\"seed\"");
        // plan: Monday two entries, Wednesday one; actual: Tuesday one
        unit(id, kMonday, "P", 1, 1, "Plan Montag");
        entry(id, kMonday, "P", 1, 1, 1, 1, "100003020;105002010");
        entry(id, kMonday, "P", 1, 1, 2, 3, "120003010");
        unit(id, kMonday, "P", 3, 1, "");
        entry(id, kMonday, "P", 3, 1, 1, 2, "080005030");
        unit(id, kMonday, "I", 2, 1, "alt");
        entry(id, kMonday, "I", 2, 1, 1, 1, "090003010");
        entry(id, kMonday, "I", 2, 1, 2, 6, "050003010");
        // the week a plan is copied into
        unit(id, kNextMonday, "P", 4, 2, "vorher");
        entry(id, kNextMonday, "P", 4, 2, 1, 1, "070003010");
    }
}

// The tables as an older program folder has them: MyISAM, which the
// program converts at its next start.
void makeOlder()
{
    for (const QString& table : kTables + QStringList{"normen", "transfer", "user_login"})
        run("ALTER TABLE " + table + " ENGINE=MyISAM");
}

// A write: prepares what it needs (reads, temporary copies) and returns
// the write proper, the part that is killed.
using TWriteRun = std::function<void()>;
struct TWrite {
    const char* name;
    TWriteRun (*prepare)();
};

// The recorded writes, each a ctest entry of its own: tests/CMakeLists.txt
// reads the names from the lines of this table.
const TWrite kWrites[] = {
    {"plan-to-actual", [] { return TWriteRun([] { TransferPlanToActual(*Mysql(), "kraft_paul", kMonday); }); }},
    {"plan-copy", [] {
         // another athlete's plan: weights scaled by the two athletes' loads
         return TWriteRun(
             [] { InsertPlan(*Mysql(), TPlanSource{"stark_eva", kMonday, "P"}, "kraft_paul", kNextMonday, 10); });
     }},
    {"board-save", [] {
         auto board = std::make_shared<TWochenplanEintragList>(700, 400, 3);
         board->Laden(*Mysql(), "kraft_paul", kMonday, "P");
         // the first Monday entry to Wednesday, then Wednesday's unit to Friday
         TWochenplanEintragObj* moved = board->Finden(1, 1, 1);
         TWochenplanEintragObj* target = board->Finden(3, 1, 0);
         if (moved && target)
             board->TUe_Verschieben(moved, target);
         return TWriteRun([board] { board->SichernAlsEins(*Mysql(), "kraft_paul", kMonday, "P", "tester"); });
     }},
    {"daily-info", [] {
         QVector<TZusatzinfoDef> defs;
         for (const QString& line : ZusatzinfoDefaultLines())
             defs << TZusatzinfoDef::FromLine(line);
         TZusatzinfoWeek week(defs.size(), QStringList(7, QString()));
         for (int day = 0; day < 7; ++day)
             week[0][day] = QString::number(90 + day) + ",5";  // body weight every day
         week[1][2] = "181";                                   // height on Wednesday
         return TWriteRun([defs, week] { SaveZusatzinfoWeek(*Mysql(), "kraft_paul", kMonday, defs, week, "tester"); });
     }},
    {"rename", [] {
         return TWriteRun([] {
             RenameAndSaveAthlete(*Mysql(), "kraft_paul", "kraft_peter", "tester",
                                  "spid=\"kraft_peter\",name=\"Kraft\",vorname=\"Peter\",adresse=\"Weg 2\"");
         });
     }},
    {"removal", [] { return TWriteRun([] { RemoveAthlete(*Mysql(), "stark_eva"); }); }},
    {"week-removal", [] { return TWriteRun([] { RemoveWeek(*Mysql(), "kraft_paul", kMonday, "P"); }); }},
    {"week-stamp", [] { return TWriteRun([] { StampWeek(*Mysql(), "kraft_paul", kMonday, "P", "tester"); }); }},
    {"macrocycle-removal", [] { return TWriteRun([] { MazLoeschen(*Mysql(), "M1"); }); }},
    {"macrocycle-takeover", [] { return TWriteRun([] { MazUebernahme(*Mysql(), *Mysql2(), "M2"); }); }},
    {"itp-save", [] {
         auto engine = std::make_shared<TMazObj>();
         auto grid = std::make_shared<TItpGrid>();
         grid->Load(*engine, "kraft_paul", "M1", "1;3;5;26;13;14;19;20", false);
         // the first exercise's repetitions in the first five weeks
         for (int row = grid->FirstWeekRow(); row < grid->FirstWeekRow() + 5 && row <= grid->LastWeekRow(); ++row)
             grid->EnterText(1, row, QString::number(30 + row));
         return TWriteRun([engine, grid] { grid->Save(*Mysql(), "tester"); });
     }},
    {"itp-undo", [] {
         // the copies as the grid made them on opening, before the edits the
         // seeded tables hold: one target lower, one row that came later
         ItpMakeBackup(*Mysql(), "kraft_paul", kMonday, "2008-06-30");
         run("UPDATE bakup_ueb SET wh=wh-1 WHERE ueb=1");
         run("DELETE FROM bakup_ueb WHERE ueb=2");
         run("UPDATE bakup_wo SET bel=1");
         return TWriteRun([] { ItpRestoreBackup(*Mysql(), "kraft_paul", kMonday, "2008-06-30"); });
     }},
    {"itp-week-swap", [] { return TWriteRun([] { ItpSwapWeeks(*Mysql(), "kraft_paul", kMonday, kNextMonday, true); }); }},
    // the first start on an older folder converts its tables
    {"conversion", [] { return TWriteRun([] { PrepareTables(*Mysql()); }); }},
};

const TWrite* findWrite(const QString& name)
{
    for (const TWrite& w : kWrites)
        if (name == QLatin1String(w.name))
            return &w;
    return nullptr;
}

// Prints every table that a check finds damaged, then starts as the program
// does and prints every row of the athlete tables (without the change
// times, which a completed write sets anew), the records still waiting and
// the tables not yet in the crash-safe engine.
void dump()
{
    QStringList all;
    Mysql2()->Query("SHOW TABLES");
    while (Mysql2()->Next())
        all << Mysql2()->Field(1);
    for (const QString& table : all) {
        Mysql2()->SetShowErrors(false);
        Mysql2()->Query("CHECK TABLE `" + table + "` EXTENDED");
        Mysql2()->SetShowErrors(true);
        QString status;
        QStringList lines;
        while (Mysql2()->Next()) {
            lines << Mysql2()->FieldByName("msg_type") + ": " + Mysql2()->FieldByName("msg_text");
            status = Mysql2()->FieldByName("msg_text");
        }
        if (!Mysql2()->LastError().isEmpty() || status != "OK")
            std::printf("damaged: %s %s %s\n", qPrintable(table), qPrintable(Mysql2()->LastError()),
                        qPrintable(lines.join(" / ")));
    }
    PrepareTables(*Mysql2());
    for (const QString& table : kTables) {
        QStringList columns;
        Mysql()->Query("SHOW COLUMNS FROM " + table);
        while (Mysql()->Next()) {
            const QString c = Mysql()->Field(1);
            if (!c.startsWith("korrektur"))
                columns << "IFNULL(`" + c + "`,\"<null>\")";
        }
        Mysql()->Query("SELECT CONCAT_WS(\"|\"," + columns.join(',') + ") AS r FROM " + table + " ORDER BY r");
        while (Mysql()->Next())
            std::printf("%s: %s\n", qPrintable(table), qPrintable(Mysql()->Field(1)));
    }
    std::printf("pending: %d\n", int(QDir(PendingWritesDir()).entryList({"*.json"}, QDir::Files).size()));
    for (const TTableToConvert& t : TablesToConvert(*Mysql()))
        std::printf("not converted: %s\n", qPrintable(t.Name));
}

// Runs write; killAfter > 0 ends the process right after that statement of
// it, killAtMicros >= 0 sends the process a SIGKILL that many microseconds
// after the write began. Prints the write's statements and duration when it
// lives to its end.
void runWrite(const QString& write, int killAfter, qint64 killAtMicros)
{
    static int left = 0;
    static int count = 0;
    left = killAfter;
    const TWrite* w = findWrite(write);
    if (!w)
        return;
    const TWriteRun proper = w->prepare();
    TMysqlObj::AfterStatement = [] {
        ++count;
        // like a kill: no cleanup, nothing flushed by the program
        if (left > 0 && --left == 0) {
            std::fflush(stdout);
            _exit(kKilled);
        }
    };
    if (killAtMicros >= 0)
        std::thread([killAtMicros] {
            std::this_thread::sleep_for(std::chrono::microseconds(killAtMicros));
            ::kill(::getpid(), SIGKILL);
        }).detach();
    QElapsedTimer t;
    t.start();
    proper();
    const qint64 micros = t.nsecsElapsed() / 1000;
    TMysqlObj::AfterStatement = nullptr;
    std::printf("statements: %d\nmicros: %lld\n", count, (long long)micros);
}

int childMain(const QStringList& args)
{
    const QString mode = args.value(0);
    if (!openFolder(args.value(1)))
        return 2;
    if (mode == "seed") {
        seed();
        if (args.value(2) == "older")
            makeOlder();
    } else if (mode == "dump") {
        dump();
    } else if (mode == "op") {
        runWrite(args.value(2), args.value(3).toInt(), args.value(4, "-1").toLongLong());
    }
    std::fflush(stdout);
    closeFolder();
    return 0;
}

// --- the parent side ---------------------------------------------------------------

struct TChild {
    int exitCode = -1;  // -1: killed
    QString out;
};

// Runs the children side by side (each on its own folder) and waits for all.
QList<TChild> runChildren(const QList<QStringList>& argsList)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QStringList& args : argsList) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    }
    QList<TChild> out;
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        p.waitForFinished(300000);
        TChild c;
        c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        c.out = QString::fromUtf8(p.readAllStandardOutput());
        if (c.exitCode > 0 && c.exitCode != kKilled)
            qWarning("child %s: %s", qPrintable(argsList[int(i)].join(' ')), qPrintable(QString::fromUtf8(p.readAllStandardError())));
        out << c;
    }
    return out;
}

TChild child(const QStringList& args)
{
    return runChildren({args}).first();
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    return QProcess::execute("cp", {"-a", from, to}) == 0;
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
    QString m_seeded, m_older;

    QString seededFor(const QString& write) const { return write == "conversion" ? m_older : m_seeded; }

    void writes()
    {
        QTest::addColumn<QString>("write");
        for (const TWrite& w : kWrites)
            QTest::newRow(w.name) << QString(w.name);
    }

    // The states before and after the write, and its statements and time.
    struct TEnds {
        QString before, after;
        int statements = 0;
        qint64 micros = 0;
    };
    bool ends(const QString& write, TEnds& e)
    {
        // the dump starts as the program does, which changes an older folder
        const QString folder = m_dir.path() + "/" + write, untouched = folder + "-before";
        if (!copyFolder(seededFor(write), folder) || !copyFolder(seededFor(write), untouched))
            return false;
        const TChild before = child({"dump", untouched});
        const TChild complete = child({"op", folder, write, "0"});
        const TChild after = child({"dump", folder});
        e.before = before.out;
        e.after = after.out;
        e.statements = complete.out.section("statements: ", 1).section('\n', 0, 0).toInt();
        e.micros = complete.out.section("micros: ", 1).section('\n', 0, 0).toLongLong();
        return before.exitCode == 0 && complete.exitCode == 0 && after.exitCode == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_seeded = m_dir.path() + "/seeded";
        m_older = m_dir.path() + "/older";
        QDir().mkpath(m_seeded);
        QDir().mkpath(m_older);
        const QList<TChild> seeded = runChildren({{"seed", m_seeded}, {"seed", m_older, "older"}});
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
        if (write != "conversion") {
            QVERIFY2(e.after != e.before, "the write changed nothing");
            QVERIFY(e.statements > 1);
        }
        int sawAfter = 0;
        const int parallel = 4;
        const QString folder = m_dir.path() + "/" + write;
        for (int first = 1; first < e.statements; first += parallel) {
            QList<QStringList> ops, dumps;
            for (int n = first; n < e.statements && n < first + parallel; ++n) {
                const QString copy = folder + "-" + QString::number(n - first);
                QVERIFY(copyFolder(seededFor(write), copy));
                ops << QStringList{"op", copy, write, QString::number(n)};
                dumps << QStringList{"dump", copy};
            }
            for (const TChild& c : runChildren(ops))
                QCOMPARE(c.exitCode, kKilled);
            const QList<TChild> states = runChildren(dumps);
            for (int i = 0; i < states.size(); ++i) {
                const TChild& now = states[i];
                QCOMPARE(now.exitCode, 0);
                if (now.out == e.after)
                    ++sawAfter;
                else if (now.out != e.before)
                    QFAIL(qPrintable(QString("killed after statement %1 of %2: neither before nor after\n%3")
                                         .arg(first + i)
                                         .arg(e.statements)
                                         .arg(now.out)));
            }
        }
        // kills inside the write were completed by the next start
        QVERIFY(e.statements <= 1 || sawAfter > 0);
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
            QVERIFY(copyFolder(seededFor(write), copy));
            const TChild op = child({"op", copy, write, "0", QString::number(at)});
            QVERIFY2(op.exitCode == -1 || op.exitCode == 0, qPrintable(op.out));
            if (op.exitCode == -1)
                ++killed;
            const TChild now = child({"dump", copy});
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
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--child")
        return childMain(args.mid(2));
    TestCrashSafety tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_crashsafety.moc"
