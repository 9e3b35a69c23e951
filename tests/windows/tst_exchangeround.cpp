// Two installations and a central server, driven through the exchange
// windows as their coaches use them. Both installations keep their data in
// a database "zudevivid" (the transfer takes the central database's name
// from the local one), so they take turns on the embedded server: the
// installation whose turn it is has its tables in "zudevivid", the other
// one's wait in a database of their own. The central server is a MariaDB
// process on 127.0.0.1. They edit old and new weeks of one athlete
// in every order, transfer and synchronise, with the central server stopped
// and started again in between, and end with identical tables.

#include "entrysupport.h"

#include "datsynchron.h"
#include "dattransfer.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "files.h"
#include "mariadbserver.h"
#include "tableroles.h"
#include "teidlistbox.h"

#include <QDateTime>
#include <QPushButton>

namespace {

const char* const kOld = "2003-03-10";  // a week long past
const char* const kNew = "2024-01-08";

}  // namespace

class TestExchangeRound : public QObject {
    Q_OBJECT
    TMariaDbServer server;
    TMysqlObj central;
    const QString password = QStringLiteral("geheim\"1");
    const QString coach2 = QStringLiteral("coach2");

    int current = 1;  // whose tables are in "zudevivid"

    static QString parked(int coach) { return QStringLiteral("installation%1").arg(coach); }

    // The program as the given coach starts it: his login, his tables.
    void as(int coach)
    {
        CloseSharedConnections();
        if (coach != current) {
            TMysqlObj db;
            QVERIFY(db.Connect("localhost", "pruefer", QString(), "zudevivid", false));
            QStringList moves;
            for (const QString& stmt : SchemaStatements()) {
                const QString t = stmt.section('`', 1, 1);
                moves << QStringLiteral("zudevivid.%1 TO %2.%1").arg(t, parked(current))
                      << QStringLiteral("%2.%1 TO zudevivid.%1").arg(t, parked(coach));
            }
            db.Query("RENAME TABLE " + moves.join(','));
            QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError()));
            current = coach;
        }
        QVERIFY(OpenSharedConnections(TLogin("localhost", coach == 1 ? server.User : coach2, password, "zudevivid"), true));
    }

    // Every step of the test lies in a later second than the step before:
    // stamps have whole seconds, and a change in the very second of a
    // transfer's start belongs to that transfer or the next.
    void nextSecond()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        LOM_TRY_VERIFY(QDateTime::currentSecsSinceEpoch() > now);
    }

    // A coach edits a unit of a week (as the training entry writes it).
    void edit(int coach, const char* week, const QString& text)
    {
        as(coach);
        nextSecond();
        Mysql()->Query(QStringLiteral("INSERT te SET spid=\"müller_anna\",wodate=\"%1\",tag=2,te=1,spi=\"I\",bem=%2,"
                                      "korrektur=NOW(),korrektur2=NOW(),user=%3 ON DUPLICATE KEY UPDATE bem=%2,"
                                      "korrektur=NOW(),korrektur2=NOW(),user=%3")
                           .arg(QLatin1String(week), TMysqlObj::Quote(text), TMysqlObj::Quote(Mysql()->User())));
        QVERIFY2(Mysql()->LastError().isEmpty(), qPrintable(Mysql()->LastError()));
        nextSecond();
    }

    // The transfer window's list after one run of the coach; the messages
    // it showed go to messages.
    QStringList transfer(int coach, QStringList* messages = nullptr)
    {
        as(coach);
        Messages().Clear();
        TFTransfer w;
        ShowActive(&w);
        auto* button = w.findChild<QPushButton*>("BTransfer");
        QTest::mouseClick(button, Qt::LeftButton);
        if (!button->isEnabled())
            qWarning("transfer window not ready again");
        const QStringList lines = ItemTexts(w.findChild<TTeIDListBox*>("AWListe"));
        QTest::mouseClick(w.findChild<QPushButton*>("BClose"), Qt::LeftButton);
        if (messages)
            *messages = Messages().Texts;
        else if (!Messages().Texts.isEmpty())
            qWarning("%s", qPrintable(Messages().Texts.join('|')));
        nextSecond();
        return lines;
    }

    // One synchronisation of the coach through the hidden window.
    QStringList synchronise(int coach)
    {
        as(coach);
        Messages().Clear();
        IniFile()->WriteString("Synchronisieren", "ServerLokal", server.Host());
        TFDatSynchron w;
        ShowActive(&w);
        QTest::mouseClick(w.findChild<QPushButton*>("BExport"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        nextSecond();
        return Messages().Texts;
    }

    // Every table that travels, as one text per table, korrektur2 (each
    // database's own arrival time) left out.
    static QStringList tables(TMysqlObj& db)
    {
        QStringList out;
        for (const TTableClass& c : TableClasses()) {
            if (c.Role != TTableRole::Data)
                continue;
            const QString t = QLatin1String(c.Table);
            db.Query("SELECT * FROM " + t + " WHERE 1<>1");
            QStringList columns;
            for (const QString& col : std::as_const(db.Columns()))
                if (col != QLatin1String("korrektur2"))
                    columns << "QUOTE(`" + col + "`)";
            out << t + ": "
                    + db.QueryValue("SELECT GROUP_CONCAT(CONCAT_WS('|'," + columns.join(',') + ") ORDER BY 1 SEPARATOR ';') FROM " + t);
        }
        return out;
    }

    QStringList tablesOf(const QString& database)
    {
        TMysqlObj db;
        if (!db.Connect("localhost", "pruefer", QString(), database, false))
            return {"no connection"};
        return tables(db);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.Start(), qPrintable(server.Error));
        QVERIFY(server.AddUser(coach2, password));
        QVERIFY(central.Connect(server.Host(), server.User, password, "zudevivid", false));
        OpenIniFile(ConfigFileName());
        IniFile()->WriteString("Transfer", "Server", server.Host());
        TMysqlObj setup;
        QVERIFY(setup.Connect("localhost", "pruefer", QString(), "zudevivid", false));
        for (int coach : {1, 2})
            setup.Query("CREATE DATABASE " + parked(coach) + " DEFAULT CHARACTER SET latin1");
        // coach 2's installation starts empty, as laid down
        QVERIFY(setup.Connect("localhost", "pruefer", QString(), parked(2), false));
        for (const QString& stmt : SchemaStatements())
            setup.Query(stmt);
        QVERIFY2(setup.LastError().isEmpty(), qPrintable(setup.LastError()));
    }

    void cleanupTestCase()
    {
        CloseSharedConnections();
        CloseIniFile();
    }

    void everyOrderEndsEqual()
    {
        // coach 1 knows Anna with an old and a new week; the central server
        // knows her from an older row; both coaches send and receive her
        as(1);
        Mysql()->Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=NOW(),korrektur2=NOW()");
        for (const char* week : {kOld, kNew})
            Mysql()->Query(QStringLiteral("INSERT te SET spid=\"müller_anna\",wodate=\"%1\",tag=1,te=1,spi=\"I\","
                                          "bem=\"„erste“ Einheit – 5 €\",korrektur=NOW(),korrektur2=NOW()")
                               .arg(QLatin1String(week)));
        central.Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=\"2001-01-01\","
                      "korrektur2=NOW()");
        for (const QString& group : {server.User, coach2})
            central.Query("INSERT transfer SET gruppe=" + TMysqlObj::Quote(group) + ",spid=\"müller_anna\",senden=\"Y\","
                          "empfangen=\"Y\",korrektur=NOW(),korrektur2=NOW()");
        nextSecond();

        QCOMPARE(transfer(1), QStringList{"#LMüller, Anna#LSenden (3/2/1)#LEmpfangen (1/0/0)"});
        QCOMPARE(transfer(2), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (3/3/0)"});

        // new week at coach 1, old week at coach 2, in both orders of sending
        edit(1, kNew, "neu von 1");
        edit(2, kOld, "alt von 2");
        QCOMPARE(transfer(2), QStringList{"#LMüller, Anna#LSenden (1/1/0)#LEmpfangen (0/0/0)"});
        QCOMPARE(transfer(1), QStringList{"#LMüller, Anna#LSenden (1/1/0)#LEmpfangen (1/1/0)"});
        edit(2, kNew, "neu von 2");
        edit(1, kOld, "alt von 1");
        QCOMPARE(transfer(1), QStringList{"#LMüller, Anna#LSenden (1/0/1)#LEmpfangen (0/0/0)"});
        // coach 2 is offered coach 1's new week too, but keeps his later edit
        QCOMPARE(transfer(2), QStringList{"#LMüller, Anna#LSenden (1/0/1)#LEmpfangen (2/0/1)"});

        // coach 1 synchronises as well: his transfer times stay his, the
        // central plan stays the plan
        QCOMPARE(synchronise(1), QStringList());
        QCOMPARE(central.QueryInt("SELECT COUNT(*) FROM transfer WHERE zeit_ip IS NOT NULL OR zeit_local IS NOT NULL"), 0);

        // the central server is down: the coach is told, nothing moves
        edit(2, kOld, "alt von 2, nochmal");
        server.Stop();
        QStringList messages;
        QCOMPARE(transfer(2, &messages), QStringList());
        QCOMPARE(messages, QStringList{"Überprüfen sie das Vorhandensein einer Internetverbindung und den Zugangscode!"});
        edit(1, kNew, "neu von 1, nochmal");
        messages = synchronise(1);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith("Keine Verbindung zum zentralen Server"));
        QVERIFY2(server.Restart(), qPrintable(server.Error));
        QVERIFY(central.Connect(server.Host(), server.User, password, "zudevivid", false));

        // back up: every change arrives, in whatever order the coaches run
        // (coach 1 is offered coach 2's new week, which his synchronisation
        // brought already and his later edit replaced)
        QCOMPARE(transfer(1), QStringList{"#LMüller, Anna#LSenden (1/0/1)#LEmpfangen (1/0/0)"});
        QCOMPARE(transfer(2), QStringList{"#LMüller, Anna#LSenden (1/0/1)#LEmpfangen (1/0/1)"});
        QCOMPARE(transfer(1), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (1/0/1)"});
        for (int coach : {1, 2})
            QCOMPARE(transfer(coach), QStringList{"#LMüller, Anna#LSenden (0/0/0)#LEmpfangen (0/0/0)"});

        as(1);
        const QStringList one = tablesOf("zudevivid"), two = tablesOf(parked(2));
        QCOMPARE(two, one);
        QCOMPARE(tables(central), one);
        const QString units = one.filter("te: ").value(0);
        // the latest edit of each unit won everywhere
        QVERIFY2(units.contains("alt von 2, nochmal") && units.contains("neu von 1, nochmal")
                     && !units.contains("alt von 1") && !units.contains("neu von 2"),
                 qPrintable(units));
        QVERIFY(units.contains("„erste“ Einheit – 5 €"));
    }
};

LOM_WINDOW_TEST_MAIN(TestExchangeRound)
#include "tst_exchangeround.moc"
