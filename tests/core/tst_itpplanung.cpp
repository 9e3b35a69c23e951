/*
 * Checks the ITP planning grid against the database, in the exercise view (group kGroup) and the
 * complex view (ItpComplexGroup). Before each slot, init() writes a fixed plan through fixture():
 * targets in ueb, week records in wo and a macrocycle remark. A typical slot loads that plan into
 * a TItpGrid, edits cells, saves, and reads the stored rows back by SQL. snapshot() captures every
 * row of the plan's tables, stamps included, so a slot can prove that a save, restore or refused
 * swap left the tables exactly as they were. The remaining slots call the free functions directly:
 * week swaps, deletion by parts, backup and restore, and the chart figures and chart save
 * statements.
 */
#include "itpsupport.h"

#include "itpplanung.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"

namespace {

const QString kSpid = QStringLiteral("k\"nig_jan");  // a quote in the id must not break a statement
// Eight exercise numbers separated by semicolons. With five columns per exercise and seven fixed
// columns, the exercise view has 5 x 8 + 7 = 47 columns. Exercise 1 uses columns 5 to 9, exercise
// 3 uses 10 to 14, exercise 5 uses 15 to 19 and exercise 13 uses 25 to 29. Exercise 2 is not in
// the list.
const QString kGroup = QStringLiteral("1;3;5;26;13;14;19;20");

// Every row of the plan's tables with all columns, stamps included.
QStringList snapshot()
{
    QStringList out;
    for (const QString& t : {QStringLiteral("ueb"), QStringLiteral("wo"), QStringLiteral("maz_sp")}) {
        // Ordering by the first three columns makes the list independent of physical row order, so
        // two snapshots of equal tables compare equal.
        Mysql2()->Query("SELECT * FROM " + t + " ORDER BY 1,2,3");
        while (Mysql2()->Next()) {
            QStringList r;
            // Fields are numbered from 1 here, so the loop runs up to and including
            // Columns().size().
            for (int i = 1; i <= Mysql2()->Columns().size(); ++i)
                r << Mysql2()->Field(i);
            // Each row is prefixed with its table name, so rows from different tables cannot match
            // each other.
            out << t + ":" + r.join(',');
        }
    }
    return out;
}

// Inserts one target row for kSpid. week indexes kWeeks, ueb is the exercise number, and values
// adds further SET assignments. The fixed stamps (2001-01-01) and user "orig" let a slot detect
// any rewrite: a row the grid writes gets user "tester".
void target(int week, int ueb, const QString& values)
{
    // The two-argument arg fills %1 and %2, then ueb fills %3 and values fills %4.
    run(QString("INSERT ueb SET spid=%1,wodate=\"%2\",ueb=%3,spi=\"S\",del=\"N\",korrektur=\"2001-01-01\","
                "korrektur2=\"2001-01-01\",user=\"orig\",%4")
            .arg(q(kSpid), kWeeks[week])
            .arg(ueb)
            .arg(values));
}

// The plan every test starts from.
void fixture()
{
    // The remark given here is the one Load shows as Remark, and the one remarkStored later reads
    // from maz_sp.bem.
    ItpMacrocycle(kSpid, "bem=\"Trainingslager im März\",korrektur=\"2001-01-01\",korrektur2=\"2001-01-01\","
                         "user=\"orig\"");
    // exercise 1 in week 1 with a BW of 102,5 kg and a MHG of 85,5 kg
    target(0, 1, "wh=40,mhg=855,bw=1025,bwsg=2,bwsganz=3");
    // Week 2 of exercise 1: WH 30, MHG 80,0, BW 100,0. Together with week 1 these give the average
    // row (35, 83, 102).
    target(1, 1, "wh=30,mhg=800,bw=1000,bwsg=1,bwsganz=1");
    // Exercise 3 in week 2, shown at Cell(10, 3) and added into the K1-5 sum of week 2.
    target(1, 3, "wh=25");
    target(0, 2, "wh=99");  // exercise 2: outside the shown group
    // Exercise 117 in week 3 is a stored K1-7 target, so column 3 shows 300 in row 4.
    target(2, 117, "wh=300");
    // Week 1 record with bel=2. The grid shows it as load letter "h" in column 1 and "WK" in
    // column 2.
    run("INSERT wo SET spid=" + q(kSpid)
        + ",wodate=\"2024-01-01\",bel=2,wklg=\"WK\",bem_soll=\"Soll\",korrektur=\"2001-01-01\",user=\"orig\"");
    // Week 3 record with bel=0 and verletzt=1. The grid shows "v" for it instead of a load letter.
    run("INSERT wo SET spid=" + q(kSpid) + ",wodate=\"2024-01-15\",bel=0,wklg=\"LG\",verletzt=1,korrektur=\"2001-01-01\"");
}

}  // namespace

// Each slot builds its own TMazObj on the shared connection and a fresh TItpGrid, and loads it
// through load().
class TestItpPlanung : public QObject {
    Q_OBJECT

    void load(TItpGrid& g, TMazObj& e, const QString& group = kGroup, bool step25 = false)
    {
        // The group selects the view: kGroup for exercises, ItpComplexGroup for complexes. step25
        // rounds BW to 2,5 kg steps instead of whole kilograms.
        g.Load(e, kSpid, kMaz, group, step25);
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
        // Qt runs init() before every slot, so every slot starts from the fixture plan. Messages
        // are cleared so that swapWeeks can count exactly the messages its own calls produce.
        fixture();
        Messages().Clear();
    }

    void loadShowsTheStoredPlan()
    {
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e);
        // Week rows are 2 to 6 and the average row is 7, which makes nine rows in total.
        QCOMPARE(g.Weeks(), 5);
        QCOMPARE(g.ColCount(), 47);  // eight exercises: 5 x 8 + 7, arrows in 45 and 46
        QCOMPARE(g.RowCount(), 9);
        // Columns 45 and 46 hold the arrows that swap a week with the next or previous one.
        QVERIFY(g.IsSwapNextCol(45) && g.IsSwapPrevCol(46));
        QCOMPARE(g.Caption, QString("ITP-Planung ") + e.FullName() + " " + e.MazTitle());
        // Column 0 labels the week, column 1 holds the load letter, column 2 the WK/LG mark,
        // column 3 K1-7 and column 4 K1-5.
        QCOMPARE(g.Cell(0, 2), QString("01."));
        QCOMPARE(g.Cell(1, 2), QString("h"));
        QCOMPARE(g.Cell(2, 2), QString("WK"));
        QCOMPARE(g.Cell(2, 4), QString("v"));  // injured week
        // exercise 1: WH, MHG rounded, BW rounded down, SG, Anz
        const QStringList week1 = {g.Cell(5, 2), g.Cell(6, 2), g.Cell(7, 2), g.Cell(8, 2), g.Cell(9, 2)};
        // Stored tenths 855 and 1025 become 85,5 and 102,5. MHG rounds up to 86, while BW drops
        // its half and shows 102.
        QCOMPARE(week1, QStringList({"40", "86", "102", "2", "3"}));
        QCOMPARE(g.Cell(10, 3), QString("25"));
        // K1-7 holds stored targets of its own: only those are shown
        QCOMPARE(g.Cell(3, 4), QString("300"));
        QCOMPARE(g.Cell(3, 2), QString());
        // no stored K1-5 target: the sum of the exercise targets 1 to 21
        QCOMPARE(g.Cell(4, 2), QString("139"));
        // Week 1's 139 is 40 + 99: exercise 2 counts towards K1-5 even though the view does not
        // show it. Week 2 gives 30 + 25 = 55.
        QCOMPARE(g.Cell(4, 3), QString("55"));
        QCOMPARE(g.Remark, QString("Trainingslager im März"));
        // average row: WH mean, MHG weighted by WH, BW maximum
        QCOMPARE(g.Cell(0, g.AverageRow()), QString("Ø"));
        // The WH mean is (40 + 30) / 2 = 35.
        QCOMPARE(g.Cell(5, 7), QString("35"));
        QCOMPARE(g.Cell(6, 7), QString("83"));  // (86*40 + 80*30) / 70 = 83,4
        // BW takes the maximum of 102 and 100.
        QCOMPARE(g.Cell(7, 7), QString("102"));
        // Column 3 charts exercise 117, column 4 charts exercise 115, and column 12 (BW of
        // exercise 3) charts exercise 3.
        QCOMPARE(g.ChartCode(3), 117);
        QCOMPARE(g.ChartCode(4), 115);
        QCOMPARE(g.ChartCode(12), 3);

        TItpGrid step;
        load(step, e, kGroup, true);
        QCOMPARE(step.Cell(7, 2), QString("102,5"));  // 102 / 2,5 = 40,8 rounds to 41
        // 100 / 2,5 = 40 steps exactly, so week 2 keeps 100,0.
        QCOMPARE(step.Cell(7, 3), QString("100,0"));
        // The average row takes the maximum after rounding to 2,5 kg steps, with one decimal.
        QCOMPARE(step.Cell(7, 7), QString("102,5"));
    }

    // The same no-op check runs in both views and with both BW steps.
    void savingUnchangedWritesNothing_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("step25");
        QTest::newRow("exercise view, 1 kg step") << kGroup << false;
        QTest::newRow("exercise view, 2,5 kg step") << kGroup << true;
        QTest::newRow("complex view") << ItpComplexGroup << false;
    }
    void savingUnchangedWritesNothing()
    {
        QFETCH(QString, group);
        QFETCH(bool, step25);
        const QStringList before = snapshot();
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e, group, step25);
        QVERIFY(!g.Modified());
        // SaveStatements lists what Save would run. With nothing changed, the list is empty.
        QCOMPARE(g.SaveStatements("tester"), QStringList());
        QVERIFY(g.Save(*Mysql(), "tester"));
        // Because snapshot() includes korrektur and user, even a rewrite with equal values would
        // show up as a difference here.
        QCOMPARE(snapshot(), before);
        // an edit undone by hand writes nothing either
        const QString old = g.Cell(1, 2);
        // Column 1, row 2 is the load letter of week 1. Typing the old text back must compare
        // equal to the loaded base.
        QVERIFY(g.EnterText(1, 2, "a"));
        QVERIFY(g.Modified());
        QVERIFY(g.EnterText(1, 2, old));
        QVERIFY(g.Save(*Mysql(), "tester"));
        QCOMPARE(snapshot(), before);
    }

    void editsAreStored_data()
    {
        QTest::addColumn<bool>("step25");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("check");  // a SELECT of one value
        QTest::addColumn<QString>("expected");
        // The check includes user, so a row the save touched reads "tester" and an untouched row
        // still reads "orig".
        const QString ex1w1 = "SELECT CONCAT_WS('/',wh,mhg,bw,bwsg,bwsganz,del,user) FROM ueb WHERE ueb=1 AND "
                              "wodate=\"2024-01-01\"";
        // CONCAT_WS skips NULL arguments, so IFNULL keeps one field per column. The query at ex1w1
        // has no IFNULL, which is why a NULL WH simply drops out of its string.
        const QString ex5w4 = "SELECT CONCAT_WS('/',IFNULL(wh,'-'),IFNULL(mhg,'-'),IFNULL(bw,'-'),IFNULL(bwsg,'-'),"
                              "IFNULL(bwsganz,'-'),del) FROM ueb WHERE ueb=5 AND wodate=\"2024-01-22\"";
        QTest::newRow("WH edited: MHG 85,5 and BW 102,5 stay unrounded")
            << false << 5 << 2 << "50" << ex1w1 << "50/855/1025/2/3/N/tester";
        QTest::newRow("MHG edited: stored in tenths") << false << 6 << 2 << "85" << ex1w1 << "40/850/1025/2/3/N/tester";
        QTest::newRow("BW 102,5 with the 2,5 kg step") << true << 7 << 2 << "105" << ex1w1 << "40/855/1050/2/3/N/tester";
        // Column 17, row 5 is the BW of exercise 5 in week 4 (2024-01-22), where no target row
        // exists yet.
        QTest::newRow("BW in a new week fills SG and Anz with 1")
            << false << 17 << 5 << "120" << ex5w4 << "-/-/1200/1/1/N";
        QTest::newRow("SG in a new week fills Anz with 1") << false << 18 << 5 << "3" << ex5w4 << "-/-/-/3/1/N";
        // The user stays "orig", which shows that the row was not written at all.
        QTest::newRow("0 is no value: the cell stays") << false << 5 << 2 << "0" << ex1w1 << "40/855/1025/2/3/N/orig";
        // WH is now NULL and CONCAT_WS skips it, so only six fields remain.
        QTest::newRow("emptied WH is stored as NULL") << false << 5 << 2 << "" << ex1w1 << "855/1025/2/3/N/tester";
        // Column 4, row 6 is K1-5 in week 5. It is stored as exercise 115.
        QTest::newRow("K1-5 of the exercise view")
            << false << 4 << 6 << "400"
            << "SELECT CONCAT(wh,del) FROM ueb WHERE ueb=115 AND wodate=\"2024-01-29\"" << "400N";
        // Week 2 has no week record yet. "m" creates one with bel=1 and an empty WK/LG mark.
        QTest::newRow("week load letter") << false << 1 << 3 << "m"
                                          << "SELECT CONCAT(bel,'/',wklg,'/',del) FROM wo WHERE wodate=\"2024-01-08\""
                                          << "1//N";
        // An emptied load letter is stored as bel=-1, and the WK/LG mark and bem_soll of that week
        // stay.
        QTest::newRow("emptied week load keeps the remarks")
            << false << 1 << 2 << "" << "SELECT CONCAT(bel,'/',wklg,'/',bem_soll) FROM wo WHERE wodate=\"2024-01-01\""
            << "-1/WK/Soll";
        // In the injured week 3, "a" stores bel=3 and leaves verletzt and the LG mark as they
        // were.
        QTest::newRow("an injured week keeps its mark when only the load changes")
            << false << 1 << 4 << "a" << "SELECT CONCAT(bel,'/',wklg,'/',verletzt) FROM wo WHERE wodate=\"2024-01-15\""
            << "3/LG/1";
        // A mark in week 5 creates that week's record with bel=-1.
        QTest::newRow("WK/LG mark") << false << 2 << 6 << "LG 2"
                                    << "SELECT CONCAT(bel,'/',wklg) FROM wo WHERE wodate=\"2024-01-29\"" << "-1/LG 2";
    }
    void editsAreStored()
    {
        QFETCH(bool, step25);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e, kGroup, step25);
        // Cells with a Click editor take numbers through EnterNumber, and all other cells take
        // text through EnterText.
        if (g.EditorFor(col, row).kind == TItpEditor::Click)
            g.EnterNumber(col, row, text);
        else
            QVERIFY(g.EnterText(col, row, text));
        QVERIFY(g.Save(*Mysql(), "tester"));
        QCOMPARE(value(check), expected);
        // exercise 2 is not shown and stays as it was
        QCOMPARE(value("SELECT CONCAT(wh,user) FROM ueb WHERE ueb=2"), QString("99orig"));
        // saved is the new base: a second save writes nothing
        QCOMPARE(g.SaveStatements("tester"), QStringList());
    }

    void clearedTargetIsSoftDeleted()
    {
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e);
        // Empties all five cells of exercise 1 in week 2 (row 3).
        for (int c = 5; c <= 9; ++c)
            QVERIFY(g.EnterNumber(c, 3, ""));
        QVERIFY(g.Save(*Mysql(), "tester"));
        // The row stays with WH 30 but is marked del="Y" and stamped with the saving user.
        QCOMPARE(value("SELECT CONCAT(del,user,wh) FROM ueb WHERE ueb=1 AND wodate=\"2024-01-08\""), QString("Ytester30"));
        TItpGrid again;
        load(again, e);
        // A reload shows nothing for the soft-deleted row.
        QCOMPARE(again.Cell(5, 3), QString());
    }

    void remarkStored()
    {
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e);
        // The quotes in the remark exercise quoting on the save path.
        g.Remark = "Höhentraining \"Kienbaum\"";
        // Assigning Remark directly counts as a modification, without any cell edit.
        QVERIFY(g.Modified());
        QVERIFY(g.Save(*Mysql(), "tester"));
        QCOMPARE(value("SELECT CONCAT(bem,'/',user) FROM maz_sp"), QString("Höhentraining \"Kienbaum\"/tester"));
    }

    void complexView()
    {
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e, ItpComplexGroup);
        QVERIFY(g.ComplexView());
        // The complex view has 31 columns. Complexes K1 to K7 start at columns 8, 11, 14, 17, 20,
        // 23 and 26, each followed by two more columns.
        QCOMPARE(g.ColCount(), 31);
        // week 1: exercises 1 (40) and 2 (99) make K1 by sum
        QCOMPARE(g.Cell(8, 2), QString("139"));
        QCOMPARE(g.Cell(10, 2), QString("139"));
        QCOMPARE(g.Cell(5, 2), QString("139"));
        // editing K1 60 and K2 20 in week 4 (no targets yet)
        QVERIFY(g.EnterNumber(8, 5, "60"));
        QVERIFY(g.EnterNumber(11, 5, "20"));
        // Column 5 (K1-5) becomes 60 + 20 = 80, and column 3 (K1-7) also becomes 80.
        QCOMPARE(g.Cell(5, 5), QString("80"));
        QCOMPARE(g.Cell(3, 5), QString("80"));
        // The column after each complex WH holds its share of K1-5: 60 / 80 = 75 % and 20 / 80 =
        // 25 %. Column 6 shows their total of 100.
        QCOMPARE(g.Cell(9, 5), QString("75"));
        QCOMPARE(g.Cell(12, 5), QString("25"));
        QCOMPARE(g.Cell(6, 5), QString("100"));
        // the editor of a K WH cell starts at its exercise sum down to a multiple of 5
        QCOMPARE(g.EditorFor(8, 3).startValue, QString("55"));
        QCOMPARE(g.EditorFor(14, 3).startValue, QString("25"));
        // The percentage columns have no editor.
        QCOMPARE(g.EditorFor(9, 3).kind, TItpEditor::None);
        QVERIFY(g.Save(*Mysql(), "tester"));
        Mysql2()->Query("SELECT ueb,wh FROM ueb WHERE wodate=\"2024-01-22\" AND del=\"N\" ORDER BY ueb");
        QStringList rows;
        while (Mysql2()->Next())
            rows << Mysql2()->Field(1) + "=" + Mysql2()->Field(2);
        // K1 and K2 are stored as exercises 101 and 102, with K1-5 as 115 and K1-7 as 117. No
        // exercise targets are written.
        QCOMPARE(rows, QStringList({"101=60", "102=20", "115=80", "117=80"}));
        // Column 9 charts K1 (101), while column 8 charts nothing.
        QCOMPARE(g.ChartCode(9), 101);
        QCOMPARE(g.ChartCode(8), 0);

        // a stored K1-5 target shows while the row has no K1 to K5 values;
        // an edit of the row recomputes and empties it
        target(4, 115, "wh=222");
        TItpGrid s;
        load(s, e, ItpComplexGroup);
        QCOMPARE(s.Cell(5, 6), QString("222"));
        // Column 26 is K7. Entering 10 there recomputes K1-5 as empty and K1-7 as 10.
        QVERIFY(s.EnterNumber(26, 6, "10"));
        QCOMPARE(s.Cell(5, 6), QString());
        QCOMPARE(s.Cell(3, 6), QString("10"));
    }

    void averagesAndPhases()
    {
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e);
        // Empties exercise 1's five columns in all week rows, so only the values set below count.
        for (int c = 5; c <= 9; ++c)
            for (int r = 2; r <= 6; ++r)
                g.SetCell(c, r, QString());
        // (MHG 80, WH 10), (MHG 90, WH 30), (MHG 100, WH empty)
        g.SetCell(6, 2, "80");
        g.SetCell(5, 2, "10");
        g.SetCell(6, 3, "90");
        g.SetCell(5, 3, "30");
        // An MHG without WH counts with weight 1: 80*10 + 90*30 + 100*1 = 3600, divided by 10 + 30
        // + 1 = 41.
        g.SetCell(6, 4, "100");
        QCOMPARE(g.ColumnMean(6, 5), QString("88"));  // 3600 / 41 = 87,8
        // The WH mean only counts weeks that have a value: (10 + 30) / 2 = 20.
        QCOMPARE(g.ColumnMean(5), QString("20"));
        // With AllWeeks set, the divisor is the number of weeks, here 5.
        g.AllWeeks = true;
        QCOMPARE(g.ColumnMean(5), QString("8"));  // 40 over all five weeks
        g.AllWeeks = false;

        // K1-7 of 100 in every week; K1-5 only in weeks 1 and 5
        for (int r = 2; r <= 6; ++r) {
            g.SetCell(3, r, "100");
            g.SetCell(4, r, QString());
        }
        g.SetCell(4, 2, "60");
        g.SetCell(4, 6, "90");
        // KeyFigures fills KeyFigureHtml with one line per phase and one for the whole macrocycle.
        // Each line holds the number of weeks, the K1-7 mean and the K1-5 mean.
        g.KeyFigures();
        const QString html = g.KeyFigureHtml.join('\n');
        // The K1-5 mean counts empty weeks as 0: GLP (60 + 0) / 2 = 30, LAP 90 / 1 = 90, and MAZ
        // (60 + 90) / 5 = 30.
        QVERIFY(html.contains(">GLP</TD><TD>2</TD><TD>100</TD><TD>30</TD>"));
        QVERIFY(html.contains(">ABP</TD><TD>2</TD><TD>100</TD><TD>0</TD>"));
        QVERIFY(html.contains(">LAP</TD><TD>1</TD><TD>100</TD><TD>90</TD>"));
        QVERIFY(html.contains("<TD>MAZ</TD><TD>5</TD><TD>100</TD><TD>30</TD>"));
        QVERIFY(html.contains("Bemerkung"));

        // a macrocycle without ABP has no ABP line
        run("UPDATE maz SET abp_von=lap_von");
        TItpGrid noAbp;
        load(noAbp, e);
        QVERIFY(!noAbp.KeyFigureHtml.join('\n').contains("ABP"));
    }

    void chartInput()
    {
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e);
        // Column 7 is the BW column of exercise 1, so the caption names TÜ 1.
        const TItpChartInput in = g.ChartInput(7);
        QCOMPARE(in.caption, QString("ITP-Planung TÜ 1"));
        QCOMPARE(in.labels.first(), QString("01."));
        // Week 1, bel 2, shown as letter h.
        QCOMPARE(in.belMarks.first(), QString("1;2;h"));
        QCOMPARE(in.wklgMarks.first(), QString("1;92;WK"));
        // Week 1 carries its SG/Anz 2/3, week 2's 1/1 carries no suffix, and week 3 has no BW.
        QCOMPARE(in.bw.mid(0, 3), QStringList({"102;2/3", "100", ""}));
        QCOMPARE(g.ChartInput(0).caption, QString("ITP-Planung TÜ 1"));
        QCOMPARE(g.ChartInput(3).caption, QString("ITP-Planung K1-7"));
        TItpGrid c;
        load(c, e, ItpComplexGroup);
        // In the complex view, the chart for column 8 is hidden.
        QVERIFY(c.ChartInput(8).hide);
    }

    void navigation_data()
    {
        QTest::addColumn<bool>("complex");
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // E and C only name the view in the rows below.
        const bool E = false, C = true;
        // five weeks: week rows 2 to 6; exercise view 47 columns, complex view 31
        QTest::newRow("Enter goes down") << E << int(Qt::Key_Return) << QPoint(5, 2) << QPoint(5, 3);
        QTest::newRow("Enter from the last week wraps right") << E << int(Qt::Key_Return) << QPoint(5, 6) << QPoint(6, 2);
        // Column 44 is the last exercise column (20's Anz). From the last week, Enter stays put
        // but still reports a handled key.
        QTest::newRow("Enter never reaches the arrows") << E << int(Qt::Key_Return) << QPoint(44, 6) << QPoint(44, 6);
        // Key_Down behaves like Enter. In the complex view a wrap moves to the next complex, three
        // columns on.
        QTest::newRow("complex Enter wraps three right") << C << int(Qt::Key_Down) << QPoint(8, 6) << QPoint(11, 2);
        QTest::newRow("Up from the first week goes left") << E << int(Qt::Key_Up) << QPoint(6, 2) << QPoint(5, 2);
        QTest::newRow("Up stays in column 1") << E << int(Qt::Key_Up) << QPoint(1, 2) << QPoint(1, 2);
        QTest::newRow("Left") << E << int(Qt::Key_Left) << QPoint(6, 4) << QPoint(5, 4);
        QTest::newRow("Left from column 1 goes up") << E << int(Qt::Key_Left) << QPoint(1, 4) << QPoint(1, 3);
        QTest::newRow("Right") << E << int(Qt::Key_Right) << QPoint(5, 4) << QPoint(6, 4);
        QTest::newRow("Right from the last exercise column wraps down")
            << E << int(Qt::Key_Right) << QPoint(44, 4) << QPoint(1, 5);
        QTest::newRow("complex Right three columns") << C << int(Qt::Key_Right) << QPoint(8, 4) << QPoint(11, 4);
        QTest::newRow("complex Right from K7 wraps down") << C << int(Qt::Key_Right) << QPoint(26, 4) << QPoint(1, 5);
    }
    void navigation()
    {
        QFETCH(bool, complex);
        QFETCH(int, key);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e, complex ? ItpComplexGroup : kGroup);
        int col = from.x(), row = from.y();
        QVERIFY(g.Navigate(key, col, row));
        QCOMPARE(QPoint(col, row), to);
        // A key that is not a navigation key returns false.
        QVERIFY(!g.Navigate(Qt::Key_A, col, row));
    }

    void oneWeekMacrocycle()
    {
        // The cycle ends in its first week and has no ABP or LAP, so only one week row remains.
        run("UPDATE maz SET bis=\"2024-01-01\",abp_von=NULL,lap_von=NULL");
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e, ItpComplexGroup);
        QCOMPARE(g.RowCount(), 5);
        // With one week there is nothing to swap, so the complex view has no arrows in columns 29
        // and 30.
        QVERIFY(!g.HasSwapNext(29, 2) && !g.HasSwapPrev(30, 2));
        int col = 8, row = 2;
        QVERIFY(g.Navigate(Qt::Key_Return, col, row));
        QCOMPARE(QPoint(col, row), QPoint(9, 2));
    }

    void undoReturnsToTheOpeningState()
    {
        TMazObj e(TSharedConnection{Mysql()});
        TItpGrid g;
        load(g, e);
        const QStringList before = snapshot();
        // The backup is taken before any edit. Every restore below returns to this state.
        ItpMakeBackup(e.Db1(), kSpid, g.Start(), g.End());
        QVERIFY(g.EnterNumber(5, 2, "77"));
        // Column 25 is the WH of exercise 13 in week 4, a row that does not exist yet.
        QVERIFY(g.EnterNumber(25, 5, "12"));  // exercise 13, a new row
        QVERIFY(g.EnterText(1, 6, "g"));
        QVERIFY(g.Save(*Mysql(), "tester"));
        QVERIFY(g.EnterNumber(5, 2, "78"));
        QVERIFY(g.Save(*Mysql(), "tester"));
        QVERIFY(snapshot() != before);
        // A single restore undoes both saves, including the newly inserted row.
        ItpRestoreBackup(e.Db1(), kSpid, g.Start(), g.End());
        QCOMPARE(snapshot(), before);
        // any number of times
        ItpRestoreBackup(e.Db1(), kSpid, g.Start(), g.End());
        QCOMPARE(snapshot(), before);
        // Dropping the backup must leave no error on the first database.
        ItpDropBackup(e.Db1());
        QVERIFY(e.Db1().LastError().isEmpty());
    }

    void swapWeeks()
    {
        // weeks 1 and 2, with and without the week records
        const QString rowsSql = "SELECT CONCAT(wodate,':',ueb,'=',wh) FROM ueb WHERE spi=\"S\" ORDER BY wodate,ueb";
        auto rows = [&] {
            QStringList out;
            Mysql2()->Query(rowsSql);
            while (Mysql2()->Next())
                out << Mysql2()->Field(1);
            return out;
        };
        TMysqlObj& db = *Mysql();
        // With false, only the target rows of weeks 1 and 2 trade dates. The week record with
        // bel=2 stays in week 1.
        QVERIFY(ItpSwapWeeks(db, kSpid, kWeeks[0], kWeeks[1], false));
        QCOMPARE(rows(), QStringList({"2024-01-01:1=30", "2024-01-01:3=25", "2024-01-08:1=40", "2024-01-08:2=99",
                                      "2024-01-15:117=300"}));
        QCOMPARE(value("SELECT wodate FROM wo WHERE bel=2"), QString("2024-01-01"));
        // Moved target rows get a fresh korrektur2 stamp.
        QVERIFY(value("SELECT korrektur2 FROM ueb WHERE ueb=3") != "2001-01-01 00:00:00");
        // Swapping back with week records returns the targets and moves the bel=2 record to week
        // 2.
        QVERIFY(ItpSwapWeeks(db, kSpid, kWeeks[1], kWeeks[0], true));
        QCOMPARE(value("SELECT wodate FROM wo WHERE bel=2"), QString("2024-01-08"));
        QCOMPARE(value("SELECT wh FROM ueb WHERE ueb=1 AND wodate=\"2024-01-01\""), QString("40"));
        QVERIFY(Messages().Texts.isEmpty());

        // an occupied placeholder week swaps nothing
        const QStringList before = snapshot();
        // A week record on the placeholder date makes the swap refuse. The tables stay unchanged
        // and exactly one message is raised.
        run("INSERT wo SET spid=" + q(kSpid) + ",wodate=\"1980-01-01\",bel=1");
        const QStringList withPlaceholder = snapshot();
        QVERIFY(!ItpSwapWeeks(db, kSpid, kWeeks[0], kWeeks[1], true));
        QCOMPARE(snapshot(), withPlaceholder);
        QCOMPARE(Messages().Texts.size(), 1);
        run("DELETE FROM wo WHERE wodate=\"1980-01-01\"");
        // Removing the placeholder record restores the state from before it, which shows the
        // refused swap wrote nothing.
        QCOMPARE(snapshot(), before);

        // a failure half-way (the week records refuse to move) is completed
        // from the swapped rows spelled out: both weeks end swapped, targets
        // and week records, never half
        Messages().Clear();
        // The trigger refuses every update that would move a week record onto 2024-01-01.
        run("CREATE TRIGGER itp_refuse BEFORE UPDATE ON wo FOR EACH ROW BEGIN IF NEW.wodate=\"2024-01-01\" THEN "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END");
        // Before the swap, the bel=2 record sits on 2024-01-08 after the earlier swaps.
        QCOMPARE(value("SELECT GROUP_CONCAT(wodate ORDER BY wodate) FROM wo"), QString("2024-01-08,2024-01-15"));
        const bool swapped = ItpSwapWeeks(db, kSpid, kWeeks[0], kWeeks[1], true);
        // The trigger is dropped before any check, so a failed QVERIFY cannot leave it in place
        // for later slots.
        run("DROP TRIGGER itp_refuse");
        QVERIFY(swapped);
        QCOMPARE(rows(), QStringList({"2024-01-01:1=30", "2024-01-01:3=25", "2024-01-08:1=40", "2024-01-08:2=99",
                                      "2024-01-15:117=300"}));
        QCOMPARE(value("SELECT GROUP_CONCAT(wodate ORDER BY wodate) FROM wo"), QString("2024-01-01,2024-01-15"));
        QCOMPARE(value("SELECT bel FROM wo WHERE wodate=\"2024-01-01\""), QString("2"));
        QVERIFY(Messages().Texts.isEmpty());
    }

    void deleteByParts_data()
    {
        QTest::addColumn<bool>("weekRecords");
        QTest::addColumn<bool>("complexes");
        QTest::addColumn<bool>("exercises");
        QTest::addColumn<QString>("live");
        // Each expected value has the form "live ueb numbers|live wo dates". Week records remove
        // all wo rows, complexes remove exercise 117, and exercises remove 1, 2 and 3.
        QTest::newRow("week records") << true << false << false << "1,1,2,3,117|";
        QTest::newRow("complex targets") << false << true << false << "1,1,2,3|2024-01-01,2024-01-15";
        QTest::newRow("exercise targets") << false << false << true << "117|2024-01-01,2024-01-15";
        QTest::newRow("all") << true << true << true << "|";
    }
    void deleteByParts()
    {
        QFETCH(bool, weekRecords);
        QFETCH(bool, complexes);
        QFETCH(bool, exercises);
        QFETCH(QString, live);
        // a row of another macrocycle's weeks stays
        target(0, 5, "wh=1");
        // Moves exercise 5 to the week before kWeeks[0], outside the deleted range.
        run("UPDATE ueb SET wodate=\"2023-12-25\" WHERE ueb=5");
        ItpDeleteParts(*Mysql(), kSpid, kWeeks[0], kWeeks[4], "tester", weekRecords, complexes, exercises);
        const QString ueb = value("SELECT GROUP_CONCAT(ueb ORDER BY ueb) FROM ueb WHERE del=\"N\" AND ueb<>5");
        const QString wo = value("SELECT GROUP_CONCAT(wodate ORDER BY wodate) FROM wo WHERE del=\"N\"");
        QCOMPARE(ueb + "|" + wo, live);
        QCOMPARE(value("SELECT del FROM ueb WHERE ueb=5"), QString("N"));
        if (exercises)
            QCOMPARE(value("SELECT user FROM ueb WHERE ueb=1 LIMIT 1"), QString("tester"));
    }

    void chartFigures()
    {
        // WH bars 40, 50 and 60 in weeks 1 to 3
        const TItpChartSeries wh = {{1, 40, 40}, {2, 50, 50}, {3, 60, 60}};
        // 150 is the sum and 50 the mean. The last figure, 10,0, is the per-week rise from 40 to
        // 60 over two steps.
        QCOMPARE(ItpWhFigures(wh), QString("150 / 50 / 10,0"));
        QCOMPARE(ItpWhFigures({}), QString());
        const TItpChartSeries bw = {{1, 100, 100}, {2, 105, 105}, {3, 110.4, 110.4}};
        // The mean 315,4 / 3 rounds to 105, and the maximum 110,4 shows as 110. The last figure,
        // 5,2, matches a least-squares slope per week.
        QCOMPARE(ItpBwFigures(bw), QString("105 / 110 / 5,2"));
        // MHG weighted by the WH of its week, week 4 without a bar counts once
        const TItpChartSeries mhg = {{1, 80, 80}, {2, 85, 85}, {4, 90, 90}};
        // (80*40 + 85*50 + 90*1) / 91 = 82,9 gives 83. 90 is the top MHG and 90 / 110,4 gives 82
        // %. The least-squares slope over weeks 1, 2 and 4 is 15 / 4,67 = 3,2.
        QCOMPARE(ItpMhgFigures(mhg, wh, bw), QString("83 / 90 (82 %) / 3,2"));
        // without a positive BW the label keeps its text
        QCOMPARE(ItpMhgFigures(mhg, wh, {}), QString());
    }

    void chartWritesOnlyWhatMoved()
    {
        // week 2 of exercise 1: BW 100 with sets; week 4: no row yet
        const TItpChartSeries wh = {{1, 40, 40}, {2, 0.3, 30}, {4, 12, NaN}};
        const TItpChartSeries mhg = {{1, 86, 86}, {2, 80, 80}};
        // Week 1 is drawn at 102,4 from a start of 102. Both are the same rounded value, so
        // nothing is written.
        const TItpChartSeries bw = {{1, 102.4, 102}, {2, 110, 100}, {4, 120, NaN}};
        const QStringList sql = ItpChartSaveStatements(kSpid, 1, kWeeks, wh, mhg, bw, "tester");
        for (const QString& s : sql) {
            Mysql()->Query(s);
            QVERIFY(Mysql()->LastError().isEmpty());
        }
        auto row = [](const QString& week) {
            return value("SELECT CONCAT_WS('/',IFNULL(wh,'-'),IFNULL(mhg,'-'),IFNULL(bw,'-'),IFNULL(bwsg,'-'),"
                         "IFNULL(bwsganz,'-'),del) FROM ueb WHERE ueb=1 AND wodate=\"" + week + "\"");
        };
        // week 1 drawn rounded and not moved: 85,5 and 102,5 stay
        QCOMPARE(row(kWeeks[0]), QString("40/855/1025/2/3/N"));
        // dragged to (nearly) 0: the stored WH stays; BW keeps the sets
        QCOMPARE(row(kWeeks[1]), QString("30/800/1100/1/1/N"));
        // a new row: BW with SG and Anz 1
        QCOMPARE(row(kWeeks[3]), QString("12/-/1200/1/1/N"));
        // Exercise 1 now has three rows: weeks 1 and 2 updated in place and week 4 inserted.
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE ueb=1"), QString("3"));
    }
};

LOM_TEST_MAIN(TestItpPlanung)
#include "tst_itpplanung.moc"
