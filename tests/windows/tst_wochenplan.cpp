#include "windowtestsupport.h"
#include "testseam.h"

#include "entrysupport.h"

#include "dates.h"
#include "ete.h"
#include "ezusatzinfo2.h"
#include "files.h"
#include "htmlviewer.h"
#include "inifile.h"
#include "intent.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "tegrid.h"
#include "teidcombobox.h"
#include "tewoedit.h"
#include "wochenplan.h"
#include "wochenplanliste.h"
#include "wochenuebersicht.h"
#include "zusatzinfo.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

namespace {

const QString kSpid = QStringLiteral("bauer_anna");
const QString kOther = QStringLiteral("kunz_eva");
const QString kWeek = QStringLiteral("2008-01-28");  // Monday of week 05/2008
const QString kWeekText = QStringLiteral("05/2008");

}  // namespace

class TestWochenplan : public QObject {
    Q_OBJECT

    TMysqlObj db;

    void run(const QString& sql)
    {
        db.Query(sql);
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }
    void unit(int tag, int te, const QString& bem = QString(), const QString& spi = "P",
              const QString& spid = kSpid, const QString& week = kWeek)
    {
        run(QString("INSERT te VALUES(\"%1\",\"%2\",%3,%4,\"%5\",\"N\",NOW(),NOW(),\"alt\",0,\"08:00\",\"10:00\",\"%6\")")
                .arg(spid, week)
                .arg(tag)
                .arg(te)
                .arg(spi, TMysqlObj::Escape(bem)));
    }
    void entry(int tag, int te, int pos, const QString& ueb, const QString& text, int art = 0,
               const QString& spi = "P", const QString& spid = kSpid, const QString& week = kWeek)
    {
        run(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,%4,%5,\"%6\",\"N\",NOW(),NOW(),\"alt\",%7,\"%8\",%9,0)")
                .arg(spid, week)
                .arg(tag)
                .arg(te)
                .arg(pos)
                .arg(spi, ueb, TMysqlObj::Escape(text))
                .arg(art));
    }
    // Live rows of the week's entries as "tag.te.pos=ueb:text", key order.
    QString live(const QString& spi = "P", const QString& spid = kSpid, const QString& week = kWeek)
    {
        db.Query(QString("SELECT tag,te,pos,IFNULL(ueb,\"NULL\"),lststbem FROM te_ueb WHERE spid=\"%1\" AND "
                         "wodate=\"%2\" AND spi=\"%3\" AND del=\"N\" ORDER BY tag,te,pos")
                     .arg(spid, week, spi));
        QStringList out;
        while (db.Next())
            out << db.Field(1) + '.' + db.Field(2) + '.' + db.Field(3) + '=' + db.Field(4) + ':' + db.Field(5);
        return out.join(' ');
    }
    // Deleted entry keys "tag.te.pos".
    QString deleted(const QString& table = "te_ueb")
    {
        const bool entries = table == "te_ueb";
        db.Query(QString("SELECT tag,te%1 FROM %2 WHERE spid=\"%3\" AND wodate=\"%4\" AND del=\"Y\" ORDER BY tag,te%1")
                     .arg(entries ? ",pos" : "", table, kSpid, kWeek));
        QStringList out;
        while (db.Next())
            out << (entries ? db.Field(1) + '.' + db.Field(2) + '.' + db.Field(3) : db.Field(1) + '.' + db.Field(2));
        return out.join(' ');
    }
    // Live units "tag.te=von-bis:bem".
    QString units(const QString& spi = "P")
    {
        db.Query(QString("SELECT tag,te,von,bis,bem FROM te WHERE spid=\"%1\" AND wodate=\"%2\" AND spi=\"%3\" AND "
                         "del=\"N\" ORDER BY tag,te")
                     .arg(kSpid, kWeek, spi));
        QStringList out;
        while (db.Next())
            out << db.Field(1) + '.' + db.Field(2) + '=' + db.Field(3).left(5) + '-' + db.Field(4).left(5) + ':'
                    + db.Field(5);
        return out.join(' ');
    }
    // Unit (1,1) with A, B, C; unit (2,1) with D and a remark; unit (3,1) with
    // a free text holding quotes.
    void standardWeek()
    {
        unit(1, 1);
        entry(1, 1, 1, "1", "100003010");
        entry(1, 1, 2, "2", "080005020");
        entry(1, 1, 3, "3", "120002010");
        unit(2, 1, "Lockern \"leicht\"");
        entry(2, 1, 1, "4", "050010010");
        unit(3, 1);
        entry(3, 1, 1, "0", "Lauf \"locker\" 3 km", 2);
    }

    static int stepTenths(bool oneKg) { return oneKg ? 10 : 25; }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false));
        run("DELETE FROM sp");
        run(QString("INSERT sp SET spid=\"%1\",name=\"Bauer\",vorname=\"Anna\",sex=1").arg(kSpid));
        run(QString("INSERT sp SET spid=\"%1\",name=\"Kunz\",vorname=\"Eva\",sex=1").arg(kOther));
    }

    void cleanupTestCase() { CloseTestConnections(); }

    void init()
    {
        Messages().Clear();
        run("DROP TRIGGER IF EXISTS te_ueb_fault");
        for (const char* t : {"te", "te_ueb", "wo", "ueb"})
            run(QString("DELETE FROM %1").arg(t));
        IniFile()->EraseSection("FEinstellungen");
        IniFile()->EraseSection("FEinstellungen_Wochenplan");
        IniFile()->EraseSection("wochenplan");
    }

    // --- the board's list operations and their save -------------------------------------

    void boardSave_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("unitRows");

        const QString t3 = "3.1.1=0:Lauf \"locker\" 3 km";
        // C dragged onto A lands before it; the old positions are all rewritten
        QTest::newRow("move before entry")
            << "move C A" << "1.1.1=3:120002010 1.1.2=1:100003010 1.1.3=2:080005020 2.1.1=4:050010010 " + t3 << ""
            << "1.1=08:00-10:00: 2.1=08:00-10:00:Lockern \"leicht\" 3.1=08:00-10:00:";
        // dropped on a header: end of that unit; the position left behind is deleted
        QTest::newRow("move to unit end")
            << "move A H2.1" << "1.1.1=2:080005020 1.1.2=3:120002010 2.1.1=4:050010010 2.1.2=1:100003010 " + t3
            << "1.1.3"
            << "1.1=08:00-10:00: 2.1=08:00-10:00:Lockern \"leicht\" 3.1=08:00-10:00:";
        // an empty unit gaining its first entry gets the default times of its number
        QTest::newRow("move to empty unit")
            << "move D H5.2" << "1.1.1=1:100003010 1.1.2=2:080005020 1.1.3=3:120002010 " + t3 + " 5.2.1=4:050010010"
            << "2.1.1"
            << "1.1=08:00-10:00: 2.1=08:00-10:00:Lockern \"leicht\" 3.1=08:00-10:00: 5.2=15:30-17:30:";
        // the last entry moved away and no remark: the unit is not kept
        QTest::newRow("unit emptied")
            << "move T A" << "1.1.1=0:Lauf \"locker\" 3 km 1.1.2=1:100003010 1.1.3=2:080005020 1.1.4=3:120002010 "
                            "2.1.1=4:050010010"
            << "3.1.1" << "1.1=08:00-10:00: 2.1=08:00-10:00:Lockern \"leicht\"";
        // swapping two units takes entries, times and remarks along
        QTest::newRow("swap units")
            << "swap H1.1 H2.1" << "1.1.1=4:050010010 2.1.1=1:100003010 2.1.2=2:080005020 2.1.3=3:120002010 " + t3
            << "1.1.2 1.1.3"
            << "1.1=08:00-10:00:Lockern \"leicht\" 2.1=08:00-10:00: 3.1=08:00-10:00:";
        // a copy dropped on an entry of another unit lands after it
        QTest::newRow("copy after entry")
            << "copy C D"
            << "1.1.1=1:100003010 1.1.2=2:080005020 1.1.3=3:120002010 2.1.1=4:050010010 2.1.2=3:120002010 " + t3
            << "" << "1.1=08:00-10:00: 2.1=08:00-10:00:Lockern \"leicht\" 3.1=08:00-10:00:";
        // a unit copied onto another: entries and times, the target keeps its own and its remark
        QTest::newRow("copy unit")
            << "copy H1.1 H2.1"
            << "1.1.1=1:100003010 1.1.2=2:080005020 1.1.3=3:120002010 2.1.1=4:050010010 2.1.2=1:100003010 "
               "2.1.3=2:080005020 2.1.4=3:120002010 "
                   + t3
            << "" << "1.1=08:00-10:00: 2.1=08:00-10:00:Lockern \"leicht\" 3.1=08:00-10:00:";
        QTest::newRow("delete entry")
            << "delete B" << "1.1.1=1:100003010 1.1.2=3:120002010 2.1.1=4:050010010 " + t3 << "1.1.3"
            << "1.1=08:00-10:00: 2.1=08:00-10:00:Lockern \"leicht\" 3.1=08:00-10:00:";
        QTest::newRow("delete unit")
            << "delete H1.1" << "2.1.1=4:050010010 " + t3 << "1.1.1 1.1.2 1.1.3"
            << "2.1=08:00-10:00:Lockern \"leicht\" 3.1=08:00-10:00:";
    }

    void boardSave()
    {
        QFETCH(QString, operation);
        QFETCH(QString, entries);
        QFETCH(QString, gone);
        QFETCH(QString, unitRows);
        standardWeek();
        TWochenplanEintragList list(TFWochenplan::BoardWidth, TFWochenplan::BoardHeight, 2);
        list.Laden(*Mysql(), kSpid, kWeek, "P");
        QCOMPARE(list.Items().size(), 14 + 5);
        const auto box = [&list](const QString& name) -> TWochenplanEintragObj* {
            if (name.startsWith('H'))
                return list.Finden(name.mid(1, 1).toInt(), name.mid(3, 1).toInt(), 0);
            const QHash<QString, QString> ueb{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"T", "0"}};
            for (TWochenplanEintragObj* b : list.Items())
                if (!b->Header() && b->Ueb == ueb.value(name))
                    return b;
            return nullptr;
        };
        const QStringList op = operation.split(' ');
        TWochenplanEintragObj* a = box(op[1]);
        QVERIFY(a);
        if (op[0] == "move")
            list.TUe_Verschieben(a, box(op[2]));
        else if (op[0] == "swap")
            list.TE_Tauschen(a, box(op[2]));
        else if (op[0] == "copy")
            list.Kopieren(a, box(op[2]));
        else
            list.Loeschen(a);
        QCOMPARE(list.Sichern(*Mysql(), kSpid, kWeek, "P", "tester"), 0);
        QCOMPARE(live(), entries);
        QCOMPARE(deleted(), gone);
        QCOMPARE(units(), unitRows);
        QVERIFY(Messages().Texts.isEmpty());
        // a second save finds nothing to write
        run("UPDATE te_ueb SET user=\"alt\"");
        QCOMPARE(list.Sichern(*Mysql(), kSpid, kWeek, "P", "tester"), 0);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user<>\"alt\""), 0);
        // and a reload shows the board as saved
        TWochenplanEintragList again(TFWochenplan::BoardWidth, TFWochenplan::BoardHeight, 2);
        again.Laden(*Mysql(), kSpid, kWeek, "P");
        QCOMPARE(int(again.Items().size()) - 14, int(entries.count('=')));
    }

    // A new key that cannot be written leaves every entry where it was stored.
    void failedWriteKeepsEntries()
    {
        standardWeek();
        run("CREATE TRIGGER te_ueb_fault BEFORE INSERT ON te_ueb FOR EACH ROW BEGIN IF NEW.ueb=3 AND NEW.del='N' "
            "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='fault'; END IF; END");
        const QString before = live();
        TWochenplanEintragList list(TFWochenplan::BoardWidth, TFWochenplan::BoardHeight, 2);
        list.Laden(*Mysql(), kSpid, kWeek, "P");
        TWochenplanEintragObj *a = nullptr, *c = nullptr;
        for (TWochenplanEintragObj* b : list.Items()) {
            if (b->Ueb == "1")
                a = b;
            if (b->Ueb == "3")
                c = b;
        }
        list.TUe_Verschieben(c, a);  // C before A: C, A, B all change their keys
        QVERIFY(list.Sichern(*Mysql(), kSpid, kWeek, "P", "tester") > 0);
        QCOMPARE(live(), before);
        QCOMPARE(deleted(), QString());
        QVERIFY(!Messages().Texts.isEmpty());  // the connection's error box
        // a removed box whose neighbours could not move keeps nothing stale either
        run("DROP TRIGGER te_ueb_fault");
        QCOMPARE(list.Sichern(*Mysql(), kSpid, kWeek, "P", "tester"), 0);
        QVERIFY(live().startsWith("1.1.1=3:120002010 1.1.2=1:100003010 1.1.3=2:080005020 "));
    }

    // --- plan copies ---------------------------------------------------------------------

    // The copy and its scaling use the connection they are given alone (the
    // engines that read the mean loads connect like it), so they also run on
    // a worker.
    void planInsert_data()
    {
        QTest::addColumn<bool>("oneKg");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("onAWorker");
        // exercise 1: own ratio 0,9; exercise 2 (snatch group, not trained by the target): ratio of 1;
        // exercise 4: not trained by the source, kept; AMKT number 1 kept
        QTest::newRow("same athlete") << true << kSpid << "1.1.1=1:102503010 1.1.2=2:102502010 1.1.3=4:102501010 1.2.1=1:Kniebeuge;30" << false;
        QTest::newRow("other 1,0 kg") << true << kOther << "1.1.1=1:092003010 1.1.2=2:092002010 1.1.3=4:102501010 1.2.1=1:Kniebeuge;30" << false;
        QTest::newRow("other 2,5 kg") << false << kOther << "1.1.1=1:090003010 1.1.2=2:090002010 1.1.3=4:102501010 1.2.1=1:Kniebeuge;30" << false;
        QTest::newRow("other 2,5 kg, on a worker") << false << kOther << "1.1.1=1:090003010 1.1.2=2:090002010 1.1.3=4:102501010 1.2.1=1:Kniebeuge;30" << true;
    }

    void planInsert()
    {
        QFETCH(bool, oneKg);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QFETCH(bool, onAWorker);
        const QString src = "2008-02-04", dst = "2008-02-11";
        // actual training in the weeks before: source 100 kg, target 90 kg in exercise 1
        entry(1, 1, 1, "1", "100003010", 0, "I", kSpid, "2008-01-21");
        entry(1, 1, 2, "2", "080003010", 0, "I", kSpid, "2008-01-21");
        entry(1, 1, 1, "1", "090003010", 0, "I", kOther, "2008-01-28");
        // the source plan
        unit(1, 1, "", "P", kSpid, src);
        entry(1, 1, 1, "1", "102503010", 0, "P", kSpid, src);
        entry(1, 1, 2, "2", "102502010", 0, "P", kSpid, src);
        entry(1, 1, 3, "4", "102501010", 0, "P", kSpid, src);
        entry(1, 2, 1, "1", "Kniebeuge;30", 1, "P", kSpid, src);
        // an older plan of the target week is replaced
        entry(7, 1, 1, "5", "050001010", 0, "P", target, dst);
        IniFile()->WriteBool("FEinstellungen", "steigerung_kg", oneKg);
        if (onAWorker)
            QCOMPARE(RunOnOwnConnection([&](TMysqlObj& own) {
                         InsertPlan(own, TPlanSource{kSpid, src, "P"}, target, dst, oneKg ? 10 : 25);
                     }),
                     QString());
        else
            InsertPlan(*Mysql(), TPlanSource{kSpid, src, "P"}, target, dst, oneKg ? 10 : 25);
        QCOMPARE(live("P", target, dst), expected);
        QCOMPARE(db.QueryInt(QString("SELECT COUNT(*) FROM te WHERE spid=\"%1\" AND wodate=\"%2\" AND spi=\"P\" AND "
                                     "del=\"N\" AND tag=1 AND te=1 AND von=\"08:00\"")
                                 .arg(target, dst)),
                 1);
        QCOMPARE(db.QueryValue(QString("SELECT user FROM te_ueb WHERE spid=\"%1\" AND wodate=\"%2\" AND pos=1 AND "
                                       "tag=1 AND te=1 AND spi=\"P\"")
                                   .arg(target, dst)),
                 QString("alt"));  // copied rows keep their user
        QCOMPARE(live("P", kSpid, src), "1.1.1=1:102503010 1.1.2=2:102502010 1.1.3=4:102501010 1.2.1=1:Kniebeuge;30");
        QVERIFY(Messages().Texts.isEmpty());
    }

    void planToActual()
    {
        unit(1, 1, "Technik");
        entry(1, 1, 1, "1", "100003010");
        entry(2, 1, 1, "3", "120002010", 0, "I");
        TransferPlanToActual(*Mysql(), kSpid, kWeek);
        QCOMPARE(live("I"), QString("1.1.1=1:100003010"));
        QCOMPARE(live("P"), QString("1.1.1=1:100003010"));
        QCOMPARE(units("I"), QString("1.1=08:00-10:00:Technik"));
        // a week without plan: the actual rows are deleted, none written
        run("DELETE FROM te_ueb WHERE spi=\"P\"");
        run("DELETE FROM te WHERE spi=\"P\"");
        TransferPlanToActual(*Mysql(), kSpid, kWeek);
        QCOMPARE(live("I"), QString());
        QCOMPARE(units("I"), QString());
        QVERIFY(Messages().Texts.isEmpty());
    }

    // A copy that cannot be made (a full disk; the server's temporary folder
    // gone, which another athlete's plan needs to scale its weights and
    // every copy needs to keep what it could undo) changes nothing and says
    // why in one message; nothing is left to run at the next start.
    void failedCopyChangesNothing_data()
    {
        QTest::addColumn<bool>("noTemporaryFolder");
        QTest::addColumn<bool>("toActual");
        QTest::addColumn<QString>("source");
        QTest::newRow("plan to actual, no temporary folder") << true << true << kSpid;
        QTest::newRow("plan to actual, full disk") << false << true << kSpid;
        QTest::newRow("plan copy, no temporary folder") << true << false << kSpid;
        QTest::newRow("another athlete's plan, no temporary folder") << true << false << kOther;
        QTest::newRow("plan copy, full disk") << false << false << kSpid;
    }
    void failedCopyChangesNothing()
    {
        QFETCH(bool, noTemporaryFolder);
        QFETCH(bool, toActual);
        QFETCH(QString, source);
        standardWeek();
        entry(2, 1, 1, "3", "120002010", 0, "I");
        entry(2, 1, 1, "3", "110002010", 0, "I", kOther);
        const QString target = toActual ? "I" : "P";
        const QString before = live(target) + "|" + units(target);
        const QString tmp = TestProgramDir() + "/tmp";
        const qint64 minFree = TTestSeam::Db().MinFreeBytes;
        if (noTemporaryFolder)
            QVERIFY(QDir(tmp).rename(tmp, tmp + "-weg"));
        else
            TTestSeam::Db().MinFreeBytes = std::numeric_limits<qint64>::max();
        if (toActual)
            TransferPlanToActual(*Mysql(), kSpid, kWeek);
        else
            InsertPlan(*Mysql(), TPlanSource{source, kWeek, "I"}, kSpid, kWeek, 10);
        TTestSeam::Db().MinFreeBytes = minFree;
        if (noTemporaryFolder)
            QVERIFY(QDir(tmp).rename(tmp + "-weg", tmp));
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts[0].contains(noTemporaryFolder ? "„" + tmp + "“" : QString("Datenträger")),
                 qPrintable(Messages().Texts[0]));
        QCOMPARE(live(target) + "|" + units(target), before);
        QVERIFY(QDir(PendingWritesDir()).entryList({"*.json"}, QDir::Files).isEmpty());
        Messages().Clear();
        // with the folder back the same click works
        if (toActual)
            TransferPlanToActual(*Mysql(), kSpid, kWeek);
        QVERIFY(Messages().Texts.isEmpty());
    }

    void timeStampsAndRemoval()
    {
        standardWeek();
        run("UPDATE te_ueb SET korrektur2=\"2001-01-01\",del=\"Y\" WHERE ueb=2");
        StampWeek(*Mysql(), kSpid, kWeek, "P", "tester");
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user=\"tester\" AND korrektur2>\"2001-01-01\""), 5);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te WHERE user=\"tester\""), 3);
        RemoveWeek(*Mysql(), kSpid, kWeek, "P");
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb"), 0);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te"), 0);
    }

    // --- week summary --------------------------------------------------------------------

    void summary()
    {
        entry(1, 1, 1, "1", "100003010");  // 3 reps at 100 kg
        run("INSERT ueb SET spid=\"bauer_anna\",wodate=\"2008-01-28\",ueb=1,spi=\"S\",wh=5,mhg=950,bw=1000,bwsg=3,"
            "bwsganz=1");
        TMazObj week(TSharedConnection{Mysql()}), target(TSharedConnection{Mysql()});
        const QStringList page = WeekSummaryHtml(week, target, *Mysql(), kSpid, kWeek, "P");
        QVERIFY(page.contains("3Wh "));
        QVERIFY(page.contains("<FONT class=\"g_minus\"> 5 </FONT>"));
        QVERIFY(page.contains("<TR><TD class=\"n_fett\">1</TD>"));
        QVERIFY(page.contains("<TR><TD>&nbsp;</TD><TD class=\"minus\">5</TD><TD class=\"plus\">95</TD>"
                              "<TD class=\"plus\">100</TD><TD class=\"plus\">3/1</TD></TR>"));
        // no week record: no load shown
        QVERIFY(!page.join('\n').contains("Bel.:"));
        // the best set falls short of the target's sets
        run("UPDATE ueb SET bwsganz=2");
        QVERIFY(WeekSummaryHtml(week, target, *Mysql(), kSpid, kWeek, "P").join("").contains("<TD class=\"minus\">3/2</TD></TR>"));
        QVERIFY(Messages().Texts.isEmpty());
    }

    // A start that finds no definitions file (a restart from elsewhere, a
    // folder copied without it): the summary shows the week's stored daily
    // values with the items the daily information window shows them with,
    // and leaves laying the file down to that window.
    void summaryWithoutDefinitionsFile()
    {
        QFile::remove(ZusatzinfoFileName());
        run("DELETE FROM spinfo");
        run("INSERT spinfo SET spid=\"bauer_anna\",art=\"KG\",von=\"2008-01-29\",del=\"N\",info_zahl=8150");
        TMazObj week(TSharedConnection{Mysql()}), target(TSharedConnection{Mysql()});
        const QString page = WeekSummaryHtml(week, target, *Mysql(), kSpid, kWeek, "P").join("\n");
        QVERIFY2(page.contains(">KG:</TD>") && page.contains(">81,50kg</TD>"), qPrintable(page));
        QVERIFY(!QFile::exists(ZusatzinfoFileName()));
        TFEZusatzinfo2 info;
        info.SetWeek(kWeekText);
        info.SetAthlete(kSpid);
        ShowActive(&info);
        const auto* grid = Child<TTeGrid>(&info, "Grid");
        QCOMPARE(grid->Cell(0, 2), QString("Körpergewicht"));
        QCOMPARE(grid->Cell(2, 2), QString("81,50"));
        info.close();
        QVERIFY(Messages().Texts.isEmpty());
    }

    // The daily information of the week with the decimal comma, as the
    // window shows it: each weekday and value on one line however narrow
    // the view, each value under its day, each column with its rule.
    void summaryDailyInformation()
    {
        QVERIFY(EnsureZusatzinfoFile());
        run("DELETE FROM spinfo");
        run("INSERT spinfo SET spid=\"bauer_anna\",art=\"KG\",von=\"2008-01-29\",del=\"N\",info_zahl=8150");
        run("INSERT spinfo SET spid=\"bauer_anna\",art=\"KG\",von=\"2008-02-01\",del=\"N\",info_zahl=8125");
        run("INSERT spinfo SET spid=\"bauer_anna\",art=\"KG\",von=\"2008-02-03\",del=\"N\",info_zahl=8200");
        TMazObj week(TSharedConnection{Mysql()}), target(TSharedConnection{Mysql()});
        const QStringList lines = WeekSummaryHtml(week, target, *Mysql(), kSpid, kWeek, "P");
        const QString page = lines.join("\n");
        QVERIFY2(page.contains(">81,50kg</TD>"), qPrintable(page));
        QVERIFY(page.contains(">Donnerstag</TD>"));
        for (const int width : {300, 1000}) {
            THtmlViewer viewer;
            viewer.resize(width, 400);
            viewer.LoadLines(lines, WorkDir());
            QTextDocument* doc = viewer.document();
            doc->setTextWidth(width);  // far narrower than the table, and wide enough
            doc->size();               // lays it out
            QMap<QString, QPair<qreal, int>> at;  // text: middle of its line, left rule of its cell
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                const QString t = b.text().trimmed();
                QTextTable* table = QTextCursor(b).currentTable();
                if (!table || t.isEmpty())
                    continue;
                QVERIFY2(b.layout()->lineCount() == 1, qPrintable(t + " " + QString::number(b.layout()->lineCount())));
                const qreal left = doc->documentLayout()->blockBoundingRect(b).left();
                const QTextTableCell cell = table->cellAt(b.position());
                if (!at.contains(t))  // the first: the week's highest value stands again under "gesamt"
                    at[t] = {left + b.layout()->lineAt(0).naturalTextRect().center().x(),
                             int(cell.format().toTableCellFormat().leftBorder())};
            }
            for (const auto& [day, value] :
                 {std::pair{"Dienstag", "81,50kg"}, std::pair{"Freitag", "81,25kg"}, std::pair{"Sonntag", "82,00kg"}}) {
                QVERIFY2(qAbs(at[day].first - at[value].first) < 2,
                         qPrintable(QString("%1 at %2, %3 at %4").arg(day).arg(at[day].first).arg(value).arg(at[value].first)));
                QVERIFY2(at[day].second > 0 && at[value].second > 0, day);
            }
            QVERIFY(at["Donnerstag"].second > 0 && at["Freitag"].second > 0 && at["gesamt"].second > 0);
        }
        run("DELETE FROM spinfo");
    }

    // --- the window --------------------------------------------------------------------

    void windowWeekRecord()
    {
        IniFile()->WriteString("wochenplan", "spid", kSpid);
        IniFile()->WriteString("wochenplan", "wodate", kWeekText);
        standardWeek();
        {
            TFWochenplan w(nullptr);
            ShowActive(&w);
            QCOMPARE(w.LoadedWeek().spid, kSpid);
            QCOMPARE(w.LoadedWeek().wodate, kWeek);
            QVERIFY(w.findChild<QRadioButton*>("RIst")->isVisible());
            w.findChild<QPlainTextEdit*>("bem")->setPlainText("Woche \"gut\"\nzweite Zeile");
            QTest::mouseClick(w.findChild<QPushButton*>("BClose"), Qt::LeftButton);
        }
        QCOMPARE(db.QueryValue("SELECT CONCAT(IFNULL(bel,\"NULL\"),\"|\",verletzt,\"|\",bem_plan) FROM wo"),
                 QString("NULL|0|Woche \"gut\"\r\nzweite Zeile"));
        QCOMPARE(IniFile()->ReadString("wochenplan", "wodate", ""), kWeekText);
        run("UPDATE wo SET bel=2");
        {
            TFWochenplan w(nullptr);
            ShowActive(&w);
            QCOMPARE(w.findChild<QPlainTextEdit*>("bem")->toPlainText(), QString("Woche \"gut\"\nzweite Zeile"));
            w.findChild<QCheckBox*>("verletzt")->setChecked(true);
            QTest::mouseClick(w.findChild<QPushButton*>("BClose"), Qt::LeftButton);
        }
        QCOMPARE(db.QueryValue("SELECT CONCAT(bel,\"|\",verletzt,\"|\",bem_plan) FROM wo"),
                 QString("2|1|Woche \"gut\"\r\nzweite Zeile"));
    }

    void copiedPlanHintShowsTheNameAsTyped()
    {
        // a stored name is text in the hint, never markup or a picture to load
        const QString name = "<img src=/dev/zero>";
        run("UPDATE sp SET name=" + TMysqlObj::Quote(name) + " WHERE spid=\"" + kSpid + "\"");
        IniFile()->WriteString("wochenplan", "spid", kSpid);
        IniFile()->WriteString("wochenplan", "wodate", kWeekText);
        standardWeek();
        QString tip;
        {
            TFWochenplan w(nullptr);
            ShowActive(&w);
            QTest::mouseClick(w.findChild<QAbstractButton*>("BPlanKopieren"), Qt::LeftButton);
            tip = w.findChild<QAbstractButton*>("BPlanEinfuegen")->toolTip();
            QTest::mouseClick(w.findChild<QPushButton*>("BClose"), Qt::LeftButton);
        }
        run("UPDATE sp SET name=\"Bauer\" WHERE spid=\"" + kSpid + "\"");
        QTextDocument shown;
        shown.setHtml(tip);
        QVERIFY2(shown.toPlainText().contains("Plan einfügen: " + name), qPrintable(shown.toPlainText()));
        QVERIFY(!tip.contains("<img"));
    }

    // --- the week field --------------------------------------------------------------

    // Keys typed while a week loads wait for the load and all land: the week
    // loaded is the one typed last, whatever the machine's pace.
    void weekFieldTakesEveryKeyWhileAWeekLoads()
    {
        IniFile()->WriteString("wochenplan", "spid", kSpid);
        IniFile()->WriteString("wochenplan", "wodate", kWeekText);
        standardWeek();
        entry(1, 1, 1, "6", "060001010", 0, "P", kSpid, "2008-02-04");  // week 06/2008
        entry(1, 1, 1, "7", "070001010", 0, "P", kSpid, "2008-02-11");  // week 07/2008
        TFWochenplan w(nullptr);
        ShowActive(&w);
        QCOMPARE(w.LoadedWeek().wodate, kWeek);
        auto* field = w.findChild<TTeWoEdit*>("Ewodate");
        EnterEditor(field);
        TMysqlObj slow;
        QVERIFY(slow.Connect("localhost", "tester", "", "zudevivid", false));
        // While week 06 loads the next week is typed, and the load takes its
        // time (a slow statement beside it): the keys come in meanwhile.
        bool armed = true, typedDuringLoad = false;
        struct TUnhook {
            ~TUnhook() { TTestSeam::Db().AfterStatement = nullptr; }
        } unhook;
        TTestSeam::Db().AfterStatement = [&] {
            if (!armed || !Mysql()->LastSql().contains("te_ueb") || !Mysql()->LastSql().contains("2008-02-04"))
                return;
            armed = false;
            typedDuringLoad = QueueKey(field, Qt::Key_A, Qt::ControlModifier) && QueueTyping(field, "072008");
            slow.Query("SELECT SLEEP(0.2)");
        };
        QVERIFY(QueueKey(field, Qt::Key_A, Qt::ControlModifier));
        QVERIFY(QueueTyping(field, "062008"));
        LOM_TRY_VERIFY(!armed);
        LOM_TRY_COMPARE(field->text(), QString("07/2008"));
        QVERIFY(typedDuringLoad);
        QCOMPARE(w.LoadedWeek().wodate, QString("2008-02-11"));
        QStringList shown;
        for (const TWochenplanEintragObj* b : w.Board().Items())
            if (!b->Header())
                shown << b->Ueb;
        QCOMPARE(shown, QStringList({"7"}));
        QVERIFY(Messages().Texts.isEmpty());
    }

    // A week on its way ("4") is no week: the board and the week's buttons
    // refuse to work, nothing is saved under it, the chosen kind stays, and
    // the week typed to its end is loaded in that kind.
    void halfTypedWeekRefusesEntry()
    {
        IniFile()->WriteString("wochenplan", "spid", kSpid);
        IniFile()->WriteString("wochenplan", "wodate", kWeekText);
        standardWeek();
        entry(1, 1, 1, "3", "120002010", 0, "I");
        entry(1, 1, 1, "5", "050001010", 0, "I", kSpid, "2008-11-24");  // week 48/2008
        {
            TFWochenplan w(nullptr);
            ShowActive(&w);
            auto* ist = w.findChild<QRadioButton*>("RIst");
            QTest::mouseClick(ist, Qt::LeftButton);
            QCOMPARE(w.LoadedWeek().spi, QString("I"));
            auto* field = w.findChild<TTeWoEdit*>("Ewodate");
            EnterEditor(field);
            QTest::keyClick(field, Qt::Key_Home);
            QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClick(field, Qt::Key_4);
            QCOMPARE(field->text(), QString("4"));
            QCOMPARE(w.LoadedWeek().wodate, QString());
            QVERIFY(w.Board().Items().isEmpty());
            for (const char* name : {"Box", "bem", "verletzt", "BPlan_Drucken", "BPlanKopieren", "BSichern",
                                     "BZusatzinfo"})
                QVERIFY2(!w.findChild<QWidget*>(name)->isEnabled(), name);
            QVERIFY(ist->isVisible() && ist->isChecked());
            TypeText(field, "82008");
            QCOMPARE(field->text(), QString("48/2008"));
            QCOMPARE(w.LoadedWeek().wodate, QString("2008-11-24"));
            QCOMPARE(w.LoadedWeek().spi, QString("I"));
            QVERIFY(w.findChild<QWidget*>("Box")->isEnabled());
            QVERIFY(w.findChild<QWidget*>("BPlan_Drucken")->isEnabled());
            // a whole week of no training year (a typo) is no week either
            QTest::keyClick(field, Qt::Key_Home);
            QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
            TypeText(field, "019999");
            QCOMPARE(field->text(), QString("01/9999"));
            QCOMPARE(w.LoadedWeek().wodate, QString());
            QVERIFY(!w.findChild<QWidget*>("Box")->isEnabled());
            // left half typed by closing: closing leaves without a word and
            // drops what is no week; the week loaded last is the one kept
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::mouseClick(w.findChild<QPushButton*>("BClose"), Qt::LeftButton);
            QCOMPARE(Messages().Texts, QStringList());
            QCOMPARE(field->text(), QString("48/2008"));
            QVERIFY(!w.isVisible());
        }
        // only the two weeks typed whole were ever written
        const QString elsewhere = " WHERE wodate NOT IN (\"" + kWeek + "\",\"2008-11-24\")";
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb" + elsewhere) + db.QueryInt("SELECT COUNT(*) FROM te" + elsewhere)
                     + db.QueryInt("SELECT COUNT(*) FROM wo"),
                 0);
        QCOMPARE(live("I", kSpid, "2008-11-24"), QString("1.1.1=5:050001010"));
        QCOMPARE(IniFile()->ReadString("wochenplan", "wodate", ""), QString("48/2008"));
    }

    void mouseDragAndDoubleClick()
    {
        IniFile()->WriteString("wochenplan", "spid", kSpid);
        IniFile()->WriteString("wochenplan", "wodate", kWeekText);
        standardWeek();
        TFWochenplan w(nullptr);
        ShowActive(&w);
        QWidget* board = w.findChild<QWidget*>("Box");
        QVERIFY(board);
        const auto centre = [&w](int tag, int te, int pos) {
            const TWochenplanEintragObj* b = w.Board().Finden(tag, te, pos);
            return QPoint((b->Left + b->Right) / 2, (b->Top + b->Bottom) / 2);
        };
        QTest::qWait(300);
        // drag C onto A with the left button: a move
        QTest::mousePress(board, Qt::LeftButton, {}, centre(1, 1, 3));
        QTest::mouseMove(board, centre(1, 1, 1));
        QTest::mouseRelease(board, Qt::LeftButton, {}, centre(1, 1, 1));
        QCOMPARE(live().left(53), QString("1.1.1=3:120002010 1.1.2=1:100003010 1.1.3=2:080005020"));
        QTest::qWait(300);
        // drag A onto the header of unit (2,1) with Ctrl held: a copy to the unit's end
        QTest::mousePress(board, Qt::LeftButton, {}, centre(1, 1, 2));
        QTest::mouseRelease(board, Qt::LeftButton, Qt::ControlModifier, centre(2, 1, 0) + QPoint(0, 50));
        QVERIFY(live().contains("2.1.2=1:100003010"));
        QVERIFY(live().contains("1.1.2=1:100003010"));
        QTest::qWait(300);
        // released outside every box: asked, answered No
        QTest::mousePress(board, Qt::LeftButton, {}, centre(2, 1, 1));
        QTest::mouseRelease(board, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(Messages().Questions, QStringList({"TÜ löschen?"}));
        QVERIFY(live().contains("2.1.1=4:050010010"));
        QTest::qWait(300);

        // a double click on the empty unit (5,2) opens its unit entry window
        QString opened;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* modal = qobject_cast<TFETE*>(QApplication::activeModalWidget())) {
                opened = QString("%1.%2").arg(modal->UnitKey().tag).arg(modal->UnitKey().te);
                modal->reject();
                closer.stop();
            }
        });
        closer.start(10);
        const QPoint p = centre(5, 2, 0);
        // a person's double click: press and release, then the second press
        // (the platform's double click) and its release
        QTest::mouseClick(board, Qt::LeftButton, {}, p);
        QTest::mouseDClick(board, Qt::LeftButton, {}, p);
        QTest::mouseRelease(board, Qt::LeftButton, {}, p);
        LOM_TRY_VERIFY(!closer.isActive());
        QCOMPARE(opened, QString("5.2"));
        QVERIFY(w.isVisible());
    }
};

LOM_WINDOW_TEST_MAIN(TestWochenplan)
#include "tst_wochenplan.moc"
