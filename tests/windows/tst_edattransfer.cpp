/*
 * Tests the window that maintains transfer rows, against a throwaway MariaDB server. initTestCase
 * seeds the remote side once, with one athlete, one cycle and a transfer row of group leipzig, and
 * stores two hosts in the ini file: the test server and a closed port. The tests expect host entry
 * 0 to reach the server and entry 1 to fail. planAGroup creates, reloads and deletes a row;
 * refusals covers incomplete input and the dead host. Nothing is reset between tests, so refusals
 * compares row counts instead of expecting an empty table.
 */
#include "entrysupport.h"

#include "edattransfer.h"
#include "exchange.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "mariadbserver.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "tewoedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TestEDatTransfer : public QObject {
    Q_OBJECT
    TMariaDbServer server;
    TMysqlObj remote;

    QStringList lines(TFETransfer& w) { return ItemTexts(w.findChild<TTeIDListBox*>("AWListe")); }

    // Chooses an entry of a drop-down list with the keyboard.
    static void choose(QComboBox* box, int index)
    {
        // The box gets keyboard focus first so that the key clicks reach it.
        EnterEditor(box);
        // an editable box keeps Home for its text: it starts from no choice
        if (box->isEditable())
            QTest::keyClick(box, Qt::Key_Down);
        else
            QTest::keyClick(box, Qt::Key_Home);
        // Each Down moves one entry. choose(group, 0) on the editable group box sends a single
        // Down, from no choice to entry 0; choose(spid, 0) sends Home only.
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }

    // Fails the test instead of clicking a hidden or disabled button, as a person could not.
    void click(TFETransfer& w, const char* button)
    {
        auto* b = w.findChild<QPushButton*>(button);
        QVERIFY(b->isVisible() && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.Start(), qPrintable(server.Error));
        QVERIFY(remote.Connect(server.Host(), server.User, server.Password, "zudevivid", false));
        QVERIFY(OpenTestConnections(server.User, server.Password));
        // The window offers these two hosts for choosing.
        IniFile()->WriteString("Synchronisieren", "ServerLokal", server.Host());
        IniFile()->WriteString("Synchronisieren", "ServerInternet", "127.0.0.1:1");
        remote.Query("INSERT sp SET spid=\"müller_anna\",name=\"Müller\",vorname=\"Anna\",korrektur=NOW(),korrektur2=NOW()");
        remote.Query("INSERT maz SET id=\"m1\",bez=\"WM 2024\",bis=\"2024-12-29\",sex=1,korrektur=NOW(),korrektur2=NOW()");
        // The row refers to cycle m1 and is received only, on 2024-03-04, which the group's list
        // later shows as "Empfangen 04.03.2024".
        remote.Query("INSERT transfer SET gruppe=\"leipzig\",spid=\"m1\",senden=\"N\",empfangen=\"Y\",zeit_ip=\"2024-03-04\"");
    }

    void cleanupTestCase()
    {
        remote.Disconnect();
        CloseTestConnections();
    }

    // A coordinator plans a new group: host, group typed, athlete, send
    // with a forced start; the row is loaded again, changed and deleted.
    void planAGroup()
    {
        Messages().Clear();
        TFETransfer w;
        ShowActive(&w);
        QCOMPARE(w.windowTitle(), QString("Erfassung Trainingsdatentransfer"));
        QVERIFY(lines(w).isEmpty());
        choose(w.findChild<QComboBox*>("IPHost"), 0);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join("|")));
        auto* spid = w.findChild<TTeIDComboBox*>("spid");
        // The athlete list holds two entries, the athlete and the seeded cycle, whose text begins
        // with its end date.
        QCOMPARE(spid->count(), 2);
        QCOMPARE(spid->itemText(1), QString("2024-12-29 WM 2024 Frauen"));
        auto* group = w.findChild<QComboBox*>("CGruppe");
        // Only the seeded group leipzig exists so far.
        QCOMPARE(group->count(), 1);

        // an existing group chosen from the list shows its rows
        choose(group, 0);
        QCOMPARE(w.findChild<QLabel*>("gruppe")->text(), QString("leipzig"));
        // The cycle's end date 2024-12-29 appears as week 52/2024, followed by its id m1 after #I.
        QCOMPARE(lines(w), QStringList{"#L52/2024 WM 2024 Frauen#L#LEmpfangen  04.03.2024#Im1"});

        // a new group whose name carries quotes
        const QString name = "o\"brien's";
        EnterEditor(group);
        group->lineEdit()->selectAll();
        QTest::keyClicks(group->lineEdit(), name);
        choose(spid, 0);
        QCOMPARE(spid->GetID(), QString("müller_anna"));
        auto* send = w.findChild<QCheckBox*>("senden");
        // The click lands 8 px in, on the indicator, and ticks senden.
        QTest::mouseClick(send, Qt::LeftButton, {}, QPoint(8, send->height() / 2));
        auto* from = w.findChild<TTeWoEdit*>("EZeit_local");
        EnterEditor(from);
        // Week 02/2024 has its Monday on 2024-01-08, which is stored as zeit_local 2024-01-08
        // 00:00:00.
        QTest::keyClicks(from, "022024");  // the edit puts in the "/" itself
        click(w, "BSichern");
        QCOMPARE(w.findChild<QLabel*>("gruppe")->text(), name);
        QCOMPARE(lines(w), QStringList{"#LMüller, Anna#LSenden  08.01.2024#L#Imüller_anna"});
        // zeit_ip stays NULL and is shown as '-', the user is the server login, and del is N.
        QCOMPARE(remote.QueryValue("SELECT CONCAT_WS(',',senden,empfangen,zeit_local,IFNULL(zeit_ip,'-'),user,del) FROM "
                                   "transfer WHERE gruppe="
                                   + TMysqlObj::Quote(name)),
                 QString("Y,N,2024-01-08 00:00:00,-,") + server.User + ",N");
        QCOMPARE(w.findChild<QLabel*>("Anzahl")->text(), QString("1"));

        // loaded again: edit mode with the stored values
        auto* list = w.findChild<TTeIDListBox*>("AWListe");
        // Double-clicking loads the row into edit mode, where the button reads Sichern and the
        // list is locked.
        DoubleClickItem(list, 0);
        QCOMPARE(w.findChild<QPushButton*>("BSichern")->text(), QString("Sichern"));
        QVERIFY(!list->isEnabled());
        QVERIFY(send->isChecked());
        QCOMPARE(from->text(), QString("02/2024"));
        QCOMPARE(w.findChild<TTeWoEdit*>("EZeit_IP")->text(), QString());
        // Queues a yes for the confirmation question that deleting asks.
        Messages().Answers << true;
        click(w, "BLoeschen");
        QCOMPARE(Messages().Questions, QStringList{"Sie wollen wirklich einen Datensatz löschen?"});
        QVERIFY(lines(w).isEmpty());
        // Deleting only marks the row with del Y, and the athlete's own row is left untouched.
        QCOMPARE(remote.QueryValue("SELECT del FROM transfer WHERE gruppe=" + TMysqlObj::Quote(name)), QString("Y"));
        QCOMPARE(remote.QueryInt("SELECT COUNT(*) FROM sp"), 1);

        // the password of the login is shown nowhere
        for (QLabel* l : w.findChildren<QLabel*>())
            QVERIFY(!l->text().contains(server.Password));
        for (QComboBox* c : w.findChildren<QComboBox*>())
            for (int i = 0; i < c->count(); ++i)
                QVERIFY(!c->itemText(i).contains(server.Password));
    }

    // No group or no athlete: nothing is written; a host that does not
    // answer: one message, and the lists keep what they held.
    void refusals()
    {
        Messages().Clear();
        TFETransfer w;
        ShowActive(&w);
        // Nothing is chosen yet, so saving is refused.
        click(w, "BSichern");
        QCOMPARE(Messages().Texts, QStringList{"Daten unvollständig!!!"});
        choose(w.findChild<QComboBox*>("IPHost"), 0);
        // This count is taken before the attempt, since planAGroup's row is still present.
        const int before = remote.QueryInt("SELECT COUNT(*) FROM transfer");
        Messages().Clear();
        auto* group = w.findChild<QComboBox*>("CGruppe");
        EnterEditor(group);
        // A group is typed but no athlete is chosen, which is still incomplete.
        QTest::keyClicks(group->lineEdit(), "neu");
        click(w, "BSichern");
        QCOMPARE(Messages().Texts, QStringList{"Daten unvollständig!!!"});
        QCOMPARE(remote.QueryInt("SELECT COUNT(*) FROM transfer"), before);
        Messages().Clear();
        // Entry 1 is the closed port, which gives one message.
        choose(w.findChild<QComboBox*>("IPHost"), 1);
        QCOMPARE(Messages().Texts, QStringList{"Keine Verbindung zum Server!"});
        // The athlete list keeps the two entries that the working host loaded.
        QCOMPARE(w.findChild<TTeIDComboBox*>("spid")->count(), 2);
    }
};

LOM_WINDOW_TEST_MAIN(TestEDatTransfer)
#include "tst_edattransfer.moc"
