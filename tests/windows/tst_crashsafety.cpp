// Every write of more than one statement, killed after any of its
// statements: after the next start the tables hold the state before the
// write or the state after it, never a mix.
//
// The embedded server can be started once per process, so each step runs in
// a child process of this same executable on a copy of a seeded program
// folder: "op" runs the write and ends the process without any cleanup right
// after statement N (as a kill would), "dump" starts as the program does
// (repair, completing recorded writes) and prints the tables.

#include "windowtestsupport.h"

#include "inifile.h"
#include "intent.h"
#include "mysqlobj.h"
#include "repair.h"
#include "files.h"
#include "itpplanung.h"
#include "makrozyklus.h"
#include "sportlerdaten.h"
#include "wochenplanliste.h"
#include "wochenuebersicht.h"
#include "zusatzinfo.h"

#include <QDir>
#include <QProcess>

#include <cstdio>
#include <memory>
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

void operation(const QString& name)
{
    if (name == "plan-to-actual") {
        TransferPlanToActual(*Mysql(), "kraft_paul", kMonday);
    } else if (name == "plan-copy") {
        // another athlete's plan: weights scaled by the two athletes' loads
        InsertPlan(*Mysql(), TPlanSource{"stark_eva", kMonday, "P"}, "kraft_paul", kNextMonday, 10);
    } else if (name == "board-save") {
        TWochenplanEintragList board(700, 400, 3);
        board.Laden(*Mysql(), "kraft_paul", kMonday, "P");
        // the first Monday entry to Wednesday, then Wednesday's unit to Friday
        TWochenplanEintragObj* moved = board.Finden(1, 1, 1);
        TWochenplanEintragObj* target = board.Finden(3, 1, 0);
        if (moved && target)
            board.TUe_Verschieben(moved, target);
        board.SichernAlsEins(*Mysql(), "kraft_paul", kMonday, "P", "tester");
    } else if (name == "daily-info") {
        QVector<TZusatzinfoDef> defs;
        for (const QString& line : ZusatzinfoDefaultLines())
            defs << TZusatzinfoDef::FromLine(line);
        TZusatzinfoWeek week(defs.size(), QStringList(7, QString()));
        for (int day = 0; day < 7; ++day)
            week[0][day] = QString::number(90 + day) + ",5";  // body weight every day
        week[1][2] = "181";                                   // height on Wednesday
        SaveZusatzinfoWeek(*Mysql(), "kraft_paul", kMonday, defs, week, "tester");
    } else if (name == "rename") {
        RenameAndSaveAthlete(*Mysql(), "kraft_paul", "kraft_peter", "tester",
                             "spid=\"kraft_peter\",name=\"Kraft\",vorname=\"Peter\",adresse=\"Weg 2\"");
    } else if (name == "removal") {
        RemoveAthlete(*Mysql(), "stark_eva");
    } else if (name == "macrocycle-removal") {
        MazLoeschen(*Mysql(), "M1");
    } else if (name == "macrocycle-takeover") {
        MazUebernahme(*Mysql(), *Mysql2(), "M2");
    } else if (name == "itp-undo") {
        // the copies as the grid made them on opening, before the edits the
        // seeded tables hold: one target lower, one row that came later
        const auto counting = TMysqlObj::AfterStatement;
        TMysqlObj::AfterStatement = nullptr;
        ItpMakeBackup(*Mysql(), "kraft_paul", kMonday, "2008-06-30");
        run("UPDATE bakup_ueb SET wh=wh-1 WHERE ueb=1");
        run("DELETE FROM bakup_ueb WHERE ueb=2");
        run("UPDATE bakup_wo SET bel=1");
        TMysqlObj::AfterStatement = counting;
        ItpRestoreBackup(*Mysql(), "kraft_paul", kMonday, "2008-06-30");
    } else if (name == "itp-week-swap") {
        ItpSwapWeeks(*Mysql(), "kraft_paul", kMonday, kNextMonday, true);
    } else if (name == "week-removal") {
        RemoveWeek(*Mysql(), "kraft_paul", kMonday, "P");
    }
}

// Prints every row of the athlete tables (without the change times, which
// a completed write sets anew) and the records still waiting.
void dump()
{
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
}

int childMain(const QStringList& args)
{
    const QString mode = args.value(0);
    if (!openFolder(args.value(1)))
        return 2;
    if (mode == "seed") {
        seed();
    } else if (mode == "dump") {
        RepairCrashedTables(*Mysql2());
        CompletePendingWrites(*Mysql2());
        dump();
    } else if (mode == "op") {
        static int left = 0;
        static int count = 0;
        left = args.value(3).toInt();
        TMysqlObj::AfterStatement = [] {
            ++count;
            // like a kill: no cleanup, nothing flushed by the program
            if (left > 0 && --left == 0) {
                std::fflush(stdout);
                _exit(kKilled);
            }
        };
        operation(args.value(2));
        TMysqlObj::AfterStatement = nullptr;
        std::printf("statements: %d\n", count);
    }
    std::fflush(stdout);
    closeFolder();
    return 0;
}

// --- the parent side ---------------------------------------------------------------

struct TChild {
    int exitCode = -1;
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
        p.waitForFinished(120000);
        TChild c;
        c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        c.out = QString::fromUtf8(p.readAllStandardOutput());
        if (c.exitCode != 0 && c.exitCode != kKilled)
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

}  // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_seeded;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_seeded = m_dir.path() + "/seeded";
        QDir().mkpath(m_seeded);
        QCOMPARE(child({"seed", m_seeded}).exitCode, 0);
    }

    void killedAtEveryStatement_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"plan-to-actual", "plan-copy", "board-save", "daily-info", "rename", "removal",
                               "week-removal", "macrocycle-removal", "macrocycle-takeover", "itp-undo",
                               "itp-week-swap"})
            QTest::newRow(op) << QString(op);
    }
    void killedAtEveryStatement()
    {
        QFETCH(QString, operation);
        const QString folder = m_dir.path() + "/" + operation;
        QVERIFY(copyFolder(m_seeded, folder));
        const TChild before = child({"dump", folder});
        QCOMPARE(before.exitCode, 0);
        const TChild complete = child({"op", folder, operation, "0"});
        QCOMPARE(complete.exitCode, 0);
        const int statements = complete.out.section("statements: ", 1).trimmed().toInt();
        QVERIFY(statements > 1);
        const TChild after = child({"dump", folder});
        QVERIFY2(after.out != before.out, "the write changed nothing");
        QVERIFY(after.out.contains("pending: 0"));
        int sawBefore = 0, sawAfter = 0;
        const int parallel = 4;
        for (int first = 1; first < statements; first += parallel) {
            QList<QStringList> ops, dumps;
            for (int n = first; n < statements && n < first + parallel; ++n) {
                const QString copy = folder + "-" + QString::number(n - first);
                QVERIFY(copyFolder(m_seeded, copy));
                ops << QStringList{"op", copy, operation, QString::number(n)};
                dumps << QStringList{"dump", copy};
            }
            for (const TChild& c : runChildren(ops))
                QCOMPARE(c.exitCode, kKilled);
            const QList<TChild> states = runChildren(dumps);
            for (int i = 0; i < states.size(); ++i) {
                const TChild& now = states[i];
                QCOMPARE(now.exitCode, 0);
                if (now.out == before.out) {
                    ++sawBefore;
                } else if (now.out == after.out) {
                    ++sawAfter;
                } else {
                    QFAIL(qPrintable(QString("killed after statement %1 of %2: neither before nor after\n%3")
                                         .arg(first + i)
                                         .arg(statements)
                                         .arg(now.out)));
                }
            }
        }
        // kills inside the write were completed by the next start
        QVERIFY(sawAfter > 0);
        Q_UNUSED(sawBefore);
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
