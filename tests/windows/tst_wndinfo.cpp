/*
 * Tests the exercise info windows of the entry forms against a test database. Rows go into te_ueb,
 * ueb, wo, maz and maz_sp through the second connection. The history items, axis ranges, chart
 * series and set labels are then read back and compared. init empties those tables and the
 * "FEinstellungen" ini section before each test, so no test depends on another's data. Window
 * tests open an entry window and toggle the chart or history window with its button. They return
 * focus to the entry window before typing, and read series through helpers that flatten them into
 * "x:y" strings or marker texts.
 */
#include "entrysupport.h"

#include "ete.h"
#include "eueb.h"
#include "inifile.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "teclickedit.h"
#include "teidlistbox.h"
#include "teuebedit.h"
#include "uebinfo.h"
#include "wndinfo.h"

#include <QPushButton>
#include <QScrollBar>
#include "chart.h"

#include <memory>

namespace {

// An id with "_", which a pattern would match to "axb" too.
const QString kSpid = QStringLiteral("a_b");
const QString kWeek = QStringLiteral("2008-01-28");  // Monday of week 05/2008

// The points of a series as "x:y", in x order.
QStringList points(TFWndInfo* info, const QString& name)
{
    QStringList out;
    // Serie gives null for an unknown name; the single "no <name>" entry then makes a failing
    // QCOMPARE show which series is missing instead of an empty list.
    QCPAbstractPlottable* p = info->Serie(name);
    if (!p)
        return {"no " + name};
    // Only graphs and bars are read, each walking its data container in key order; any other
    // plottable type yields an empty list.
    if (auto* g = qobject_cast<QCPGraph*>(p))
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
            out << QString::number(it->key) + ":" + QString::number(it->value);
    if (auto* b = qobject_cast<QCPBars*>(p))
        for (auto it = b->data()->constBegin(); it != b->data()->constEnd(); ++it)
            out << QString::number(it->key) + ":" + QString::number(it->value);
    return out;
}

// The texts drawn beside the points of a series.
QStringList texts(TFWndInfo* info, const QString& name)
{
    QCPAbstractPlottable* p = info->Serie(name);
    // Same "no <name>" convention as points, so a missing series and a series without texts
    // compare differently.
    return p ? info->Chart()->MarkenTexte(p) : QStringList{"no " + name};
}

QString range(const QCPAxis* axis)
{
    // QString::number prints whole bounds without decimals, so a range of 0 to 50 reads "0..50".
    return QString::number(axis->range().lower) + ".." + QString::number(axis->range().upper);
}

}  // namespace

class TestWndInfo : public QObject {
    Q_OBJECT

    void run(const QString& sql)
    {
        Mysql2()->Query(sql);
        // QVERIFY2 returns only from this helper, so the caller keeps going after a failed
        // statement, but the test is already marked failed with the error and the SQL in its
        // message.
        QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " " + sql));
    }
    void entry(const QString& spid, const QString& wodate, int tag, int te, int pos, const QString& spi, int ueb,
               const QString& text)
    {
        // Values go into te_ueb by column position; the row starts with "N", which
        // historyHoldsTheTwentyNewest turns to "Y" to delete a row. The first arg call fills %1
        // and %2 together, and each chained arg fills the next lowest marker.
        run(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,%4,%5,\"%6\",\"N\",NOW(),NOW(),\"alt\",%7,\"%8\",0,0)")
                .arg(spid, wodate)
                .arg(tag)
                .arg(te)
                .arg(pos)
                .arg(spi)
                .arg(ueb)
                .arg(text));
    }
    // The chart's week (05/2008) and two weeks before it, outside every
    // macrocycle, with an ITP target, a week load, a competition and the
    // week's plan.
    void chartWeeks()
    {
        // Week 03, two weeks before the chart's week, on day 2.
        entry(kSpid, "2008-01-14", 2, 1, 1, "I", 1, "120002010;130001020");
        entry(kSpid, "2008-01-21", 1, 1, 1, "I", 1, "100003020");
        // Exercise 2 in the same week must not reach the chart of exercise 1.
        entry(kSpid, "2008-01-21", 1, 1, 2, "I", 2, "150003020");  // another exercise
        entry("axb", "2008-01-21", 3, 1, 1, "I", 1, "200001010");  // another athlete
        // The plan row ("P") of the chart's week, drawn as the Plan series at x 11.
        entry(kSpid, kWeek, 1, 1, 1, "P", 1, "110005010");
        // The ITP target of week 04; mhg is kept in tenths, so 950 is drawn as 95.
        run("INSERT ueb SET spid=\"a_b\",wodate=\"2008-01-21\",ueb=1,spi=\"S\",wh=9,mhg=950,bw=950,bwsg=3,bwsganz=3");
        // The week load bel=2 is drawn with the text "h", and wklg "WK" as the competition marker.
        run("INSERT wo SET spid=\"a_b\",wodate=\"2008-01-21\",bel=2,wklg=\"WK\"");
    }
    std::unique_ptr<TFEUeb> openEUeb(const QString& spi)
    {
        // Exercise 1 of the chart's week with the given spi; the caller owns the window through
        // the unique_ptr.
        auto w = std::make_unique<TFEUeb>(nullptr);
        w->SetExercise({kSpid, kWeek, spi}, 1);
        ShowActive(w.get());
        return w;
    }
    void click(QWidget* w, const char* button)
    {
        auto* b = w->findChild<QPushButton*>(button);
        // A missing, hidden or disabled button fails here, before the click could dereference
        // null.
        QVERIFY(b && b->isVisible() && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The test platform activates every window it shows; a person clicks
    // back into the entry window.
    void backToTheEntry(QWidget* w)
    {
        w->activateWindow();
        QVERIFY(WaitActive(w));
    }
    void retype(QLineEdit* e, const QString& text)
    {
        // The editor gets focus first, and selectAll makes the typed text replace the old content
        // instead of appending to it.
        EnterEditor(e);
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase() { QVERIFY(OpenTestConnections()); }
    void cleanupTestCase() { CloseTestConnections(); }
    void init()
    {
        // Messages from an earlier test would otherwise stay in the shared message list.
        Messages().Clear();
        for (const char* t : {"te_ueb", "ueb", "wo", "maz", "maz_sp"})
            run(QString("DELETE FROM %1").arg(t));
        // Settings stored by an earlier run would otherwise change how the windows open.
        IniFile()->EraseSection("FEinstellungen");
    }

    void historyItem_data()
    {
        QTest::addColumn<QString>("lststbem");
        QTest::addColumn<QString>("item");
        // The item shows the week and weekday, three figures, the steps, and after "#I" the steps
        // joined by ";". Here 110, 103 and 8 follow from 100/3/2 and 110/2/1: the top load,
        // (100·3·2+110·2·1)/8 = 102.5 shown as 103, and 3·2+2·1 = 8.
        QTest::newRow("figures and steps") << "100003020;110002010"
                                           << "#L04/2008#ZMi#Z110#Z103#Z8#L#L100/3/2 110/2/1#I100/3/2;110/2/1";
        // 102.5 and 97.5 appear in the steps as 102 and 98. The mean (102.5·3+97.5)/4 = 101.25
        // shows as 101.
        QTest::newRow("steps: half kilograms whole, halves to even")
            << "102503010;097501010" << "#L04/2008#ZMi#Z103#Z101#Z4#L#L102/3/1 98/1/1#I102/3/1;98/1/1";
        QTest::newRow("all repetitions failed still count for BW, UG is left out")
            << "100003010;120001011" << "#L04/2008#ZMi#Z120#Z105#Z4#L#L100/3/1 120/1/1#I100/3/1;120/1/1";
        QTest::newRow("no repetitions: no mean") << "100000000" << "#L04/2008#ZMi#Z100#Z#Z0#L#L100/0/0#I100/0/0";
        // An empty notation still gives the week and weekday, with empty figures and a count of 0.
        QTest::newRow("empty notation") << "" << "#L04/2008#ZMi#Z#Z#Z0#L#L#I";
    }
    void historyItem()
    {
        QFETCH(QString, lststbem);
        QFETCH(QString, item);
        // tag 3 in the week of Monday 2008-01-21 gives "Mi" and week "04/2008".
        QCOMPARE(ExerciseHistoryItem("2008-01-21", 3, lststbem), item);
    }

    void historyHoldsTheTwentyNewest()
    {
        // 25 weeks, two days each; plan rows, deleted rows, other exercises
        // and the athlete whose id the pattern would match stay out
        QDate monday(2007, 7, 2);
        // 25 Mondays from 2007-07-02; the last one, i = 24, falls in week 51/2007.
        for (int i = 0; i < 25; ++i, monday = monday.addDays(7)) {
            const QString d = monday.toString("yyyy-MM-dd");
            // The loads rise with i, so the newest week reads 62 on day 2 and 72 on day 4.
            entry(kSpid, d, 2, 1, 1, "I", 1, QString("%1003010").arg(600 + i, 4, 10, QChar('0')));
            entry(kSpid, d, 4, 2, 1, "I", 1, QString("%1003010").arg(700 + i, 4, 10, QChar('0')));
            entry(kSpid, d, 5, 1, 1, "P", 1, "090003010");
            entry(kSpid, d, 5, 1, 2, "I", 7, "090003010");
            entry("axb", d, 6, 1, 1, "I", 1, "099903010");
        }
        // Only this row uses tag 7, so the UPDATE below deletes it alone.
        entry(kSpid, "2008-01-14", 7, 1, 1, "I", 1, "099903010");
        run("UPDATE te_ueb SET del=\"Y\" WHERE tag=7");
        const QStringList items = ExerciseHistoryItems(*Mysql(), kSpid, 1);
        QCOMPARE(items.size(), HistoryLength);
        // newest week first, within it the later day
        QVERIFY2(items[0].startsWith("#L51/2007#ZDo#Z72#Z"), qPrintable(items[0]));
        QVERIFY2(items[1].startsWith("#L51/2007#ZDi#Z62#Z"), qPrintable(items[1]));
        QVERIFY2(items[19].startsWith("#L42/2007#ZDi#Z"), qPrintable(items[19]));
        for (const QString& item : items)
            QVERIFY2(!item.contains("#Z99") && !item.contains("#Z90"), qPrintable(item));
    }

    // The axis ranges of the chart, read from the plot.
    void axisRules_data()
    {
        QTest::addColumn<QStringList>("weeks");  // steps of the weeks before the entry's week
        QTest::addColumn<int>("itpMhg");           // ITP MHG of the week before, 0 none
        QTest::addColumn<QString>("loads");
        QTest::addColumn<QString>("volume");
        QTest::newRow("light loads still reach 100, small volume 40")
            << QStringList{"060003010"} << 0 << "50..110" << "0..50";
        // With loads 100 and 150 the axis runs from 90 to 160.
        QTest::newRow("the lowest load one ten below, the highest 10 above")
            << QStringList{"100003010", "150002010"} << 0 << "90..160" << "0..50";
        QTest::newRow("a large volume") << QStringList{"100010050"} << 0 << "90..110" << "0..60";
        // With an ITP of 75 and a load of 120 the axis runs from 60 to 130.
        QTest::newRow("the ITP counts on the load axis") << QStringList{"120003010"} << 75 << "60..130" << "0..50";
    }
    void axisRules()
    {
        QFETCH(QStringList, weeks);
        QFETCH(int, itpMhg);
        QFETCH(QString, loads);
        QFETCH(QString, volume);
        // The weeks fill the Mondays directly before kWeek, the last one being the week of
        // 2008-01-21.
        QDate monday = QDate::fromString(kWeek, "yyyy-MM-dd").addDays(-7 * int(weeks.size()));
        for (const QString& steps : weeks) {
            entry(kSpid, monday.toString("yyyy-MM-dd"), 1, 1, 1, "I", 1, steps);
            monday = monday.addDays(7);
        }
        // The ITP row goes into the week before; mhg is stored in tenths, hence the factor 10.
        if (itpMhg > 0)
            run(QString("INSERT ueb SET spid=\"a_b\",wodate=\"2008-01-21\",ueb=1,spi=\"S\",wh=9,mhg=%1,bw=%1,"
                        "bwsg=3,bwsganz=3")
                    .arg(itpMhg * 10));
        // The window is never shown; Info_Laden fills the chart directly.
        TFEUeb w(nullptr);
        w.InfoFenster()->Info_Laden(kWeek, kSpid, 1);
        QCOMPARE(range(w.InfoFenster()->Chart()->yAxis), loads);
        QCOMPARE(range(w.InfoFenster()->Chart()->yAxis2), volume);
    }

    void setLabel_data()
    {
        QTest::addColumn<int>("sg");
        QTest::addColumn<int>("anz");
        QTest::addColumn<int>("ug");
        QTest::addColumn<QString>("label");
        // "/anz" appears only when anz exceeds 1, "-ug" only when ug exceeds 0, and a lone single
        // gives an empty label.
        QTest::newRow("single") << 1 << 1 << 0 << "";
        QTest::newRow("single failed") << 1 << 1 << 1 << "-1";
        QTest::newRow("singles in sets") << 1 << 3 << 0 << "1/3";
        QTest::newRow("triple") << 3 << 1 << 0 << "3";
        QTest::newRow("triples in sets, some failed") << 3 << 2 << 1 << "3/2-1";
    }
    void setLabel()
    {
        QFETCH(int, sg);
        QFETCH(int, anz);
        QFETCH(int, ug);
        QFETCH(QString, label);
        QCOMPARE(InfoSetLabel(sg, anz, ug), label);
    }

    // Outside every macrocycle the chart holds the eleven weeks up to the
    // entry's week; the week's plan follows every save of the entry window.
    void chartOfElevenWeeksWithThePlan()
    {
        chartWeeks();
        auto w = openEUeb("P");
        TFWndInfo* info = w->InfoFenster();
        // The info window stays hidden until BChart is clicked.
        QVERIFY(!info->isVisible());
        click(w.get(), "BChart");
        QVERIFY(info->isVisible());
        QCOMPARE(info->windowTitle(), QString("TÜ 1"));
        // Showing the chart activated it, so focus goes back before the entry is used.
        backToTheEntry(w.get());
        TKvrChart* chart = info->Chart();
        // Eleven weeks sit at x 1 to 11, and the axis reaches 0 and 12.
        QCOMPARE(range(chart->xAxis), QString("0..12"));
        QCOMPARE(info->Daten().weeks.size(), 11);
        QCOMPARE(info->Daten().weeks.first(), QString("47."));
        QCOMPARE(info->Daten().weeks.last(), QString("05."));
        // Weeks 03 and 04 are at x 9 and 10; exercise 2 and the athlete "axb" add nothing.
        QCOMPARE(points(info, "Ist WH"), (QStringList{"9:4", "10:6"}));
        QCOMPARE(points(info, "Ist MHG"), (QStringList{"9:125", "10:100"}));
        QCOMPARE(points(info, "Ist BW"), (QStringList{"9:130", "10:100"}));
        QCOMPARE(texts(info, "Ist BW"), (QStringList{"1/2", "3/2"}));
        QCOMPARE(points(info, "ITP MHG"), QStringList{"10:95"});
        QCOMPARE(points(info, "ITP BW"), QStringList{"10:95"});
        QCOMPARE(texts(info, "Belastung"), QStringList{"h"});
        QCOMPARE(points(info, "Belastung"), QStringList{"10:2"});
        QCOMPARE(texts(info, "WK/LG"), QStringList{"WK"});
        QCOMPARE(points(info, "WK/LG"), QStringList{"10:92"});
        QCOMPARE(range(chart->yAxis2), QString("0..50"));
        // 10 below the lowest drawn load (95, the ITP) and 10 above the highest (130), in whole
        // tens.
        QCOMPARE(range(chart->yAxis), QString("80..140"));
        QCOMPARE(points(info, "Plan WH"), QStringList{"11:5"});
        QCOMPARE(points(info, "Plan MHG"), QStringList{"11:110"});
        QCOMPARE(points(info, "Plan BW"), QStringList{"11:110"});
        QCOMPARE(texts(info, "Plan BW"), QStringList{"5"});

        // a change of the plan row is drawn at once
        TUebEintragObj* r = w->Eintraege()[0];
        retype(r->Sg()[0], "8");
        // Typing alone moves the plan point; no save is made first.
        QCOMPARE(points(info, "Plan WH"), QStringList{"11:8"});
        QCOMPARE(texts(info, "Plan BW"), QStringList{"8"});
        // A second click hides the chart again.
        click(w.get(), "BChart");
        QVERIFY(!info->isVisible());
    }

    void chartOfAMacrocycle()
    {
        chartWeeks();
        // The macrocycle covers the weeks 02 to 07, so the chart shows those six weeks instead of
        // eleven.
        run("INSERT maz SET id=\"M1\",bez=\"Saison\",von=\"2008-01-07\",bis=\"2008-02-17\"");
        run("INSERT maz_sp SET mazid=\"M1\",spid=\"a_b\"");
        TMazObj maz(TSharedConnection{Mysql()});
        const TInfoChart c = LoadInfoChart(maz, kWeek, kSpid, 1);
        QCOMPARE(c.weeks, (QStringList{"02.", "03.", "04.", "05.", "06.", "07."}));
        // weekIndex is 4 for week 05, which stands at list index 3.
        QCOMPARE(c.weekIndex, 4);
        // Elements 1 and 2 hold weeks 03 and 04 with 4 and 6, the same as in the eleven-week
        // chart.
        QCOMPARE(c.wh.mid(1, 2), (QVector<double>{4, 6}));
        // a week without plan draws its points at 0
        const TInfoPlan p = LoadInfoPlan(maz, "2008-02-04", kSpid, 1);
        QCOMPARE(p.wh, 0.0);
        QCOMPARE(p.bw, 0.0);
        // Loading the chart selected the athlete's macrocycle M1.
        QCOMPARE(maz.Mazid(), QString("M1"));
    }

    // The history of the training-unit entry follows its current row, and a
    // double click hands a use's steps to that row.
    void historyFollowsTheRowAndHandsOver()
    {
        entry(kSpid, "2008-01-21", 1, 1, 1, "I", 1, "102503020;110001010");
        entry(kSpid, "2008-01-21", 1, 1, 2, "I", 2, "150003020");
        // The unit's first row is exercise 2 and its second exercise 1, so row2 shows exercise 1.
        entry(kSpid, kWeek, 3, 1, 1, "I", 2, "140002010");
        entry(kSpid, kWeek, 3, 1, 2, "I", 1, "080005010");
        auto w = std::make_unique<TFETE>(nullptr);
        w->SetUnit({kSpid, kWeek, "I", 3, 1});
        ShowActive(w.get());
        TFWndInfo2* history = w->VerlaufFenster();
        click(w.get(), "BInfo");
        QVERIFY(history->isVisible());
        QCOMPARE(history->AWListe()->count(), 0);  // no current row yet

        TTEEintragObj* row2 = w->Eintraege()[1];
        backToTheEntry(w.get());
        EnterEditor(row2->Sg()[0]);
        QCOMPARE(history->windowTitle(), QString("Anwendung TÜ 1 (Ist)"));
        QCOMPARE(history->Aufrufer(), 1);
        // The two uses of exercise 1 are the row of week 04 and this unit's own row.
        QCOMPARE(history->AWListe()->count(), 2);
        EnterEditor(w->Eintraege()[0]->Sg()[0]);
        QCOMPARE(history->windowTitle(), QString("Anwendung TÜ 2 (Ist)"));
        EnterEditor(row2->Sg()[0]);
        QCOMPARE(history->windowTitle(), QString("Anwendung TÜ 1 (Ist)"));

        // the older use, with a half kilogram that is handed over whole
        TTeIDListBox* list = history->AWListe();
        // Item 1, the older use from week 04, shows its 102.5 step as 102.
        QCOMPARE(TTeIDListBox::ItemID(list->item(1)->text()), QString("102/3/2;110/1/1"));
        const QRect rect = list->visualItemRect(list->item(1));
        // The single click selects the item before the double click hands it over.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QVERIFY(list->isEnabled());
        // The handed-over steps are saved to te_ueb with 102 stored whole, not the original 102.5.
        QCOMPARE(Mysql2()->QueryValue("SELECT lststbem FROM te_ueb WHERE spid=\"a_b\" AND wodate=\"" + kWeek
                                    + "\" AND tag=3 AND pos=2"),
                 QString("102003020;110001010"));
        QCOMPARE(row2->StufenAnzahl(), 3);
        w->close();
    }

    // The history at the size it opens with: every week whole in its
    // column, the columns in view, and a long list of steps whole, reached
    // by scrolling.
    void historyShowsWeeksAndStepsWhole()
    {
        // Stored sizes and column widths of the history window would otherwise change the layout
        // being measured.
        IniFile()->EraseSection("FWndInfo2");
        const QString steps = "100003020;110003020;120002020;125001020;130001010;135001010;140001010;145001010";
        // The newer use, with eight steps, becomes item 0.
        entry(kSpid, "2008-12-22", 5, 1, 1, "I", 1, steps);
        entry(kSpid, "2008-01-21", 1, 1, 1, "I", 1, "102503020");
        auto w = std::make_unique<TFETE>(nullptr);
        w->SetUnit({kSpid, kWeek, "I", 3, 1});
        ShowActive(w.get());
        TFWndInfo2* history = w->VerlaufFenster();
        history->Historie_Laden(kSpid, 1, 1);
        click(w.get(), "BInfo");
        // Widths are measured only once the window is exposed.
        QVERIFY(WaitExposed(history));
        TTeIDListBox* list = history->AWListe();
        QCOMPARE(list->count(), 2);
        QVERIFY2(list->ColumnsWidth() <= list->viewport()->width(),
                 qPrintable(QString("%1 > %2").arg(list->ColumnsWidth()).arg(list->viewport()->width())));
        const QFontMetrics fm(list->font());
        QFont bold = list->font();
        bold.setBold(true);
        // Each item is laid out with the list's tab stops and drawn with bold metrics; no segment
        // may end in an ellipsis (U+2026), which would mean it was cut.
        for (int row = 0; row < list->count(); ++row)
            for (const TIDSegmentDraw& d : TTeIDListBox::DrawItem(
                     TTeIDListBox::LayoutItem(list->item(row)->text(), list->TabStops(), 60), QFontMetrics(bold),
                     fm.averageCharWidth()))
                QVERIFY2(!d.Text.endsWith(QChar(0x2026)), qPrintable(d.Text));
        QVERIFY(list->item(0)->text().contains("100/3/2 110/3/2 120/2/2 125/1/2 130/1/1 135/1/1 140/1/1 145/1/1#I"));
        // The visible width plus the horizontal scroll range must reach the full content width, so
        // every step can be scrolled into view.
        LOM_TRY_VERIFY(list->viewport()->width() + list->horizontalScrollBar()->maximum() >= list->ContentWidth());
        // narrowed, the list scrolls to the steps' end and its heads with it
        history->resize(history->width() / 2, history->height());
        LOM_TRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        auto* heads = history->findChild<TTeIDListBox*>("Kopf");
        // The heads list "Kopf" must be scrolled by the same amount as the list.
        QCOMPARE(heads->ScrolledBy(), list->horizontalScrollBar()->value());
        w->close();
    }
};

LOM_WINDOW_TEST_MAIN(TestWndInfo)
#include "tst_wndinfo.moc"
