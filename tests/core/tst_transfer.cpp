// The transfer between two installations and a real central server: coach
// 1's database is the embedded "zudevivid", coach 2's the embedded
// "zudevivid2", each with a work folder of its own; the central server is a
// MariaDB process on 127.0.0.1. Every connection runs on a simulated clock
// (SET timestamp), so runs a few milliseconds apart still lie seconds apart,
// and each server's clock can be set off from the others.

#include "testsupport.h"

#include <QRegularExpression>

#include "exchange.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "synchron.h"
#include "transfer.h"
#include "files.h"
#include "mariadbserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TCoach {
    QString Login, Database;
    qint64 Skew = 0;  // seconds this installation's clock is off
    TMysqlObj Local;
    QTemporaryDir Work;
};

}  // namespace

class TestTransfer : public QObject {
    Q_OBJECT
    TMariaDbServer server;
    TMysqlObj central;  // the test's own view of the central server
    TCoach c1, c2;
    qint64 now = 0;         // the simulated time
    qint64 centralSkew = 0;
    const QString password = QStringLiteral("geheim\"1");

    void setClock(TMysqlObj& db, qint64 skew) { db.Query(QStringLiteral("SET timestamp=%1").arg(now + skew)); }

    // Work on one side happens a few seconds after the previous step.
    TMysqlObj& at(TCoach& c)
    {
        now += 7;
        setClock(c.Local, c.Skew);
        return c.Local;
    }
    TMysqlObj& atCentral()
    {
        now += 7;
        setClock(central, centralSkew);
        return central;
    }

    TTransferRun* lastRun = nullptr;

    // One transfer run of a coach; the list lines it produced.
    QStringList transfer(TCoach& c, const QString& forcedMonday = QString(),
                         const std::function<void(TTransferStage, const TTransferItem&)>& stage = {},
                         bool* centralFailed = nullptr, QStringList* problems = nullptr, QString* message = nullptr)
    {
        now += 7;
        setClock(c.Local, c.Skew);
        TMysqlObj list, remote;
        list.SetShowErrors(false);
        remote.SetShowErrors(false);
        if (!list.Connect(server.Host(), c.Login, password, "zudevivid", true)
            || !remote.Connect(server.Host(), c.Login, password, "zudevivid", false))
            return {QStringLiteral("no connection")};
        setClock(list, centralSkew);
        setClock(remote, centralSkew);
        TTransferRun run(c.Local, list, remote, c.Work.path());
        run.ForcedMonday = forcedMonday;
        run.OnStage = stage;
        run.Run();
        QStringList lines;
        for (const TTransferItemResult& r : std::as_const(run.Results))
            lines << r.ListLine();
        if (centralFailed)
            *centralFailed = run.CentralFailed;
        if (message)
            *message = run.Message();
        if (problems)
            *problems = run.Problems;
        else if (!run.Problems.isEmpty())
            qWarning("%s", qPrintable(run.Problems.join(QLatin1Char('|'))));
        return lines;
    }

    void plan(const QString& group, const QString& spid, const QString& send, const QString& receive,
              const QString& zeitLocal = "NULL", const QString& zeitIp = "NULL")
    {
        atCentral().Query(QStringLiteral("REPLACE transfer SET gruppe=%1,spid=%2,senden=%3,empfangen=%4,korrektur=NOW(),"
                                         "korrektur2=NOW(),user=\"admin\",zeit_local=%5,zeit_ip=%6")
                              .arg(TMysqlObj::Quote(group), TMysqlObj::Quote(spid), TMysqlObj::Quote(send),
                                   TMysqlObj::Quote(receive), zeitLocal, zeitIp));
        QVERIFY2(central.LastError().isEmpty(), qPrintable(central.LastError()));
    }

    // An athlete's rows in one text, the receiving stamps left out.
    static QString athlete(TMysqlObj& db, const QString& spid)
    {
        QStringList parts;
        const QString id = TMysqlObj::Quote(spid);
        parts << db.QueryValue("SELECT CONCAT_WS(',',name,vorname,del,korrektur) FROM sp WHERE spid=" + id);
        parts << db.QueryValue("SELECT GROUP_CONCAT(CONCAT_WS(',',wodate,tag,te,spi,del,korrektur,bem) ORDER BY "
                               "wodate,tag,te) FROM te WHERE spid="
                               + id);
        parts << db.QueryValue("SELECT GROUP_CONCAT(CONCAT_WS(',',wodate,ueb,spi,wh,del,korrektur) ORDER BY wodate,ueb) "
                               "FROM ueb WHERE spid="
                               + id);
        parts << db.QueryValue("SELECT GROUP_CONCAT(CONCAT_WS(',',wodate,bel,korrektur) ORDER BY wodate) FROM wo WHERE spid="
                               + id);
        return parts.join(QLatin1Char('|'));
    }

    void clearAll()
    {
        for (TMysqlObj* db : {&c1.Local, &c2.Local, &central})
            for (const char* t : {"sp", "spinfo", "te", "te_ueb", "wk", "ueb", "wo", "maz", "maz_sp", "transfer"})
                db->Query(QStringLiteral("DELETE FROM ") + t);
    }

    // Anna Müller at coach 1: her row, three units, two exercise rows and
    // a week; the central server knows her from an older row.
    void seedAnna()
    {
        TMysqlObj& db = at(c1);
        db.Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=NOW(),korrektur2=NOW()");
        for (const char* w : {"2024-01-01", "2024-01-08", "2024-01-15"})
            db.Query(QStringLiteral("INSERT te SET spid=\"müller_anna\",wodate=\"%1\",tag=1,te=1,spi=\"I\",bem=\"Sätze "
                                    "\\\"schwer\\\"\",korrektur=NOW(),korrektur2=NOW()")
                         .arg(w));
        db.Query("INSERT ueb SET spid=\"müller_anna\",wodate=\"2024-01-01\",ueb=1,spi=\"I\",wh=12,korrektur=NOW(),korrektur2=NOW()");
        db.Query("INSERT ueb SET spid=\"müller_anna\",wodate=\"2024-01-08\",ueb=2,spi=\"I\",wh=20,korrektur=NOW(),korrektur2=NOW()");
        db.Query("INSERT wo SET spid=\"müller_anna\",wodate=\"2024-01-08\",bel=2,korrektur=NOW(),korrektur2=NOW()");
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError()));
        atCentral().Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=\"2020-01-01\","
                          "korrektur2=NOW()");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.Start(), qPrintable(server.Error));
        QVERIFY(server.AddUser("coach2", password));
        c1.Login = server.User;
        c1.Database = "zudevivid";
        c2.Login = "coach2";
        c2.Database = "zudevivid2";
        QVERIFY(c1.Local.Connect("localhost", c1.Login, password, c1.Database, false));
        c1.Local.Query("CREATE DATABASE IF NOT EXISTS zudevivid2 DEFAULT CHARACTER SET latin1");
        QVERIFY(c2.Local.Connect("localhost", c2.Login, password, c2.Database, false));
        for (const QString& stmt : SchemaStatements())
            c2.Local.Query(stmt);
        QVERIFY(central.Connect(server.Host(), server.User, password, "zudevivid", false));
        now = QDateTime::currentSecsSinceEpoch();
        OpenIniFile(ConfigFileName());
    }

    void cleanupTestCase()
    {
        CloseIniFile();
    }

    void init()
    {
        c1.Skew = c2.Skew = centralSkew = 0;
        central.Query("RENAME TABLE wo_weg TO wo");  // left by a failed check
        clearAll();
    }

    // Two installations pass one athlete back and forth through the central
    // server; whatever each server's clock says, every change arrives once,
    // the newest copy of a row wins on all sides, and nothing comes back.
    void twoCoachesBothDirections_data()
    {
        QTest::addColumn<qint64>("skew1");
        QTest::addColumn<qint64>("skewCentral");
        QTest::addColumn<qint64>("skew2");
        QTest::newRow("clocks agree") << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("central server an hour ahead") << qint64(0) << qint64(3600) << qint64(0);
        QTest::newRow("coach 1 a day behind, coach 2 ahead") << qint64(-86400) << qint64(0) << qint64(5000);
    }

    void twoCoachesBothDirections()
    {
        QFETCH(qint64, skew1);
        QFETCH(qint64, skewCentral);
        QFETCH(qint64, skew2);
        c1.Skew = skew1;
        c2.Skew = skew2;
        centralSkew = skewCentral;
        seedAnna();
        plan(c1.Login, "müller_anna", "Y", "Y");
        plan(c2.Login, "müller_anna", "Y", "Y");

        // first run: the central row is older (kept here, replaced there)
        QCOMPARE(transfer(c1), QStringList{"#LMüller, Anna#LSenden (7/6/1)#LEmpfangen (1/0/0)"});
        QCOMPARE(athlete(central, "müller_anna"), athlete(c1.Local, "müller_anna"));
        // the rows that arrived carry the central start time, which is also
        // the time recorded here as the last receive
        QCOMPARE(central.QueryValue("SELECT COUNT(DISTINCT korrektur2) FROM te WHERE spid=\"müller_anna\""), QString("1"));
        QCOMPARE(central.QueryValue("SELECT korrektur2 FROM te LIMIT 1"),
                 c1.Local.QueryValue("SELECT zeit_ip FROM transfer WHERE spid=\"müller_anna\""));
        // the second run finds nothing new either way
        QCOMPARE(transfer(c1), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (0/0/0)"});

        // coach 2 gets all of it, and sends none of it back
        QCOMPARE(transfer(c2), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (7/7/0)"});
        QCOMPARE(athlete(c2.Local, "müller_anna"), athlete(c1.Local, "müller_anna"));
        QCOMPARE(transfer(c2), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (0/0/0)"});

        // both edit: coach 2 a unit and a new week, coach 1 the same unit
        // earlier and an exercise row; the later edit of the unit wins
        at(c1).Query("UPDATE te SET bem=\"von 1\",korrektur=NOW(),korrektur2=NOW() WHERE wodate=\"2024-01-08\"");
        at(c1).Query("UPDATE ueb SET wh=25,korrektur=NOW(),korrektur2=NOW() WHERE wodate=\"2024-01-08\"");
        at(c2).Query("UPDATE te SET bem=\"von 2\",korrektur=NOW(),korrektur2=NOW() WHERE wodate=\"2024-01-08\"");
        at(c2).Query("INSERT wo SET spid=\"müller_anna\",wodate=\"2024-01-15\",bel=1,korrektur=NOW(),korrektur2=NOW()");
        QCOMPARE(transfer(c2), QStringList{"#LMüller, Anna#LSenden (2/1/1)#LEmpfangen (0/0/0)"});
        QCOMPARE(transfer(c1), QStringList{"#LMüller, Anna#LSenden (2/0/1)#LEmpfangen (2/1/1)"});
        QCOMPARE(transfer(c2), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (1/0/1)"});
        for (TCoach* c : {&c1, &c2})
            QCOMPARE(transfer(*c), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (0/0/0)"});
        const QString all = athlete(central, "müller_anna");
        QVERIFY(all.contains("von 2") && !all.contains("von 1") && all.contains(",25,") && all.contains("2024-01-15,1,"));
        QCOMPARE(athlete(c1.Local, "müller_anna"), all);
        QCOMPARE(athlete(c2.Local, "müller_anna"), all);
        // the central server recorded one login per run, with its duration
        QVERIFY(central.QueryInt("SELECT COUNT(*) FROM user_login WHERE user=\"coach2\" AND dauer IS NOT NULL") >= 5);
    }

    // A forced start (set in the editor, or the week typed in the window)
    // takes the athlete's rows from that Monday on whatever was transferred
    // before; the editor's forced start is used once and then reset.
    void forcedStart_data()
    {
        QTest::addColumn<bool>("fromEditor");
        QTest::newRow("forced receive start of the plan row") << true;
        QTest::newRow("week typed in the window") << false;
    }

    void forcedStart()
    {
        QFETCH(bool, fromEditor);
        seedAnna();
        plan(c1.Login, "müller_anna", "Y", "N");
        plan(c2.Login, "müller_anna", "N", "Y");
        transfer(c1);
        QCOMPARE(transfer(c2), QStringList{"#LMüller, Anna#L#LEmpfangen (7/7/0)"});
        // lost at coach 2 without a trace (a restored backup)
        at(c2).Query("DELETE FROM te WHERE wodate>=\"2024-01-08\"");
        QCOMPARE(transfer(c2), QStringList{"#LMüller, Anna#L#LEmpfangen (0/0/0)"});
        QString monday;
        if (fromEditor)
            plan(c2.Login, "müller_anna", "N", "Y", "NULL", "\"2024-01-08\"");
        else
            monday = "2024-01-08";
        // sp, two units, one exercise row and the week from that Monday on
        QCOMPARE(transfer(c2, monday), QStringList{"#LMüller, Anna#L#LEmpfangen (5/2/0)"});
        QCOMPARE(athlete(c2.Local, "müller_anna"), athlete(c1.Local, "müller_anna"));
        QCOMPARE(central.QueryValue("SELECT IFNULL(zeit_ip,'null') FROM transfer WHERE gruppe=\"coach2\""), QString("null"));
        QCOMPARE(transfer(c2), QStringList{"#LMüller, Anna#L#LEmpfangen (0/0/0)"});
    }

    // A macrocycle travels with its targets and framework plan; on the
    // receiving side the clean-up removes only this macrocycle's targets of
    // athletes missing there, never another macrocycle's.
    void macrocycle()
    {
        TMysqlObj& db = at(c1);
        db.Query("INSERT maz SET id=\"m1\",bez=\"WM 2024\",von=\"2024-01-01\",bis=\"2024-12-29\",sex=1,korrektur=NOW(),korrektur2=NOW()");
        db.Query("INSERT maz_sp SET mazid=\"m1\",spid=\"m1\",korrektur=NOW(),korrektur2=NOW()");
        db.Query("INSERT maz_sp SET mazid=\"m1\",spid=\"da_ist\",ziel_rei=900,korrektur=NOW(),korrektur2=NOW()");
        db.Query("INSERT maz_sp SET mazid=\"m1\",spid=\"fehlt_hier\",ziel_rei=800,korrektur=NOW(),korrektur2=NOW()");
        db.Query("INSERT ueb SET spid=\"m1\",wodate=\"2024-01-01\",ueb=1,spi=\"S\",wh=100,korrektur=NOW(),korrektur2=NOW()");
        at(c2).Query("INSERT sp SET spid=\"da_ist\",name=\"Da\",vorname=\"Ist\",korrektur=NOW(),korrektur2=NOW()");
        // another macrocycle's target of an athlete coach 2 does not have
        at(c2).Query("INSERT maz_sp SET mazid=\"m0\",spid=\"fremd\",korrektur=NOW(),korrektur2=NOW()");
        atCentral().Query("INSERT maz SET id=\"m1\",bez=\"WM 2024\",bis=\"2024-12-29\",sex=1,korrektur=\"2020-01-01\",korrektur2=NOW()");
        atCentral().Query("INSERT sp SET spid=\"da_ist\",name=\"Da\",vorname=\"Ist\",korrektur=\"2020-01-01\",korrektur2=NOW()");
        atCentral().Query("INSERT sp SET spid=\"fehlt_hier\",name=\"Fehlt\",vorname=\"Hier\",korrektur=\"2020-01-01\",korrektur2=NOW()");
        plan(c1.Login, "m1", "Y", "N");
        plan(c2.Login, "m1", "N", "Y");
        QCOMPARE(transfer(c1), QStringList{"#L52/2024 WM 2024 Frauen#LSenden (5/4/1)#L"});
        QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM maz_sp WHERE mazid=\"m1\""), 3);
        // 5 rows offered, 5 new, the missing athlete's target cleaned up again
        QCOMPARE(transfer(c2), QStringList{"#L52/2024 WM 2024 Frauen#L#LEmpfangen (5/4/1)"});
        QCOMPARE(c2.Local.QueryValue("SELECT GROUP_CONCAT(CONCAT(mazid,':',spid) ORDER BY mazid,spid) FROM maz_sp"),
                 QString("m0:fremd,m1:da_ist,m1:m1"));
        QCOMPARE(c2.Local.QueryInt("SELECT wh FROM ueb WHERE spid=\"m1\""), 100);
    }

    // A replay that breaks off half-way keeps the old bookkeeping time: the
    // rerun offers the same rows again and the two sides end equal.
    void failedReplayConverges_data()
    {
        QTest::addColumn<bool>("stopServer");
        // statements of the send's replay before the stop; 0: before it;
        // -1: before the receive's replay, so that the receive's bookkeeping
        // finds the server gone and the send never starts
        QTest::addColumn<int>("midReplay");
        QTest::newRow("a table missing on the central server") << false << 0;
        QTest::newRow("central server lost before the send started") << true << -1;
        QTest::newRow("central server stopped before the send") << true << 0;
        QTest::newRow("central server stopped during the send's replay") << true << 2;
    }

    void failedReplayConverges()
    {
        QFETCH(bool, stopServer);
        QFETCH(int, midReplay);
        seedAnna();
        at(c1).Query("INSERT sp SET spid=\"zweite\",name=\"Zweite\",vorname=\"Z\",korrektur=NOW(),korrektur2=NOW()");
        atCentral().Query("INSERT sp SET spid=\"zweite\",name=\"Zweite\",vorname=\"Z\",korrektur=\"2020-01-01\",korrektur2=NOW()");
        plan(c1.Login, "müller_anna", "Y", "Y");
        plan(c1.Login, "zweite", "Y", "N");
        bool lost = false;
        QStringList problems, lines;
        if (stopServer) {
            bool sending = false;
            int statements = 0;
            QString message;
            lines = transfer(c1, QString(),
                             [&](TTransferStage s, const TTransferItem&) {
                                 if (s == TTransferStage::ScriptsWritten && midReplay < 0) {
                                     server.Stop();
                                 } else if (s == TTransferStage::ReceiveReplayed) {
                                     sending = true;
                                     if (midReplay == 0)
                                         server.Stop();
                                 } else if (s == TTransferStage::Replaying && sending && ++statements == midReplay) {
                                     server.Stop();
                                 }
                             },
                             &lost, &problems, &message);
            QVERIFY(lost);
            // the run stopped at the first athlete, with one message that
            // says what happened, that nothing was lost, and what to do
            QCOMPARE(lines.size(), 1);
            // the send did not go through, whether it started or not
            QVERIFY2(QRegularExpression("#LSenden \\(\\d+/\\d+/\\d+ unvollständig\\)#L").match(lines[0]).hasMatch(),
                     qPrintable(lines[0]));
            QVERIFY2(message.contains("Verbindung zum Datenbankserver") && message.contains("nichts verloren")
                         && message.contains("Übertragung noch einmal"),
                     qPrintable(message));
            QVERIFY(!message.contains("Keine Ergebnismenge") && !message.contains("passt nicht")
                    && !message.contains("Anweisung(en)"));
            QVERIFY2(server.Restart(), qPrintable(server.Error));
            QVERIFY(central.Connect(server.Host(), server.User, password, "zudevivid", false));
            if (midReplay > 0) {
                // part of the athlete arrived, the rest did not
                QVERIFY(central.QueryInt("SELECT COUNT(*) FROM te WHERE spid=\"müller_anna\"") < 3
                        || central.QueryInt("SELECT COUNT(*) FROM wo WHERE spid=\"müller_anna\"") == 0);
            }
        } else {
            central.Query("RENAME TABLE wo TO wo_weg");
            lines = transfer(c1, QString(), {}, &lost, &problems);
            QVERIFY(!lost);
            // a file with a row the central server has no table for is
            // refused whole: nothing of the athlete arrived
            QCOMPARE(lines[0], QString("#LMüller, Anna#LSenden (7/0/0 unvollständig)#LEmpfangen (1/0/0 unvollständig)"));
            QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM te WHERE spid=\"müller_anna\""), 0);
            QCOMPARE(lines[1], QString("#LZweite, Z#LSenden (1/0/1)#L"));
            central.Query("RENAME TABLE wo_weg TO wo");
            QVERIFY(central.LastError().isEmpty());
        }
        QVERIFY(!problems.isEmpty());
        QVERIFY2(problems.join(' ').contains("Müller, Anna (Senden) unvollständig"), qPrintable(problems.join('|')));
        QCOMPARE(c1.Local.QueryValue("SELECT IFNULL(zeit_local,'null') FROM transfer WHERE spid=\"müller_anna\""), QString("null"));
        lines = transfer(c1, QString(), {}, &lost, &problems);
        QVERIFY(!lost);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('|')));
        QCOMPARE(lines[0].left(22), QString("#LMüller, Anna#LSenden"));
        QVERIFY(!lines[0].contains("unvollständig"));
        QCOMPARE(athlete(central, "müller_anna"), athlete(c1.Local, "müller_anna"));
        QCOMPARE(athlete(central, "zweite"), athlete(c1.Local, "zweite"));
        QCOMPARE(transfer(c1), (QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (0/0/0)", "#LZweite, Z#LSenden (0/0/0)#L"}));
    }

    // A synchronisation carries training data only: the installation's
    // transfer times do not land in the central plan (where they would be
    // taken as forced starts) and the plan does not land here. A central
    // change to an old week made after the synchronisation reaches the
    // coach with the next transfer.
    void synchronisationThenOldWeekArrives()
    {
        seedAnna();
        at(c1).Query("INSERT te SET spid=\"müller_anna\",wodate=\"2003-03-10\",tag=2,te=1,spi=\"I\",bem=\"alt\","
                     "korrektur=NOW(),korrektur2=NOW()");
        plan(c1.Login, "müller_anna", "Y", "Y");
        transfer(c1);
        const QString bookkeeping = c1.Local.QueryValue("SELECT CONCAT_WS('|',zeit_ip,zeit_local) FROM transfer");
        QVERIFY(!bookkeeping.isEmpty());
        const QString centralPlan = central.QueryValue("SELECT CONCAT_WS('|',korrektur,IFNULL(zeit_ip,'-'),"
                                                       "IFNULL(zeit_local,'-')) FROM transfer");

        TExchangeMemo memo;
        const TSyncResult sync = Synchronise(c1.Local.Login(), server.Host(), c1.Work.path(),
                                             QDate::currentDate().addDays(-14).toString("dd.MM.yyyy"), &memo);
        QVERIFY2(sync.Ok, qPrintable(sync.Message));
        QCOMPARE(central.QueryValue("SELECT CONCAT_WS('|',korrektur,IFNULL(zeit_ip,'-'),IFNULL(zeit_local,'-')) "
                                    "FROM transfer"),
                 centralPlan);
        QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM transfer"), 1);
        QCOMPARE(c1.Local.QueryValue("SELECT CONCAT_WS('|',zeit_ip,zeit_local) FROM transfer"), bookkeeping);

        // on the central server someone corrects the unit of March 2003
        atCentral().Query("UPDATE te SET bem=\"korrigiert\",korrektur=NOW(),korrektur2=NOW() "
                          "WHERE spid=\"müller_anna\" AND wodate=\"2003-03-10\"");
        QCOMPARE(transfer(c1), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (1/0/1)"});
        QCOMPARE(c1.Local.QueryValue("SELECT bem FROM te WHERE wodate=\"2003-03-10\""), QString("korrigiert"));
        QCOMPARE(transfer(c1), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (0/0/0)"});
    }

    // A synchronisation that cannot reach the central server, or loses it
    // half-way, says so (cause and what to do) and is not done: the window
    // keeps its date. Run again, it completes both sides.
    void synchronisationFailureIsReported_data()
    {
        QTest::addColumn<int>("stopAt");  // statements before the server stops; 0: stopped from the start
        QTest::newRow("server stopped") << 0;
        QTest::newRow("server lost half-way") << 3;
    }

    void synchronisationFailureIsReported()
    {
        QFETCH(int, stopAt);
        seedAnna();
        const QString since = QDate::currentDate().addDays(-14).toString("dd.MM.yyyy");
        const QString before = athlete(central, "müller_anna");
        if (stopAt == 0)
            server.Stop();
        int asked = 0;
        TExchangeMemo memo;
        const TSyncResult sync = Synchronise(c1.Local.Login(), server.Host(), c1.Work.path(), since, &memo, [&] {
            if (++asked == stopAt)
                server.Stop();
            return false;
        });
        QVERIFY(!sync.Ok);
        if (stopAt == 0) {
            QVERIFY(!sync.Connected);
            QVERIFY2(sync.Message.contains("Keine Verbindung zum zentralen Server " + server.Host())
                         && sync.Message.contains("nichts synchronisiert") && sync.Message.contains("noch einmal"),
                     qPrintable(sync.Message));
        } else {
            QVERIFY(sync.ConnectionLost);
            QVERIFY2(sync.Message.contains("nichts verloren") && sync.Message.contains("Synchronisation noch einmal"),
                     qPrintable(sync.Message));
        }
        QVERIFY2(server.Restart(), qPrintable(server.Error));
        QVERIFY(central.Connect(server.Host(), server.User, password, "zudevivid", false));
        if (stopAt == 0)
            QCOMPARE(athlete(central, "müller_anna"), before);
        const TSyncResult again = Synchronise(c1.Local.Login(), server.Host(), c1.Work.path(), since, &memo);
        QVERIFY2(again.Ok, qPrintable(again.Message));
        QCOMPARE(athlete(central, "müller_anna"), athlete(c1.Local, "müller_anna"));
    }

    // A script that cannot be written (here: an older file of that name
    // that the system will not let anyone replace) is not replayed in its
    // stead: that file holds another item's or another run's rows.
    void unwritableScriptReplaysNothing()
    {
        seedAnna();
        plan(c1.Login, "müller_anna", "Y", "N");
        const QString script = c1.Work.path() + "/local_export.sql";
        {
            QFile stale(script);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("INSERT IGNORE INTO sp VALUES (\"fremd\",\"N\",\"2020-01-01 00:00:00\",NOW(),NULL,\"Alt\","
                        "NULL,NULL,NULL,NULL,NULL)\r\n");
        }
        QProcess chattr;
        chattr.start("chattr", {"+i", script});
        if (!chattr.waitForFinished(-1) || chattr.exitStatus() != QProcess::NormalExit || chattr.exitCode() != 0)
            QSKIP("no immutable files here (chattr)");
        QStringList problems;
        const QStringList lines = transfer(c1, QString(), {}, nullptr, &problems);
        QProcess::execute("chattr", {"-i", script});
        QCOMPARE(lines, QStringList{"#LMüller, Anna#LSenden (0/0/0 unvollständig)#L"});
        QVERIFY2(problems.join(' ').contains("kann nicht geschrieben werden"), qPrintable(problems.join('|')));
        QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM sp WHERE spid=\"fremd\""), 0);
        QCOMPARE(c1.Local.QueryValue("SELECT IFNULL(zeit_local,'null') FROM transfer"), QString("null"));
        QFile::remove(script);
    }

    // Plan rows that move nothing, that name what the central server does
    // not know, or that are deleted; an abort before the start.
    void planEdges()
    {
        seedAnna();
        plan(c1.Login, "müller_anna", "N", "N");
        plan(c1.Login, "unbekannt", "Y", "Y");
        plan(c1.Login, "m_weg", "Y", "Y");
        central.Query("UPDATE transfer SET del=\"Y\" WHERE spid=\"m_weg\"");
        atCentral().Query("INSERT maz SET id=\"m_weg\",bez=\"weg\",bis=\"2024-12-29\",sex=0,korrektur=NOW(),korrektur2=NOW()");
        QCOMPARE(transfer(c1), QStringList{"#LMüller, Anna#L#L"});
        QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM te"), 0);
        QCOMPARE(c1.Local.QueryInt("SELECT COUNT(*) FROM transfer"), 0);

        plan(c1.Login, "müller_anna", "Y", "Y");
        TMysqlObj list, remote;
        QVERIFY(ConnectCentral(list, remote, server.Host(), c1.Local.Login(), ReadDialUp(IniFile())));
        TTransferRun run(c1.Local, list, remote, c1.Work.path());
        run.Abort = [] { return true; };
        run.Run();
        QVERIFY(run.Results.isEmpty());
        QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM te"), 0);
    }

    // The script of one item: korrektur2 as the receiving side's start
    // time, values escaped on one line, a deleted row travelling too.
    void scriptLines()
    {
        TMysqlObj& db = at(c1);
        db.Query("INSERT sp SET spid=\"o'\\\"x\",name=\"Zeile\\r\\nzwei\",del=\"Y\",korrektur=\"2024-02-03 04:05:06\",korrektur2=NOW()");
        const QString file = c1.Work.path() + "/local_export.sql";
        bool complete = false;
        QString problem;
        QCOMPARE(WriteTransferScript(db, file, "o'\"x", false, "0000-00-00 00:00:00", QString(), "2030-01-02 03:04:05",
                                     &complete, &problem),
                 qint64(1));
        QVERIFY(complete);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 3);  // DELETE, INSERT and the end of the last line
        QCOMPARE(lines[0], QByteArray("DELETE FROM sp WHERE spid=\"o\\'\\\"x\" AND korrektur<\"2024-02-03 04:05:06\"\r"));
        QVERIFY(lines[1].startsWith(
            "INSERT IGNORE INTO sp VALUES (\"o\\'\\\"x\",\"Y\",\"2024-02-03 04:05:06\",\"2030-01-02 03:04:05\","));
        QVERIFY(lines[1].contains(",\"Zeile\\r\\nzwei\","));
        // a macrocycle's script with no rows still holds its clean-up line
        QCOMPARE(WriteTransferScript(db, file, "m\"9", true, "2099-01-01 00:00:00", QString(), "2030-01-02 03:04:05",
                                     &complete, &problem),
                 qint64(0));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("WHERE mazid=\"m\\\"9\" AND mazid<>maz_sp.spid"));
    }

    // The editor's plan rows: names with quotes stay names, forced starts
    // show as dates, deleted rows and groups vanish from the lists.
    void planEditorRows()
    {
        atCentral().Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=NOW(),korrektur2=NOW()");
        central.Query("INSERT maz SET id=\"m1\",bez=\"WM\",bis=\"2024-12-29\",sex=0,korrektur=NOW(),korrektur2=NOW()");
        QCOMPARE(TransferChoices(central), (QStringList{"Müller, Anna;müller_anna", "2024-12-29 WM Männer;m1"}));
        const QString group = "o\"brien'; DROP TABLE sp; --";
        TransferPlanSave(central, "gruppe=" + TMysqlObj::Quote(group) + ",spid=\"müller_anna\",senden=\"Y\",empfangen=\"N\"",
                         "2024-01-08", QString());
        TransferPlanSave(central, "gruppe=" + TMysqlObj::Quote(group) + ",spid=\"m1\",senden=\"N\",empfangen=\"Y\"",
                         QString(), QString());
        QCOMPARE(TransferGroups(central), QStringList{group});
        QCOMPARE(TransferPlanLines(central, group),
                 (QStringList{"#LMüller, Anna#LSenden  08.01.2024#L#Imüller_anna", "#L52/2024 WM Männer#L#LEmpfangen  #Im1"}));
        QVERIFY(TransferPlanSelect(central, group, "m1"));
        QCOMPARE(central.FieldByName("gruppe"), group);
        TransferPlanDelete(central, group, "m1");
        QCOMPARE(TransferPlanLines(central, group).size(), 1);
        TransferPlanDelete(central, group, QString());
        QVERIFY(TransferGroups(central).isEmpty());
        QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM sp"), 1);
    }

    // The central server named in the settings given, and the dial-up that
    // runs only for the internet address, within its time limit. The
    // settings are a file of their own beside the program's, which names
    // other values: only what a caller passes is read.
    void serverAndDialUp()
    {
        IniFile()->WriteString("Synchronisieren", "ServerInternet", "program.example");
        IniFile()->WriteString("Transfer", "Server", "10.9.9.9");
        IniFile()->WriteString("Transfer", "Einwahl", "false");
        TIniFile settings(c1.Work.path() + "/own.ini");
        QCOMPARE(CentralServerHost(&settings, true), QString("zentrale.lomvira.de"));
        QCOMPARE(CentralServerHost(&settings, false), QString("192.168.1.1"));
        QCOMPARE(TransferServer(&settings), CentralServerHost(&settings, true));
        QCOMPARE(TransferServer(nullptr), QString("zentrale.lomvira.de"));
        settings.WriteString("Synchronisieren", "ServerInternet", "central.example");
        QCOMPARE(TransferServer(&settings), QString("central.example"));
        settings.WriteString("Transfer", "Server", "10.1.2.3");
        QCOMPARE(TransferServer(&settings), QString("10.1.2.3"));
        const QString mark = c1.Work.path() + "/gewaehlt";
        settings.WriteString("Transfer", "Einwahl", "touch " + mark);
        QVERIFY(DialUpFor(ReadDialUp(&settings), "127.0.0.1:1"));
        QVERIFY(!QFile::exists(mark));
        QVERIFY(DialUpFor(ReadDialUp(&settings), "CENTRAL.example"));
        QVERIFY(QFile::exists(mark));
        settings.WriteString("Transfer", "Einwahl", "sleep 30");
        settings.WriteString("Transfer", "EinwahlZeit", "1");
        QCOMPARE(ReadDialUp(&settings).Seconds, 1);
        QString why;
        QElapsedTimer t;
        t.start();
        QVERIFY(!DialUpFor(ReadDialUp(&settings), "central.example", &why));
        QVERIFY(t.elapsed() < 10000);
        QVERIFY(why.contains("keine Antwort"));
        QCOMPARE(ReadDialUp(nullptr).Seconds, 60);
        QVERIFY(ReadDialUp(nullptr).Command.isEmpty());
        IniFile()->EraseSection("Transfer");
        IniFile()->EraseSection("Synchronisieren");
    }
};

LOM_TEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
