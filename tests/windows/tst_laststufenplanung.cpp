/*
 * Tests load-step planning: a table of weight levels across the weeks of a cycle, its text form in
 * te_ueb, loading and saving with templates, and the window that edits it. The table keeps header
 * rows above one row per level. LsColKg holds the kg and LsColProzent the per cent of the target
 * load, columns 4 and 5 hold WH and SG of week 1, with two more columns per further week, and
 * separate columns hold the cumulative WH, band totals and sum. Pure table tests use table() and
 * column(), database tests read te_ueb back as text, and window tests click and type into the
 * grid's edit.
 */
#include "itpsupport.h"
#include "windowtestsupport.h"

#include "itp_laststufen.h"
#include "inifile.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "laststufenplanung.h"
#include "makrozyklus.h"
#include "tegrid.h"
#include "teclickedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

// Athlete planned in cycle M; B is the template athlete for MT.
const QString A = QStringLiteral("heber_hans");
const QString B = QStringLiteral("vorbild_vic");
const QString M = QStringLiteral("000000000000000000000000000000C1");   // 3 weeks from 03.01.2028
const QString MT = QStringLiteral("000000000000000000000000000000C2");  // 2 weeks from 04.01.2027

// A table of one week whose levels are given as "kg:WH" (SG 1).
TLaststufenTabelle table(double target, const QStringList& levels)
{
    TLaststufenTabelle t;
    // Uses a single week, so each level's WH and SG sit in columns 4 and 5.
    t.Init(1);
    t.Ziellast = target;
    // The tests address the first level as row 4, so LsHeaderRows is 4.
    t.SetRowCount(LsHeaderRows + levels.size());
    for (int i = 0; i < levels.size(); ++i) {
        t.SetCell(LsColKg, LsHeaderRows + i, levels[i].section(':', 0, 0));
        t.SetCell(4, LsHeaderRows + i, levels[i].section(':', 1, 1));
        // SG 1 on every level, because a WH without SG is emptied by Pruefen.
        t.SetCell(5, LsHeaderRows + i, "1");
    }
    // Pruefen fills the per cent, cumulative and band columns that the totals test reads.
    t.Pruefen();
    return t;
}

QString column(const TLaststufenTabelle& t, int col)
{
    // Joins one column of the level rows with |, so empty cells give empty parts.
    QStringList v;
    for (int r = LsHeaderRows; r < t.RowCount(); ++r)
        v << t.Cell(col, r);
    return v.join('|');
}

}  // namespace

class TestLaststufenplanung : public QObject {
    Q_OBJECT

    void entry(const QString& spid, const QString& wodate, int tag, int te, int ueb, const QString& text)
    {
        run(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,%4,%5,\"S\",\"N\",NOW(),NOW(),\"t\",%5,\"%6\",0,0)")
                .arg(spid, wodate)
                .arg(tag)
                .arg(te)
                .arg(ueb)
                .arg(text));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        Messages().Clear();
        for (const char* t : {"maz", "maz_sp", "ueb", "wo", "sp", "te_ueb"})
            run(QString("DELETE FROM %1").arg(t));
        run("INSERT sp SET spid=\"" + A + "\",del=\"N\",name=\"Heber\",vorname=\"Hans\",sex=0");
        run("INSERT sp SET spid=\"" + B + "\",del=\"N\",name=\"Vorbild\",vorname=\"Vic\",sex=0");
        // M spans three Mondays from 2028-01-03 to 2028-01-17; MT spans two in 2027.
        run("INSERT maz SET id=\"" + M + "\",del=\"N\",bez=\"Saison 28\",von=\"2028-01-03\",bis=\"2028-01-17\","
            "abp_von=\"2028-01-10\",lap_von=\"2028-01-17\",sex=0");
        run("INSERT maz SET id=\"" + MT + "\",del=\"N\",bez=\"Vorbild 27\",von=\"2027-01-04\",bis=\"2027-01-11\",sex=0");
        // Only A has targets in M: snatch 120 kg and clean and jerk 150 kg.
        run("INSERT maz_sp SET mazid=\"" + M + "\",spid=\"" + A + "\",del=\"N\",ziel_rei=1200,ziel_sto=1500");
    }

    void steps_data()
    {
        QTest::addColumn<int>("kg");
        QTest::addColumn<int>("wh");
        QTest::addColumn<int>("sg");
        QTest::addColumn<QString>("text");
        // The text is kg x 10 in four digits, then set size and set count in two digits each, then
        // a final digit. WH 7 at SG 3 gives two sets of 3 (1000 03 02 0) and one set of 1 (1000 01
        // 01 0).
        QTest::newRow("WH 7 with SG 3: 3 in 2 sets, then 1") << 100 << 7 << 3 << "100003020;100001010";
        QTest::newRow("WH 6 with SG 3: one step") << 100 << 6 << 3 << "100003020";
        QTest::newRow("WH 1 with SG 1 at 57,0") << 57 << 1 << 1 << "057001010";
        // WH 0 writes no step text at all.
        QTest::newRow("nothing lifted") << 100 << 0 << 3 << "";
    }
    void steps()
    {
        QFETCH(int, kg);
        QFETCH(int, wh);
        QFETCH(int, sg);
        QFETCH(QString, text);
        QCOMPARE(LaststufenSteps(kg, wh, sg), text);
        // A level without lifts gets the same kg field followed by five zeros.
        QCOMPARE(LaststufenPlatzhalter(kg), QString("%1").arg(kg * 10, 4, 10, QChar('0')) + "00000");
    }

    void totals_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("cumulative");
        QTest::addColumn<QString>("bands");
        QTest::newRow("150 kg: three bands, the last row closes its own")
            << 150.0 << QStringList{"120:10", "114:20", "105:30"} << "80|76|70" << "10|30|60" << "10|20|30";
        QTest::newRow("158 kg: 76 and 75 % share the band 75")
            << 158.0 << QStringList{"120:12", "119:8"} << "76|75" << "12|20" << "|20";
        QTest::newRow("a row without kg counts for nothing")
            << 150.0 << QStringList{"120:10", ":5", "118:2"} << "80||79" << "10||12" << "||12";
    }
    void totals()
    {
        QFETCH(double, target);
        QFETCH(QStringList, levels);
        QFETCH(QString, percent);
        QFETCH(QString, cumulative);
        QFETCH(QString, bands);
        const TLaststufenTabelle t = table(target, levels);
        QCOMPARE(column(t, LsColProzent), percent);
        QCOMPARE(column(t, t.ColKumuliert()), cumulative);
        QCOMPARE(column(t, t.ColBand()), bands);
    }

    void cellRules()
    {
        // One 100 kg level on row 4 at a 150 kg target, with WH 3 and SG 1.
        TLaststufenTabelle t = table(150, {"100:3"});
        // a WH without SG is emptied; an SG above WH raises WH
        t.SetCell(5, 4, "");
        t.Pruefen();
        QCOMPARE(t.Cell(4, 4), QString());
        // Eingabe returns true only when it changed the cell. ZeileAbschliessen applies the row
        // rules and returns their message, here filling the emptied WH from SG 5.
        QVERIFY(t.Eingabe(5, 4, "5"));
        QCOMPARE(t.ZeileAbschliessen(4), QString("Laststufe 100 kg:\rWoche 1: WH auf SG 5 gesetzt"));
        QCOMPARE(t.Cell(4, 4), QString("5"));
        QVERIFY(t.Eingabe(4, 4, "3"));
        // A WH of 3 below SG 5 is raised back to 5; a second call finds nothing left to do.
        QCOMPARE(t.ZeileAbschliessen(4), QString("Laststufe 100 kg:\rWoche 1: WH 3 auf SG 5 erhöht"));
        QCOMPARE(t.Cell(4, 4), QString("5"));
        QCOMPARE(t.ZeileAbschliessen(4), QString());
        // negative input is refused, unchanged input does nothing
        QVERIFY(!t.Eingabe(4, 4, "-2"));
        QVERIFY(!t.Eingabe(5, 4, "5"));
        // a per cent sets the kg
        QVERIFY(t.Eingabe(LsColProzent, 4, "90"));
        QCOMPARE(t.Cell(LsColKg, 4), QString("135"));
        // inserting next to a 100 kg level
        QVERIFY(t.Eingabe(LsColKg, 4, "100"));
        // New levels get 99 below and 101 above the 100 kg level, with an empty WH.
        t.InsertBelow(4);
        t.InsertAbove(4);
        t.Pruefen();
        QCOMPARE(column(t, LsColKg), QString("101|100|99"));
        QCOMPARE(column(t, 4), QString("|5|"));
        // Leeren empties the cells but keeps the rows.
        t.Leeren();
        QCOMPARE(column(t, LsColKg), QString("||"));
    }

    // Saved rows are the load-step notation, stamped for the export, and
    // load back as they were.
    void saveAndLoad()
    {
        TMazObj maz(TSharedConnection{Mysql()});
        TLaststufenTabelle t;
        // Ziellast 150 comes from A's ziel_sto of 1500 tenths; an empty plan yields a single empty
        // level.
        LaststufenLaden(maz, *Mysql(), A, M, "3", t);
        QCOMPARE(t.Weeks(), 3);
        QCOMPARE(t.Ziellast, 150.0);
        QCOMPARE(t.RowCount(), LsHeaderRows + 1);  // one empty level
        QVERIFY(t.Eingabe(LsColKg, 4, "120"));
        QVERIFY(t.Eingabe(5, 4, "3"));
        QVERIFY(t.Eingabe(4, 4, "7"));
        t.InsertBelow(4);  // 119, nothing lifted
        // Saving writes one row per level and week: te 4 and 5 for the two levels, and tag 4, 6
        // and 8 for the three weeks. Only week 1 has lifts; the other weeks get placeholders.
        QVERIFY(LaststufenSichern(maz, *Mysql2(), A, M, "3", t));
        QCOMPARE(value("SELECT GROUP_CONCAT(CONCAT_WS(\":\",wodate,tag,te,pos,ueb,lststbem,art,kombi) ORDER BY wodate,te "
                       "SEPARATOR \" \") FROM te_ueb WHERE del=\"N\" AND spi=\"S\""),
                 QString("2028-01-03:4:4:3:3:120003020;120001010:0:0 2028-01-03:4:5:3:3:119000000:0:0 "
                         "2028-01-10:6:4:3:3:120000000:0:0 2028-01-10:6:5:3:3:119000000:0:0 "
                         "2028-01-17:8:4:3:3:120000000:0:0 2028-01-17:8:5:3:3:119000000:0:0"));
        // Every written row carries korrektur2 and user tester.
        QCOMPARE(value("SELECT COUNT(*) FROM te_ueb WHERE korrektur2 IS NULL OR user<>\"tester\""), QString("0"));

        TLaststufenTabelle back;
        const TLaststufenKopf kopf = LaststufenLaden(maz, *Mysql(), A, M, "3", back);
        QCOMPARE(kopf.Titel, QString("ITP-Planung Laststufen Hans Heber Saison 28 Ziellast: 150kg"));
        QCOMPARE(column(back, LsColKg), QString("120|119"));
        QCOMPARE(column(back, 4) + "/" + column(back, 5), QString("7|/3|"));
        // The sum column totals the WH of all weeks: 7 and 0.
        QCOMPARE(column(back, back.ColSumme()), QString("7|0"));

        // emptied levels are marked deleted, and the deletion travels too
        run("UPDATE te_ueb SET korrektur2=NULL");
        back.Leeren();
        QVERIFY(LaststufenSichern(maz, *Mysql2(), A, M, "3", back));
        QCOMPARE(value("SELECT COUNT(*) FROM te_ueb WHERE del=\"N\""), QString("0"));
        QCOMPARE(value("SELECT COUNT(*) FROM te_ueb WHERE korrektur2 IS NULL"), QString("0"));
    }

    void frameworkPlanAsksBeforeWriting()
    {
        TMazObj maz(TSharedConnection{Mysql()});
        TLaststufenTabelle t;
        // With the cycle id as athlete the table is the framework plan, whose target load of 100
        // makes kg equal to per cent.
        const TLaststufenKopf kopf = LaststufenLaden(maz, *Mysql(), M, M, "1", t);
        QCOMPARE(kopf.Titel, QString("Rahmenorientierung Laststufen Saison 28"));
        QCOMPARE(t.Ziellast, 100.0);
        QVERIFY(t.Eingabe(LsColKg, 4, "80"));
        // Declining the overwrite question makes the save fail and write nothing.
        Messages().Answers = {false};
        QVERIFY(!LaststufenSichern(maz, *Mysql2(), M, M, "1", t));
        QCOMPARE(Messages().Questions,
                 QStringList{"Soll wirklich die Rahmenorientierung für diesen MAZ überschrieben werden???"});
        QCOMPARE(value("SELECT COUNT(*) FROM te_ueb"), QString("0"));
    }

    // A 2-week template on the 3-week plan fills weeks 2 and 3; its levels
    // are scaled from its reference (120) to the own target (150). Loading
    // uses the engine and the connection it is given alone, so it also runs
    // on a worker.
    void templateApplied_data()
    {
        QTest::addColumn<QString>("spid");
        QTest::addColumn<QString>("kg");
        QTest::addColumn<bool>("onAWorker");
        for (const bool worker : {false, true}) {
            const char* where = worker ? ", on a worker" : "";
            // For B, 100 kg is scaled by 150 / 120 to 125 kg; for the framework plan, 100 % of 150
            // kg is 150 kg.
            QTest::addRow("another athlete's plan, reference 120%s", where) << B << "125" << worker;
            QTest::addRow("a framework plan, reference 100%s", where) << "RO" << "150" << worker;
        }
    }
    void templateApplied()
    {
        QFETCH(QString, spid);
        QFETCH(QString, kg);
        QFETCH(bool, onAWorker);
        // A framework plan is stored under the cycle id MT.
        const QString stored = spid == "RO" ? MT : spid;
        if (spid != "RO")
            run("INSERT maz_sp SET mazid=\"" + MT + "\",spid=\"" + B + "\",del=\"N\",ziel_rei=1000,ziel_sto=1200");
        // Template week 1 has WH 6 as 2 sets of 3; week 2 has only the placeholder.
        entry(stored, "2027-01-04", 4, 4, 3, "100003020");
        entry(stored, "2027-01-11", 6, 4, 3, "100000000");
        TLaststufenTabelle t;
        const TItpVorlageWahl vorlage{spid, MT};
        if (onAWorker) {
            // The lambda gets its own connection and builds TMazObj on it; the test expects an
            // empty string back from RunOnOwnConnection.
            QCOMPARE(RunOnOwnConnection([&](TMysqlObj& db) {
                         TMazObj maz(db);
                         LaststufenLaden(maz, db, A, M, "3", t, &vorlage);
                     }),
                     QString());
        } else {
            TMazObj maz(TSharedConnection{Mysql()});
            LaststufenLaden(maz, *Mysql(), A, M, "3", t, &vorlage);
        }
        QCOMPARE(column(t, LsColKg), kg);
        // Aligned at the end, template week 1 becomes week 2. Week 1's WH (column 4) stays empty,
        // week 2 has WH 6 (column 6) and SG 3 (column 7), and week 3's WH (column 8) stays empty.
        QCOMPARE(t.Cell(4, 4) + t.Cell(6, 4) + "/" + t.Cell(7, 4) + t.Cell(8, 4), QString("6/3"));
    }

    // "Vorlage" hands the chosen template back once and lays it over the grid
    // unsaved; "Rückgängig" brings back what is stored.
    void windowTemplateAndUndo()
    {
        // MT's week 2 holds 80 kg as sets of 2 in 3 sets, which is WH 6 and SG 2.
        entry(MT, "2027-01-11", 4, 4, 1, "080002030");
        // a cycle is offered as framework plan once it has targets of its own
        run("INSERT ueb SET spid=\"" + MT + "\",wodate=\"2027-01-11\",ueb=1,spi=\"S\",del=\"N\",wh=6");
        WriteAwspMaz(IniFile(), {A, M});
        TFITP_Laststufen w;
        w.show();
        QVERIFY(WaitExposed(&w));
        bool ran = false;
        // BVorlage opens a modal dialog whose exec blocks the click, so a timer polls for the
        // dialog and drives it from inside that event loop.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* v = QApplication::activeModalWidget();
            if (!v || v == &w || !v->isVisible())
                return;
            poll.stop();
            ran = true;
            auto* ro = v->findChild<QCheckBox*>("ChRO");
            QTest::mouseClick(ro, Qt::LeftButton, {}, QPoint(6, ro->height() / 2));
            QTest::mouseClick(v->findChild<QPushButton*>("BOK"), Qt::LeftButton);
            // a template that was not taken must not leave the test waiting
            if (v->isVisible())
                static_cast<QDialog*>(v)->reject();
        });
        poll.start();
        QTest::mouseClick(w.findChild<QPushButton*>("BVorlage"), Qt::LeftButton);
        QVERIFY(ran);
        // 80 % of the framework plan at the own snatch target of 120 kg, in
        // the own last week
        QCOMPARE(w.Grid()->Cell(LsColKg, 4), QString("96"));
        // WH 6 and SG 2 land in columns 8 and 9, which belong to week 3 of M.
        QCOMPARE(w.Grid()->Cell(8, 4) + "/" + w.Grid()->Cell(9, 4), QString("6/2"));
        QVERIFY(w.Changed());
        // Taking the choice removed it from the ini file.
        QVERIFY(IniFile()->ReadSection("FITP_Vorlage").isEmpty());
        QCOMPARE(value("SELECT COUNT(*) FROM te_ueb WHERE spid=\"" + A + "\""), QString("0"));

        // Answers yes to the reload question.
        Messages().Answers = {true};
        QTest::mouseClick(w.findChild<QPushButton*>("BZurueck"), Qt::LeftButton);
        QCOMPARE(Messages().Questions, QStringList{"Daten neu laden?"});
        QCOMPARE(w.Grid()->Cell(LsColKg, 4), QString());
        QVERIFY(!w.Changed());
        // Closing an unchanged window writes nothing.
        QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        QCOMPARE(value("SELECT COUNT(*) FROM te_ueb WHERE spid=\"" + A + "\""), QString("0"));
    }

    // Typed from left to right, WH before SG: nothing is erased while the
    // row is typed; leaving the row checks it once.
    void whTypedBeforeSg()
    {
        WriteAwspMaz(IniFile(), {A, M});
        TFITP_Laststufen w;
        w.show();
        QVERIFY(WaitExposed(&w));
        TTeGrid* grid = w.Grid();
        // Clicking a cell opens the grid's edit EClick on it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(LsColKg, 4).center());
        QTest::keyClicks(w.EClick(), "100");
        // a second level below, 99 kg
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 4).center());
        QCOMPARE(grid->Cell(LsColKg, 5), QString("99"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(4, 4).center());
        QTest::keyClicks(w.EClick(), "7");
        QTest::keyClick(w.EClick(), Qt::Key_Right);  // -> SG of week 1
        QCOMPARE(grid->Cell(4, 4), QString("7"));
        QTest::keyClicks(w.EClick(), "3");
        QTest::keyClick(w.EClick(), Qt::Key_Right);  // -> WH of week 2
        QTest::keyClicks(w.EClick(), "2");
        QTest::keyClick(w.EClick(), Qt::Key_Return);  // down: the row is left
        QCOMPARE(grid->Cell(4, 4) + "/" + grid->Cell(5, 4), QString("7/3"));
        // week 2's WH has no SG: emptied now, and said
        QCOMPARE(grid->Cell(6, 4), QString());
        QCOMPARE(Messages().Texts, QStringList({"Laststufe 100 kg:\rWoche 02: WH 2 ohne SG gelöscht"}));
        QCOMPARE(grid->Cell(w.Tabelle().ColSumme(), 4), QString("7"));
        // Closing saves the grid: WH 7 at SG 3 becomes 3 x 2 plus 1 x 1, and the empty 99 kg level
        // becomes a placeholder.
        QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        QCOMPARE(value("SELECT GROUP_CONCAT(lststbem ORDER BY te) FROM te_ueb WHERE del=\"N\" AND wodate=\"2028-01-03\""),
                 QString("100003020;100001010,099000000"));
    }

    // The framework plan kept at closing: the window stays with the levels.
    void frameworkKeptAtClosingKeepsTheWindow()
    {
        // With the cycle id as athlete, the window edits M's framework plan.
        WriteAwspMaz(IniFile(), {M, M});
        TFITP_Laststufen w;
        w.show();
        QVERIFY(WaitExposed(&w));
        TTeGrid* grid = w.Grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(LsColKg, 4).center());
        QTest::keyClicks(w.EClick(), "80");
        QTest::keyClick(w.EClick(), Qt::Key_Return);
        // A no to the overwrite question keeps the window open with its levels; the following yes
        // saves.
        Messages().Answers << false;
        QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        QCOMPARE(Messages().Questions,
                 QStringList{"Soll wirklich die Rahmenorientierung für diesen MAZ überschrieben werden???"});
        QVERIFY(w.isVisible());
        QCOMPARE(grid->Cell(LsColKg, 4), QString("80"));
        Messages().Answers << true;
        QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // One level over three weeks gives 3 rows.
        QCOMPARE(value("SELECT COUNT(*) FROM te_ueb WHERE spid=\"" + M + "\" AND del=\"N\""), QString("3"));
    }

    // As a coach uses the window: type a level, close, open again.
    void windowEditsAndKeepsLevels()
    {
        WriteAwspMaz(IniFile(), {A, M});
        {
            TFITP_Laststufen w;
            w.show();
            QVERIFY(WaitExposed(&w));
            // The title shows 120 kg, A's snatch target.
            QCOMPARE(w.windowTitle(), QString("ITP-Planung Laststufen Hans Heber Saison 28 Ziellast: 120kg"));
            TTeGrid* grid = w.Grid();
            // Two columns for each of the 3 weeks, plus 7 others.
            QCOMPARE(grid->ColCount(), 2 * 3 + 7);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(LsColKg, 4).center());
            QVERIFY(w.EClick()->isVisible());
            QTest::keyClicks(w.EClick(), "90");
            QTest::keyClick(w.EClick(), Qt::Key_Right);  // -> per cent
            QTest::keyClick(w.EClick(), Qt::Key_Right);  // -> WH of week 1
            QTest::keyClick(w.EClick(), Qt::Key_Right);  // -> SG of week 1
            QTest::keyClicks(w.EClick(), "2");
            QTest::keyClick(w.EClick(), Qt::Key_Left);
            // within the row nothing is checked yet
            QCOMPARE(grid->Cell(4, 4), QString());
            // 90 / 120 = 75 %.
            QCOMPARE(grid->Cell(LsColProzent, 4), QString("75"));
            // a new level below by its arrow: the row is left, its rule
            // fills WH from SG and says so
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 4).center());
            QCOMPARE(grid->Cell(4, 4), QString("2"));
            QCOMPARE(Messages().Texts, QStringList({"Laststufe 90 kg:\rWoche 01: WH auf SG 2 gesetzt"}));
            QCOMPARE(grid->Cell(LsColKg, 5), QString("89"));
            QVERIFY(w.Changed());
            QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        }
        // Closing saved 90 kg as 2 reps in 1 set and 89 kg as a placeholder.
        QCOMPARE(value("SELECT GROUP_CONCAT(lststbem ORDER BY te) FROM te_ueb WHERE del=\"N\" AND wodate=\"2028-01-03\""),
                 QString("090002010,089000000"));
        // A new window loads the saved levels again.
        TFITP_Laststufen again;
        again.show();
        QCOMPARE(again.Grid()->Cell(LsColKg, 4) + "/" + again.Grid()->Cell(LsColKg, 5), QString("90/89"));
    }
};

LOM_WINDOW_TEST_MAIN(TestLaststufenplanung)
#include "tst_laststufenplanung.moc"
