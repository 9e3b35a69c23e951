// A table whose files were damaged while the program was not looking (a
// page with flipped bytes, a file cut short or emptied, a damaged index),
// met by a statement in use: no raw server error, the rest of the action
// does not run, and once the program waits for the user again the table is
// repaired with one message naming it and the rows it kept.
#include "testsupport.h"

#include "damage.h"
#include "intent.h"
#include "mysqlobj.h"
#include "repair.h"
#include "sportlerdaten.h"
#include "wochenuebersicht.h"
#include "worker.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

const int kEntries = 3000;
const QString kRead = QStringLiteral("SELECT * FROM te_ueb WHERE spid=\"d\" ORDER BY wodate,tag,te,pos");

QString tableFile(const QString& suffix)
{
    return TestProgramDir() + "/data/zudevivid/te_ueb." + suffix;
}

}  // namespace

class TestDamage : public QObject {
    Q_OBJECT

    TMysqlObj db;

    void run(const QString& sql)
    {
        db.Query(sql);
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }

    // te_ueb with many entries on many pages, closed, then damaged.
    void damaged(const std::function<void()>& damage)
    {
        run("DELETE FROM te_ueb");
        run("DELETE FROM wk WHERE spid IN (\"after\",\"copy\")");
        for (const QString& sql : SpreadEntries(kEntries, "070003050;080002040"))
            run(sql);
        run("FLUSH TABLES te_ueb");
        damage();
    }

    // Lets the program wait for the user in its event loop, as it does once
    // an action is over; then the one message is there.
    void waitForRepair(QString* message = nullptr)
    {
        WaitForTableRepair();
        QVERIFY(!TableDamagePending());
        QCOMPARE(Messages().Texts.size(), 1);
        if (message)
            *message = Messages().Texts.value(0);
    }

    void tableIsWhole()
    {
        QVERIFY(TableIsWhole(db, "te_ueb", true));
        run(kRead);
    }

private slots:
    void initTestCase() { QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false)); }
    void init() { Messages().Clear(); }
    void cleanup()
    {
        // a failed case leaves no stopped thread behind
        HandleTableDamage();
        Messages().Clear();
    }

    void damageErrors_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("damage");
        QTest::newRow("wrong checksum, through the server")
            << 1030u << "Got error 176 \"Read page with wrong checksum\" from storage engine Aria" << true;
        QTest::newRow("wrong checksum of the engine") << 176u << "Got error '176 ...' for './zudevivid/te_ueb.MAI'" << true;
        QTest::newRow("file too short") << 1030u << "Got error 175 \"File too short\" from storage engine Aria" << true;
        QTest::newRow("index corrupt") << 1034u << "Index for table 'te_ueb' is corrupt; try to repair it" << true;
        QTest::newRow("marked as crashed") << 1194u << "Table 'wk' is marked as crashed and should be repaired" << true;
        QTest::newRow("crashed, last repair failed") << 144u << "Table is crashed and last repair failed" << true;
        QTest::newRow("file cannot be opened") << 1016u << "Can't open file: 'te_ueb.MAI' (errno: 2)" << true;
        QTest::newRow("disk full") << 1030u << "Got error 28 \"No space left on device\" from storage engine Aria"
                                   << false;
        QTest::newRow("duplicate key") << 1062u << "Duplicate entry 'x' for key 'PRIMARY'" << false;
        QTest::newRow("no such table") << 1146u << "Table 'zudevivid.te_neu' doesn't exist" << false;
        QTest::newRow("syntax") << 1064u << "You have an error in your SQL syntax" << false;
    }
    void damageErrors()
    {
        QFETCH(uint, code);
        QFETCH(QString, text);
        QFETCH(bool, damage);
        QCOMPARE(IsTableDamageError(code, text), damage);
    }

    // The table an error names, else the tables the statement reads or
    // writes (not a value or column that spells a table's name).
    void damagedTables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tables");
        const QString unnamed = "Got error 176 \"Read page with wrong checksum\" from storage engine Aria";
        QTest::newRow("named by the index") << "Index for table 'te_ueb' is corrupt; try to repair it"
                                            << "SELECT * FROM wk" << QStringList{"te_ueb"};
        QTest::newRow("named by its file") << "Got error '176 \"x\"' for './zudevivid/te_ueb.MAI'"
                                           << "SELECT * FROM te" << QStringList{"te_ueb"};
        QTest::newRow("named with its database") << "Table 'zudevivid.wk' is marked as crashed"
                                                 << "SELECT 1" << QStringList{"wk"};
        QTest::newRow("from the statement") << unnamed << "SELECT * FROM te_ueb WHERE te=1 AND ueb=2 ORDER BY wodate,te"
                                            << QStringList{"te_ueb"};
        QTest::newRow("several, values skipped")
            << unnamed << "INSERT INTO wo SELECT * FROM te, `ueb` WHERE spid=\"te_ueb\" OR bem='sp'"
            << QStringList{"wo", "te", "ueb"};
        QTest::newRow("written") << unnamed << "UPDATE sp SET name=\"maz\"" << QStringList{"sp"};
        QTest::newRow("none of the program's") << unnamed << "SELECT * FROM tmp_x" << QStringList{};
    }
    void damagedTables()
    {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QStringList, tables);
        QCOMPARE(DamagedTables(text, sql, ProgramTables()), tables);
    }

    // A repair that lost more than a few rows, or a sizeable share of
    // them, says to restore a backup; one that lost a few or none, to look
    // at the last entries.
    void repairAdvice_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("restore");
        QTest::newRow("all kept") << qint64(3000) << qint64(3000) << false;
        QTest::newRow("a few of many lost") << qint64(3000) << qint64(2992) << false;
        QTest::newRow("many lost") << qint64(3000) << qint64(2900) << true;
        QTest::newRow("a few, but a large share") << qint64(20) << qint64(17) << true;
        QTest::newRow("all lost") << qint64(31167) << qint64(0) << true;
    }
    void repairAdvice()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, after);
        QFETCH(bool, restore);
        TTableRepair r;
        r.Table = "te_ueb";
        r.Repaired = true;
        r.RowsBefore = before;
        r.RowsAfter = after;
        r.Aside = "/p/tabelle-te_ueb-20240102-030405";
        const QString report = RepairReport({r}, "Kontext");
        QVERIFY2(report.contains(QString::fromUtf8("Ihre Dateien vor der Reparatur liegen in "
                                                   "„/p/tabelle-te_ueb-20240102-030405“.")),
                 qPrintable(report));
        QCOMPARE(report.contains(QString::fromUtf8("Bitte beenden Sie das Programm und spielen Sie eine Sicherung des "
                                                   "Ordners „data“ zurück")),
                 restore);
        QCOMPARE(report.contains(QString::fromUtf8("Bitte prüfen Sie die zuletzt eingegebenen Daten")), !restore);
    }

    // Each kind of damage, met by a read as a window makes it.
    void damageInUse_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("allKept");
        QTest::newRow("bytes overwritten in a data page") << "page" << false;
        QTest::newRow("data file cut to half") << "half" << false;
        QTest::newRow("data file emptied") << "empty" << false;
        QTest::newRow("bytes overwritten in the index pages") << "index" << true;
    }
    void damageInUse()
    {
        QFETCH(QString, kind);
        QFETCH(bool, allKept);
        damaged([&] {
            if (kind == "page")
                FlipPages(tableFile("MAD"), -1);
            else if (kind == "half")
                CutFile(tableFile("MAD"), 0.5);
            else if (kind == "empty")
                CutFile(tableFile("MAD"), 0);
            else
                FlipPages(tableFile("MAI"), 2);
        });
        db.Query(kRead);
        // the read fails with the table's name, and nothing is shown yet
        QVERIFY2(db.LastError().contains(QString::fromUtf8("Die Tabelle „te_ueb“ ist beschädigt")),
                 qPrintable(db.LastError()));
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        // the rest of the action does not run
        db.Query("INSERT wk SET spid=\"after\",datum=\"2008-01-01\",del=\"N\"");
        QVERIFY(db.Refused());
        QString message;
        waitForRepair(&message);
        const int kept = db.QueryInt("SELECT COUNT(*) FROM te_ueb");
        const QLocale german(QLocale::German);
        QVERIFY2(message.contains(QString::fromUtf8("Eine Tabelle der Datenbank ist beschädigt; die letzte Aktion wurde "
                                                    "deshalb abgebrochen.")),
                 qPrintable(message));
        if (allKept) {
            QCOMPARE(kept, kEntries);
            QVERIFY2(message.contains(QString::fromUtf8("Tabelle „te_ueb“: repariert; alle 3.000 Zeilen sind erhalten.")),
                     qPrintable(message));
        } else {
            QVERIFY(kept < kEntries);
            QVERIFY2(message.contains(QString::fromUtf8("Tabelle „te_ueb“: repariert; %1 von 3.000 Zeilen sind erhalten, "
                                                        "%2 waren nicht mehr lesbar.")
                                          .arg(german.toString(kept), german.toString(kEntries - kept))),
                     qPrintable(message));
        }
        QVERIFY(!message.contains("1030") && !message.contains("Got error"));
        // the files as they were before the repair are kept, and named
        QVERIFY2(message.contains(QString::fromUtf8("Ihre Dateien vor der Reparatur liegen in „") + TestProgramDir()
                                  + "/tabelle-te_ueb-"),
                 qPrintable(message));
        QVERIFY2(message.contains(allKept ? QString::fromUtf8("Bitte prüfen Sie die zuletzt eingegebenen Daten")
                                          : QString::fromUtf8("spielen Sie eine Sicherung des Ordners „data“ zurück")),
                 qPrintable(message));
        // the message was confirmed: nothing is told again
        QVERIFY(UnconfirmedRepairs().isEmpty());
        tableIsWhole();
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM wk WHERE spid=\"after\""), 0);
    }

    // A write made of what was read (rows copied) is refused whole when the
    // read met the damage; the records of the write go too.
    void writeFromDamagedReadIsRefused()
    {
        damaged([] { FlipPages(tableFile("MAD"), -1); });
        const bool written = RunPreparedAsOne(db, TWrite::PlanCopy, [&] {
            QStringList statements;
            db.Query("SELECT pos,lststbem FROM te_ueb WHERE spid=\"d\"");
            while (db.FetchRow())
                statements << "REPLACE wk SET spid=\"copy\",datum=\"2008-01-01\"+INTERVAL " + db.Field(1) + " DAY";
            statements << "REPLACE wk SET spid=\"copy\",datum=\"2009-01-01\"";
            return statements;
        });
        QVERIFY(!written);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        waitForRepair();
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM wk WHERE spid=\"copy\""), 0);
        QVERIFY(!WritesLeft());
    }

    // A write keeps the rows it may change before its first statement, of
    // every table it writes: a damaged table met then is the one named,
    // repaired and kept aside, not the table of the write's first statement;
    // the write changed nothing.
    void damageMetByAWritesImages_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("a unit of wo, then te_ueb") << "unit";
        QTest::newRow("the week's removal (te, then te_ueb)") << "week";
        QTest::newRow("the athlete's removal (wo first)") << "athlete";
    }
    void damageMetByAWritesImages()
    {
        QFETCH(QString, write);
        // every data page: whichever rows the images read
        damaged([] { FlipPages(tableFile("MAD"), 1); });
        run("REPLACE wo SET spid=\"d\",wodate=\"2005-01-03\",bel=2,del=\"N\"");
        run("REPLACE te SET spid=\"d\",wodate=\"2005-01-03\",spi=\"I\",tag=1,te=1,del=\"N\"");
        const QStringList aside = QDir(TestProgramDir()).entryList({"tabelle-*"}, QDir::Dirs);
        if (write == "unit")
            RunAsOne(db, TWrite::WeekStamp, {"UPDATE wo SET bel=3 WHERE spid=\"d\"", "UPDATE te_ueb SET del=\"Y\" WHERE spid=\"d\""});
        else if (write == "week")
            RemoveWeek(db, "d", "2005-01-03", "I");
        else
            RemoveAthlete(db, "d");
        QString message;
        waitForRepair(&message);
        QVERIFY2(message.contains(QString::fromUtf8("Tabelle „te_ueb“: repariert")), qPrintable(message));
        QVERIFY2(!message.contains(QString::fromUtf8("„wo“")) && !message.contains(QString::fromUtf8("„te“")),
                 qPrintable(message));
        QStringList added = QDir(TestProgramDir()).entryList({"tabelle-*"}, QDir::Dirs);
        for (const QString& a : aside)
            added.removeAll(a);
        QCOMPARE(added.size(), 1);
        QVERIFY2(added[0].startsWith("tabelle-te_ueb-"), qPrintable(added[0]));
        tableIsWhole();
        QCOMPARE(db.QueryInt("SELECT bel FROM wo WHERE spid=\"d\""), 2);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te WHERE spid=\"d\""), 1);
        QVERIFY(!WritesLeft());
        run("DELETE FROM wo WHERE spid=\"d\"");
        run("DELETE FROM te WHERE spid=\"d\"");
    }

    // Work on a worker (a report build) ends as failed; the repair waits for
    // it and comes once the program waits for the user.
    void workerStopsAtTheDamage()
    {
        damaged([] { FlipPages(tableFile("MAI"), 2); });
        bool refused = false;
        const bool whole = RunInWorker([&] {
            TMysqlObj w;
            if (!w.Connect("localhost", "tester", "", "zudevivid", false))
                return;
            w.Query(kRead);
            w.Query("SELECT COUNT(*) FROM wk");
            refused = w.Refused();
        });
        QVERIFY(!whole);
        QVERIFY(refused);
        // the program's own thread goes on working
        run("SELECT COUNT(*) FROM wk");
        QString message;
        waitForRepair(&message);
        QVERIFY2(message.contains(QString::fromUtf8("Tabelle „te_ueb“: repariert; alle 3.000 Zeilen")), qPrintable(message));
        tableIsWhole();
    }
};

LOM_TEST_MAIN(TestDamage)
#include "tst_damage.moc"
