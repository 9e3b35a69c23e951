#include "entrysupport.h"

#include "datsynchron.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "dates.h"
#include "files.h"
#include "mariadbserver.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class TestDatSynchron : public QObject {
    Q_OBJECT
    TMariaDbServer server;
    TMysqlObj remote;

    QString rows(TMysqlObj& db)
    {
        // Ordering by spid inside GROUP_CONCAT gives each side's sp table as one string that does
        // not depend on row order.
        return db.QueryValue("SELECT GROUP_CONCAT(CONCAT(spid,'=',name) ORDER BY spid) FROM sp");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.Start(), qPrintable(server.Error));
        QVERIFY(remote.Connect(server.Host(), server.User, server.Password, "zudevivid", false));
        OpenIniFile(ConfigFileName());
        // the embedded server takes any credentials; the central one wants these
        QVERIFY(OpenSharedConnections(TLogin("localhost", server.User, server.Password, "zudevivid"), true));
        QVERIFY(Mysql2()->Connected());
    }

    void cleanupTestCase()
    {
        remote.Disconnect();
        CloseTestConnections();
    }

    void init()
    {
        Messages().Clear();
        for (TMysqlObj* db : {Mysql2(), &remote}) {
            db->Query("DELETE FROM sp");
            db->Query("INSERT sp SET spid=\"beide\",name=\"alt\",korrektur=\"2020-01-01 00:00:00\",korrektur2=NOW()");
        }
    }

    // both sides end with every row, the newer copy of a row on both
    void bothDirections_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::newRow("local network") << false;
        QTest::newRow("internet") << true;
    }

    void bothDirections()
    {
        QFETCH(bool, internet);
        // One key points at the test server and the other at the unreachable address, so the test
        // passes only if the window uses the server that matches the Internet box.
        IniFile()->WriteString("Synchronisieren", internet ? "ServerInternet" : "ServerLokal", server.Host());
        IniFile()->WriteString("Synchronisieren", internet ? "ServerLokal" : "ServerInternet", "127.0.0.1:1");
        Mysql2()->Query("INSERT sp SET spid=\"hier\",name=\"H\",korrektur=NULL,korrektur2=NOW()");
        // The local "beide" row gets a newer korrektur than the remote 2020 one, so the local copy
        // must end up on both sides.
        Mysql2()->Query("UPDATE sp SET name=\"hier neuer\",korrektur=\"2021-01-01 00:00:00\" WHERE spid=\"beide\"");
        remote.Query("INSERT sp SET spid=\"dort\",name=\"D\",korrektur=NULL,korrektur2=NOW()");
        // an old change, before the date: does not travel
        remote.Query("INSERT sp SET spid=\"vorher\",name=\"V\",korrektur=NULL,korrektur2=\"2000-01-01 00:00:00\"");
        TFDatSynchron w;
        ShowActive(&w);
        auto* korrvon = w.findChild<QLineEdit*>("EKorrvon");
        // the first use starts at the initial date, later ones where the last one left
        QCOMPARE(korrvon->text(), internet ? DateToStr(QDate::currentDate().addDays(-14)) : QString("23.03.2004"));
        auto* internetBox = w.findChild<QCheckBox*>("ChInternet");
        if (internet)
            QTest::mouseClick(internetBox, Qt::LeftButton, {}, QPoint(8, internetBox->height() / 2));
        QCOMPARE(internetBox->isChecked(), internet);
        QTest::mouseClick(w.findChild<QPushButton*>("BExport"), Qt::LeftButton);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join("|")));
        QCOMPARE(rows(*Mysql2()), QString("beide=hier neuer,dort=D,hier=H"));
        // "vorher" stays only on the remote side, because its korrektur2 lies before the start
        // date.
        QCOMPARE(rows(remote), QString("beide=hier neuer,dort=D,hier=H,vorher=V"));
        // Both backups written during synchronisation are kept in WorkDir().
        QVERIFY(QFile::exists(WorkDir() + "local_zudevivid.bak"));
        QVERIFY(QFile::exists(WorkDir() + "ip_zudevivid.bak"));
        const QString memo = w.findChild<QPlainTextEdit*>("Memo")->toPlainText();
        QVERIFY(memo.contains("Daten werden aus " + server.Host() + " exportiert!"));
        QVERIFY(memo.endsWith("Datenimport beendet!!!"));
        // A successful run moves the start date to 14 days before today.
        QCOMPARE(korrvon->text(), DateToStr(QDate::currentDate().addDays(-14)));
        QVERIFY(w.findChild<QPushButton*>("BExport")->isEnabled());
    }

    // an unreachable central server: nothing changes, one message says why
    // and what to do, and the date stays, so that the next synchronisation
    // takes up everything since it
    void unreachableServer()
    {
        // Both servers are unreachable here, so neither checkbox state can reach the test server.
        IniFile()->WriteString("Synchronisieren", "ServerLokal", "127.0.0.1:1");
        IniFile()->WriteString("Synchronisieren", "ServerInternet", "127.0.0.1:1");
        Mysql2()->Query("INSERT sp SET spid=\"hier\",name=\"H\",korrektur=NULL,korrektur2=NOW()");
        TFDatSynchron w;
        ShowActive(&w);
        auto* korrvon = w.findChild<QLineEdit*>("EKorrvon");
        EnterEditor(korrvon);
        QTest::keyClick(korrvon, Qt::Key_Escape);  // the program's edits empty themselves
        QTest::keyClicks(korrvon, "01022021");
        QCOMPARE(korrvon->text(), QString("01.02.2021"));
        QTest::mouseClick(w.findChild<QPushButton*>("BExport"), Qt::LeftButton);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts[0].startsWith("Keine Verbindung zum zentralen Server 127.0.0.1:1.")
                     && Messages().Texts[0].contains("noch einmal"),
                 qPrintable(Messages().Texts[0]));
        // Neither side changes: the remote side keeps only its seeded row, and the local side
        // keeps its new row.
        QCOMPARE(rows(remote), QString("beide=alt"));
        QCOMPARE(rows(*Mysql2()), QString("beide=alt,hier=H"));
        // The typed date is kept, so the next successful run starts from it.
        QCOMPARE(korrvon->text(), QString("01.02.2021"));
        QVERIFY(w.findChild<QPushButton*>("BExport")->isEnabled());
        QVERIFY(!w.findChild<QPushButton*>("BAbbrechen")->isEnabled());
    }
};

LOM_WINDOW_TEST_MAIN(TestDatSynchron)
#include "tst_datsynchron.moc"
