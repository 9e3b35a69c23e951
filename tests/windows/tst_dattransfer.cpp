/*
 * Drives the transfer window against a throwaway MariaDB server that initTestCase starts once.
 * init resets the local and the remote tables before every test: one athlete with one row locally,
 * an older remote copy of the athlete, and a remote transfer entry under the server's user. Each
 * test clicks the transfer button through run, then checks the listed lines, the messages shown
 * and what reached the remote database. unreachableServer points the configured server at a closed
 * port instead.
 */
#include "entrysupport.h"

#include "busybar.h"
#include "dattransfer.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "files.h"
#include "mariadbserver.h"
#include "teidlistbox.h"
#include "tewoedit.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

class TestDatTransfer : public QObject {
    Q_OBJECT
    TMariaDbServer server;
    // A direct connection to the server's database, used to seed and inspect the central side
    // without going through the window.
    TMysqlObj remote;

    // The list texts are compared verbatim, with their #L markers included.
    QStringList lines(TFTransfer& w) { return ItemTexts(w.findChild<TTeIDListBox*>("AWListe")); }

    // Checks that a single click leaves the window idle again, with buttons enabled, the wait bar
    // hidden and the status label empty, so the whole transfer finishes within the click.
    void run(TFTransfer& w)
    {
        auto* button = w.findChild<QPushButton*>("BTransfer");
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("BClose")->isEnabled());
        QVERIFY(!w.findChild<TBusyBar*>("BarWait")->isVisible());
        QCOMPARE(w.findChild<QLabel*>("LAktuell")->text(), QString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.Start(), qPrintable(server.Error));
        QVERIFY(remote.Connect(server.Host(), server.User, server.Password, "zudevivid", false));
        QVERIFY(OpenTestConnections(server.User, server.Password));
    }

    void cleanupTestCase()
    {
        remote.Disconnect();
        CloseTestConnections();
    }

    void init()
    {
        Messages().Clear();
        // Every test starts from the working server; unreachableServer overwrites this entry
        // afterwards.
        IniFile()->WriteString("Transfer", "Server", server.Host());
        for (TMysqlObj* db : {Mysql2(), &remote})
            for (const char* t : {"sp", "te", "transfer"})
                db->Query(QStringLiteral("DELETE FROM ") + t);
        // The local row carries the current correction time and the remote copy a 2020 one, so the
        // two differ in age.
        Mysql2()->Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=NOW(),korrektur2=NOW()");
        Mysql2()->Query("INSERT te SET spid=\"müller_anna\",wodate=\"2024-01-08\",tag=1,te=1,spi=\"I\",korrektur=NOW(),korrektur2=NOW()");
        remote.Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=\"2020-01-01\",korrektur2=NOW()");
        // The group is the server user, quoted through TMysqlObj::Quote, with both senden and
        // empfangen set to Y.
        remote.Query(QStringLiteral("INSERT transfer SET gruppe=%1,spid=\"müller_anna\",senden=\"Y\",empfangen=\"Y\"")
                         .arg(TMysqlObj::Quote(server.User)));
    }

    // A run lists the athlete with what went each way and leaves the
    // window ready; a week typed in sends again from its Monday; a ticked
    // abort box transfers nothing.
    void transferFromTheWindow()
    {
        TFTransfer w;
        ShowActive(&w);
        QCOMPARE(w.windowTitle(), QString("Trainingsdatentransfer"));
        run(w);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join("|")));
        QCOMPARE(lines(w), QStringList{"#LMüller, Anna#LSenden (2/1/1)#LEmpfangen (1/0/0)"});
        QCOMPARE(remote.QueryValue("SELECT vorname FROM sp"), QString("Anna"));
        QCOMPARE(remote.QueryInt("SELECT COUNT(*) FROM te"), 1);
        // Both export files are expected in the working directory after a run.
        QVERIFY(QFile::exists(WorkDir() + "local_export.sql") && QFile::exists(WorkDir() + "ip_export.sql"));
        // The run also leaves at least one login entry for the user on the remote side.
        QVERIFY(remote.QueryInt("SELECT COUNT(*) FROM user_login WHERE user=" + TMysqlObj::Quote(server.User)) >= 1);

        auto* week = w.findChild<TTeWoEdit*>("EWoEdit");
        EnterEditor(week);
        // "022024" becomes week 02/2024, and the next run lists different counts for both
        // directions.
        QTest::keyClicks(week, "022024");  // the edit puts in the "/" itself
        run(w);
        QCOMPARE(lines(w), QStringList{"#LMüller, Anna#LSenden (2/0/0)#LEmpfangen (2/0/0)"});

        auto* abort = w.findChild<QCheckBox*>("ChAbbruch");
        // The click lands 8 px from the left edge, on the box's indicator rather than past its
        // text.
        QTest::mouseClick(abort, Qt::LeftButton, {}, QPoint(8, abort->height() / 2));
        QVERIFY(abort->isChecked());
        run(w);
        QVERIFY(lines(w).isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
    }

    // An unreachable central server: one message, nothing moved, the
    // window ready for the next attempt; the password appears nowhere.
    void unreachableServer()
    {
        // No server listens on port 1 of the local host, so connecting fails.
        IniFile()->WriteString("Transfer", "Server", "127.0.0.1:1");
        TFTransfer w;
        ShowActive(&w);
        run(w);
        QCOMPARE(Messages().Texts,
                 QStringList{"Überprüfen sie das Vorhandensein einer Internetverbindung und den Zugangscode!"});
        QVERIFY(lines(w).isEmpty());
        QCOMPARE(remote.QueryInt("SELECT COUNT(*) FROM te"), 0);
        // The local transfer table stays empty, so nothing was copied down either.
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM transfer"), 0);
        // No message may contain the login's password.
        for (const QString& t : std::as_const(Messages().Texts))
            QVERIFY(!t.contains(server.Password));
    }
};

LOM_WINDOW_TEST_MAIN(TestDatTransfer)
#include "tst_dattransfer.moc"
