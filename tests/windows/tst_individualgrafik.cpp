/*
 * Drives the individual chart window through its widgets as a user would, and checks what it draws
 * against the weekly series engine and the competition and norm helpers. initTestCase fills the
 * test database once with athletes, macrocycles, training entries, competitions and norms, and the
 * tests read that data. Before each test, init empties the messages and erases the window's ini
 * section. A window test opens a fresh window with open, picks items with choose, tick and tab,
 * and looks up drawn series by name through Serie. It then compares their points with engineSeries
 * of a TMazObj opened on the same athlete and macrocycle, or with literal values traced from the
 * inserted rows.
 */
#include "entrysupport.h"

#include "individualgrafik.h"
#include "chart.h"
#include "grafikdaten.h"
#include "inifile.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "printer.h"
#include "teunit.h"
#include "lists.h"
#include "teclickedit.h"
#include "teidcombobox.h"
#include "teuebedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <memory>

namespace {

using Punkte = QList<QPair<double, double>>;

// Gives the (key, value) points of a drawn plottable as TKvrChart reads them, in the same shape
// engineSeries builds, so the two compare directly with QCOMPARE.
Punkte punkteVon(const QCPAbstractPlottable* p)
{
    return TKvrChart::Daten(p);
}

// The engine's series of a key as the chart should draw it: (week, value)
// for every week with a value above 0.
Punkte engineSeries(TMazObj& e, TSeries key, const QString& param)
{
    Punkte r;
    // i counts every week the engine steps through, including weeks dropped for a value of 0, so
    // kept points keep their week number: values 0, 5, 7 give {(2,5),(3,7)}.
    int i = 0;
    while (e.NextValue(key, param)) {
        ++i;
        if (e.Value() > 0)
            r.append({double(i), e.Value()});
    }
    return r;
}

// Returns only standard output, decoded in the local 8-bit encoding; standard error is dropped,
// and a program that cannot start yields no text, which the callers' pattern checks then report.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // -1 waits without a timeout, so a hanging tool blocks the test.
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Distinct colours of a picture, sampled: a blank picture has one or two.
int farben(const QImage& bild)
{
    // A set keeps each colour once, and sampling every third pixel in both directions keeps the
    // loop short: a 300x150 picture gives 100x50 samples.
    QSet<QRgb> f;
    for (int x = 0; x < bild.width(); x += 3)
        for (int y = 0; y < bild.height(); y += 3)
            f.insert(bild.pixel(x, y));
    return f.size();
}

}  // namespace

// m_tmp is a temporary directory that lives as long as the test object and receives the printed
// PDF.
class TestIndividualgrafik : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

    // Runs a statement on the second connection and fails the running test with the error text and
    // the statement. QVERIFY2 returns only from this helper, so the caller goes on after a
    // failure, though the test is already marked failed.
    void sql(const QString& s)
    {
        Mysql2()->Query(s);
        QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " " + s));
    }
    void entry(const QString& spid, const QString& wodate, int pos, const QString& spi, int ueb, const QString& steps)
    {
        // Values are placed by position, so their order must follow the te_ueb columns. The
        // arguments go unescaped into double-quoted fields.
        sql(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",1,1,%3,\"%4\",\"N\",NOW(),NOW(),\"t\",%5,\"%6\",0,0)")
                .arg(spid, wodate)
                .arg(pos)
                .arg(spi)
                .arg(ueb)
                .arg(steps));
    }
    void competition(const QString& spid, const QString& datum, int wkart, int gew, int zk)
    {
        // gew and zk are stored as integers; the tests read gew 6950 back as the weight 69.5 and
        // zk 2100 as the total 210.0.
        sql(QString("INSERT wk SET spid=\"%1\",datum=\"%2\",del=\"N\",wkart=%3,wk=\"WK\",gew=%4,zk=%5")
                .arg(spid, datum)
                .arg(wkart)
                .arg(gew)
                .arg(zk));
    }
    void norm(int sex, int akl, int gkl, int zk)
    {
        // %3 is used twice, so gklbez holds the same number as gkl.
        sql(QString("INSERT normen SET sex=%1,akl=%2,gkl=%3,gklbez=\"%3\",zk=%4").arg(sex).arg(akl).arg(gkl).arg(zk));
    }

    // ShowActive shows and activates the window, so the isVisible checks in choose and tick can
    // pass; the unique_ptr deletes the window when the test ends.
    std::unique_ptr<TFIndividualgrafik> open()
    {
        auto w = std::make_unique<TFIndividualgrafik>(nullptr);
        ShowActive(w.get());
        return w;
    }
    template <class T>
    static T* child(QWidget* w, const char* name)
    {
        // findChild searches all descendants by objectName. A missing child only logs a warning
        // and returns null, so every caller checks the pointer.
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qWarning("no child %s", name);
        return c;
    }
    // Chooses the item of a list as a person does in its pop-up.
    static void choose(QWidget* w, const char* name, const QString& caption)
    {
        auto* box = child<QComboBox>(w, name);
        QVERIFY(box && box->isVisible() && box->isEnabled());
        // MatchStartsWith lets the caption be just the leading part of an item's text, such as a
        // surname and first name without the rest of the line.
        const int i = box->findText(caption, Qt::MatchStartsWith);
        QVERIFY2(i >= 0, qPrintable(caption));
        box->setCurrentIndex(i);
    }
    static void tick(QWidget* w, const char* name, bool on)
    {
        auto* b = child<QAbstractButton>(w, name);
        QVERIFY(b && b->isVisible() && b->isEnabled());
        // on the box or the circle, where a person clicks
        if (b->isChecked() != on)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        // Checked after the click, so a click that misses the indicator leaves the state unchanged
        // and fails here.
        QCOMPARE(b->isChecked(), on);
    }
    static void tab(QWidget* w, const QString& title)
    {
        auto* pages = child<QTabWidget>(w, "PageControl");
        // Selects the tab by its text; if no title matches, the current tab stays and the
        // comparison below fails.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == title)
                pages->setCurrentIndex(i);
        QCOMPARE(pages->tabText(pages->currentIndex()), title);
    }

private slots:
    void initTestCase()
    {
        // Every later sql call needs these connections, so this must succeed first.
        QVERIFY(OpenTestConnections());
        SetFXTime(0);
        // two athletes, a four-week and a six-week macrocycle ending together
        sql("INSERT sp SET spid=\"a_b\",del=\"N\",name=\"Bär\",vorname=\"Anna\",sex=1,geb=\"1990-03-01\"");
        sql("INSERT sp SET spid=\"c_d\",del=\"N\",name=\"Dorn\",vorname=\"Carl\",sex=0,geb=\"1988-03-01\"");
        sql("INSERT maz SET id=\"M1\",del=\"N\",bez=\"Aufbau Ö\",kbez=\"A\",von=\"2008-01-07\",bis=\"2008-01-28\","
            "abp_von=\"2008-01-14\",lap_von=\"2008-01-21\",sex=1");
        sql("INSERT maz SET id=\"M2\",del=\"N\",bez=\"Winter\",kbez=\"W\",von=\"2007-12-24\",bis=\"2008-01-28\","
            "abp_von=\"2008-01-07\",lap_von=\"2008-01-21\",sex=0");
        // Links each athlete to one macrocycle and gives the macrocycle's target and competition
        // values for that athlete.
        sql("INSERT maz_sp SET mazid=\"M1\",spid=\"a_b\",del=\"N\",ziel_rei=1250,ziel_sto=1300,wk_rei=900,wk_sto=1200");
        sql("INSERT maz_sp SET mazid=\"M2\",spid=\"c_d\",del=\"N\",ziel_rei=1200,ziel_sto=1500,wk_rei=1100,wk_sto=1400");
        // 100 kg 3x2, 120 kg 2x3 with one failed, 130 kg once; a snatch pull
        entry("a_b", "2008-01-07", 1, "I", 1, "100003020");
        entry("a_b", "2008-01-14", 1, "I", 1, "120002031");
        entry("a_b", "2008-01-14", 2, "I", 6, "090005020");
        entry("a_b", "2008-01-21", 1, "I", 1, "130001010");
        entry("a_b", "2008-01-21", 2, "P", 1, "110002020");
        // the comparison's first week lies before the cut
        entry("c_d", "2007-12-24", 1, "I", 1, "090003030");
        entry("c_d", "2008-01-14", 1, "I", 1, "110002020");
        // The week-2 row (2008-01-14) of the first athlete carries bel=2 and wklg "WK";
        // weeklySeriesAreTheEngines reads these back as the mark "h" and a WK/LG point at week 2.
        sql("INSERT wo SET spid=\"a_b\",wodate=\"2008-01-14\",del=\"N\",bel=2,wklg=\"WK\"");
        // framework targets of M1
        sql("INSERT ueb SET spid=\"M1\",wodate=\"2008-01-14\",ueb=1,spi=\"S\",del=\"N\",wh=10,mhg=700,bw=800");

        // competitions of Eva Fink, born 1985
        sql("INSERT sp SET spid=\"e_f\",del=\"N\",name=\"Fink\",vorname=\"Eva\",sex=1,geb=\"1985-06-01\"");
        // Four results fall in 2006: May 6 (total 200) and May 20 (210) with wkart 1, September 16
        // (205) with wkart 0, and October 14 (230) with wkart 3.
        competition("e_f", "2006-05-06", 1, 6900, 2000);
        competition("e_f", "2006-05-20", 1, 6950, 2100);
        competition("e_f", "2006-09-16", 0, 7000, 2050);
        competition("e_f", "2006-10-14", 3, 7800, 2300);  // BL
        competition("e_f", "2007-06-02", 2, 7400, 950);
        competition("e_f", "2010-03-06", 1, 7450, 2500);
        // an old and a recent result of someone else: the year edits reach them
        sql("INSERT sp SET spid=\"g_h\",del=\"N\",name=\"Gast\",vorname=\"Hugo\",sex=0,geb=\"1960-01-01\"");
        competition("g_h", "1987-05-01", 1, 8000, 2400);
        competition("g_h", "2024-05-01", 1, 8000, 2400);
        // Norms for sex 1: ages 21, 22 and 24 with weight classes 69 and 75; normResults expects
        // age 25 to fall back on the class-24 norm.
        norm(1, 21, 69, 200);
        norm(1, 21, 75, 215);
        norm(1, 22, 75, 245);
        norm(1, 24, 75, 250);
    }
    void cleanupTestCase()
    {
        FreePrinter();
        CloseTestConnections();
    }
    void init()
    {
        // Runs before each test. Emptying the messages lets withoutNormsNothingIsDrawn assert that
        // none were raised, and erasing the section keeps settings stored by one test out of the
        // next.
        Messages().Clear();
        IniFile()->EraseSection("FIndividualgrafik");
    }

    // The drawn lines and bars hold the engine's weekly values, the BW
    // points say how the best load was lifted, and the legend names the set.
    void weeklySeriesAreTheEngines()
    {
        auto w = open();
        choose(w.get(), "spid_1", "Bär, Anna");
        // Choosing the athlete selects their macrocycle without any further step.
        QCOMPARE(child<TTeIDComboBox>(w.get(), "mazid_1")->currentText(), QString("05/2008 Aufbau Ö Frauen"));
        choose(w.get(), "umfang_1", "Wh pro TÜ");
        TKvrChart* c = w->Chart();

        // A reference engine for the same athlete, exercise "1", kind "I" and macrocycle M1 that
        // the window shows, so its series are what the chart must hold.
        TMazObj e(TSharedConnection{Mysql()});
        e.OpenMaz("a_b", "1", "I", "M1", true);
        QCOMPARE(punkteVon(w->Serie("MHG 1")), engineSeries(e, TSeries::mhg, "1"));
        QCOMPARE(punkteVon(w->Serie("BW 1")), engineSeries(e, TSeries::bw, "1"));
        QCOMPARE(punkteVon(w->Serie("Umfang 1")), engineSeries(e, TSeries::wh, "1"));
        // Weeks 1 to 3 hold the best loads 100, 120 and 130; week 4 (2008-01-28) has no entry, so
        // its value 0 is dropped.
        QCOMPARE(punkteVon(w->Serie("BW 1")), (Punkte{{1, 100}, {2, 120}, {3, 130}}));
        // Below the best load the marks give sets and repetitions; "-1" tells of the one failed
        // attempt at 120 kg.
        QCOMPARE(c->MarkenTexte(w->Serie("BW 1")), (QStringList{"100\n3/2", "120\n2/3-1", "130"}));
        QCOMPARE(c->MarkenTexte(w->Serie("MHG 1")), (QStringList{"100", "120", "130"}));

        // the week axis, the week load and the competition mark of week 2
        auto ticker = c->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
        // Weeks 1 to 4 of M1 (from 2008-01-07) are calendar weeks 2 to 5 of 2008; the upper bound
        // of 5 keeps week 4 inside the axis.
        QCOMPARE(ticker->ticks().values(), (QStringList{"02.", "03.", "04.", "05."}));
        QCOMPARE(c->xAxis->range().upper, 5.0);
        QCOMPARE(c->MarkenTexte(w->Serie("Belastung")), QStringList{"h"});
        QCOMPARE(c->MarkenTexte(w->Serie("WK/LG")), QStringList{"WK"});
        QCOMPARE(punkteVon(w->Serie("WK/LG")), (Punkte{{2, 100}}));

        // MHG carries the legend text; the left axis follows the lines
        QCOMPARE(w->Serie("MHG 1")->name(), QString("Anna Bär Aufbau Ö TÜ 1 IST"));
        // Only one plottable carries the legend text, so the legend has one item however many
        // series are drawn.
        QCOMPARE(c->legend->itemCount(), 1);
        // the legend stands above the plot and hides no mark
        c->replot();
        const QRect legend = c->legend->outerRect();
        QVERIFY(c->legend->visible() && !legend.isEmpty());
        QVERIFY(!legend.intersects(c->axisRect()->rect()));
        for (const char* marks : {"WK/LG", "Belastung"})
            for (QCPItemText* t : c->Marken(w->Serie(marks)))
                QVERIFY2(!legend.intersects(TKvrChart::TextRechteck(t).toRect()), marks);
        // The lines run from 100 to 130 kg, and the axis encloses them between 90 and 140.
        QCOMPARE(c->yAxis->range().lower, 90.0);
        QCOMPARE(c->yAxis->range().upper, 140.0);
        QCOMPARE(c->yAxis->label(), QString("Intensität [kg]"));
        QVERIFY(w->Serie("Trend BW 1"));

        // per cent of the macrocycle target, as the engine scales it
        tick(w.get(), "mazziel", true);
        // The engine must get the same reference as the ticked mazziel box and be opened again, so
        // its values are scaled to the macrocycle target as the window's are.
        e.SetBezug("ziel");
        e.OpenMaz("a_b", "1", "I", "M1", true);
        QCOMPARE(punkteVon(w->Serie("BW 1")), engineSeries(e, TSeries::bw, "1"));
        QCOMPARE(w->Serie("MHG 1")->name(), QString("Anna Bär Aufbau Ö TÜ 1 IST MAZ-Ziel"));
        QCOMPARE(c->yAxis->label(), QString("Intensität [%]"));
        // Back to absolute values, so the plan below compares with unscaled numbers.
        tick(w.get(), "absolut", true);

        // the plan has its own values
        tick(w.get(), "plan_1", true);
        // The plan has a value only in week 3.
        QCOMPARE(punkteVon(w->Serie("MHG 1")), (Punkte{{3, 110}}));
        QVERIFY(w->Serie("MHG 1")->name().endsWith(" PLAN"));
    }

    void legendCarrier_data()
    {
        // Each row ticks the two line boxes and names the plottable expected to carry the legend.
        QTest::addColumn<bool>("mhg");
        QTest::addColumn<bool>("bw");
        QTest::addColumn<QString>("carrier");
        QTest::newRow("no lines: the bars") << false << false << "Umfang 1";
        QTest::newRow("BW only: the BW line") << false << true << "BW 1";
        QTest::newRow("both: the MHG line") << true << true << "MHG 1";
    }
    void legendCarrier()
    {
        QFETCH(bool, mhg);
        QFETCH(bool, bw);
        QFETCH(QString, carrier);
        auto w = open();
        choose(w.get(), "spid_1", "Bär, Anna");
        choose(w.get(), "umfang_1", "Komplex 1");
        tick(w.get(), "mhg", mhg);
        tick(w.get(), "bw", bw);
        TKvrChart* c = w->Chart();
        QCOMPARE(c->legend->itemCount(), 1);
        auto* item = qobject_cast<QCPPlottableLegendItem*>(c->legend->item(0));
        QCOMPARE(item->plottable()->objectName(), carrier);
        // The exercise part " TÜ 1" appears in the legend only while a line of that exercise is
        // drawn.
        const QString tue = mhg || bw ? " TÜ 1" : "";
        QCOMPARE(item->plottable()->name(), "Anna Bär Aufbau Ö" + tue + " Komplex 1 IST");
        // the complex counts every exercise of its group
        TMazObj e(TSharedConnection{Mysql()});
        e.OpenMaz("a_b", "0", "I", "M1", true);
        QCOMPARE(punkteVon(w->Serie("Umfang 1")), engineSeries(e, TSeries::k_wh, "101"));
        // The MHG line exists exactly when its box is ticked.
        QCOMPARE(bool(w->Serie("MHG 1")), mhg);
    }

    // A longer comparison loses its first weeks, so the last weeks line up;
    // the exercise chosen on tab 1 holds for tab 2 as well.
    void comparisonIsCutAtItsStart()
    {
        auto w = open();
        choose(w.get(), "spid_1", "Bär, Anna");
        tab(w.get(), "2");
        choose(w.get(), "spid_2", "Dorn, Carl");
        // The second set is drawn only once anzeigen_2 is ticked.
        QVERIFY(!w->Serie("MHG 2"));  // not shown yet
        tick(w.get(), "anzeigen_2", true);
        // M2 runs six weeks from 2007-12-24 and is cut by two to match M1's four: 2008-01-07
        // becomes week 1, so the 2008-01-14 entry of 110 lands on week 2 and the 2007-12-24 entry
        // drops out.
        QCOMPARE(punkteVon(w->Serie("MHG 2")), (Punkte{{2, 110}}));
        // The second set's BW line has no name, so the legend holds one carrier per tab: two
        // items.
        QCOMPARE(w->Serie("BW 2")->name(), QString());
        QCOMPARE(w->Chart()->legend->itemCount(), 2);

        tab(w.get(), "1");
        auto* ueb1 = child<TTeUebEdit>(w.get(), "ueb_1");
        // The exercise typed on tab 1 is copied to tab 2. For exercise 6 the first athlete has
        // only 90 kg in week 2, and the second athlete has no value at all.
        ueb1->setText("6");
        QCOMPARE(child<TTeUebEdit>(w.get(), "ueb_2")->text(), QString("6"));
        QCOMPARE(punkteVon(w->Serie("MHG 1")), (Punkte{{2, 90}}));
        QVERIFY(punkteVon(w->Serie("MHG 2")).isEmpty());
    }

    void frameworkPlanIsDrawnAsItp()
    {
        auto w = open();
        // This list item picks the framework plan instead of an athlete; the window then checks
        // itp_1 and selects M1 by itself.
        choose(w.get(), "spid_1", "Rahmenorientierung");
        QVERIFY(child<QRadioButton>(w.get(), "itp_1")->isChecked());
        QCOMPARE(child<TTeIDComboBox>(w.get(), "mazid_1")->GetID(), QString("M1"));
        QCOMPARE(w->Serie("MHG 1")->name(), QString("Aufbau Ö TÜ 1 RO"));
        // The framework row of week 2 holds mhg=700, drawn as 70.
        QCOMPARE(punkteVon(w->Serie("MHG 1")), (Punkte{{2, 70}}));
    }

    // --- competitions ------------------------------------------------------------

    void competitionPoints_data()
    {
        QTest::addColumn<int>("auswahl");
        QTest::addColumn<bool>("bl");
        QTest::addColumn<QStringList>("totals");
        // the best total of each half-year comes first
        QTest::newRow("all") << 0 << true << QStringList{"210.0", "200.0", "230.0", "205.0"};
        QTest::newRow("half-yearly: the better May total and the autumn's best")
            << 1 << true << QStringList{"210.0", "230.0"};
        QTest::newRow("half-yearly without BL") << 1 << false << QStringList{"210.0", "205.0"};
        QTest::newRow("yearly") << 2 << true << QStringList{"230.0"};
    }
    void competitionPoints()
    {
        QFETCH(int, auswahl);
        QFETCH(bool, bl);
        QFETCH(QStringList, totals);
        TWkParameter p;
        p.spid = "e_f";
        // Only the four 2006 results count; those of 2007 and 2010 lie outside.
        p.von = p.bis = 2006;
        p.auswahl = TWkAuswahl(auswahl);
        // Flag i stands for wkart i (see kindFilter), so the fourth flag decides whether the
        // wkart-3 result of 230 is kept.
        p.filter = WkArtFilter({true, true, true, bl, true, true, true});
        const TWkSerien s = WettkampfSerienLaden(*Mysql(), p);
        QStringList got;
        // Each entry is a ';'-separated record; field 2 is the total as text and field 1 the date
        // key, as the check below shows.
        for (const QString& e : s.zk)
            got << SepField(';', e, 2);
        QCOMPARE(got, totals);
        QCOMPARE(s.name, QString("Fink, Eva"));
        if (auswahl == 0)
            QCOMPARE(SepField(';', s.zk.first(), 1), QString::number(qint64(DateKey(QDate(2006, 5, 20)))));
    }

    void kindFilter()
    {
        QCOMPARE(WkArtFilter({true, false, true, true, false, false, true}), QString(" AND wkart IN (0,2,3,6) "));
        // With no flag set the filter adds no condition at all, rather than an empty IN list.
        QCOMPARE(WkArtFilter({false, false, false, false, false, false, false}), QString());
    }

    void normResults_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("bl");
        QTest::addColumn<QStringList>("first");   // label, norm, best, weight
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QString>("age");
        QTest::newRow("two classes, the heavier one best")
            << 2006 << false << QStringList{"75", "215", "210", "69.5"} << QStringList{"69", "200", "200", "69.0"}
            << "21";
        QTest::newRow("a ticked BL at 78 kg lies above every class")
            << 2006 << true << QStringList{"", "", "", ""} << QStringList{"69", "200", "200", "69.0"} << "21";
        QTest::newRow("one class") << 2007 << false << QStringList{"75", "245", "95", "74.0"}
                                   << QStringList{"", "", "", ""} << "22";
        QTest::newRow("above 23: class 24, real age") << 2010 << false << QStringList{"75", "250", "250", "74.5"}
                                                      << QStringList{"", "", "", ""} << "25";
        QTest::newRow("no competition") << 2008 << false << QStringList{"", "", "", ""} << QStringList{"", "", "", ""}
                                        << "23";
    }
    void normResults()
    {
        QFETCH(int, year);
        QFETCH(bool, bl);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QString, age);
        const TNormErgebnis r =
            NormForYear(*Mysql2(), "e_f", year, WkArtFilter({true, true, true, bl, true, true, true}));
        // Flattens a class into the four strings in the same order as the data columns: label,
        // norm, best, weight.
        const auto fields = [](const TNormKlasse& k) { return QStringList{k.label, k.norm, k.best, k.gewicht}; };
        QCOMPARE(fields(r.klasse[0]), first);
        QCOMPARE(fields(r.klasse[1]), second);
        // The age is the year minus the birth year: 2006 - 1985 = 21; in 2010 it is 25, although
        // the norm comes from class 24.
        QCOMPARE(r.alter, age);
    }

    void axisRanges_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("intensity 54,5 to 120,7") << "int" << 54.5 << 120.7 << 40.0 << 130.0;
        QTest::newRow("intensity 95 rounds to 96 first") << "int" << 95.5 << 99.9 << 80.0 << 109.0;
        QTest::newRow("totals span at least 100") << "zk" << 245.5 << 262.0 << 240.0 << 340.0;
        QTest::newRow("totals wide apart") << "zk" << 180.0 << 301.0 << 180.0 << 320.0;
        QTest::newRow("body weight at least 50 wide") << "gew" << 76.4 << 77.1 << 30.0 << 80.0;
        QTest::newRow("body weight never below 0") << "gew" << 5.0 << 20.0 << 0.0 << 30.0;
        QTest::newRow("body weight wide apart") << "gew" << 56.0 << 109.3 << 40.0 << 110.0;
    }
    void axisRanges()
    {
        QFETCH(QString, rule);
        QFETCH(double, lo);
        QFETCH(double, hi);
        TAchsenBereich b;
        // The rule column picks one of three range functions, and each row gives the data range
        // and the bounds expected back.
        if (rule == "int")
            b = IntensitaetsBereich(lo, hi);
        else if (rule == "zk")
            b = ZweikampfBereich(lo, hi);
        else
            b = KoerpergewichtBereich(lo, hi);
        QTEST(b.min, "min");
        QTEST(b.max, "max");
    }

    // The competition tab: totals as an area on the right axis, the norm
    // marks and lines, red below the norm and green at or above it.
    void competitionChartWithNorms()
    {
        auto w = open();
        tab(w.get(), "Wettkampf");
        choose(w.get(), "spid_wk", "Fink, Eva");
        auto* von = child<TTeClickEdit>(w.get(), "von");
        auto* bis = child<TTeClickEdit>(w.get(), "bis");
        von->setText("2006");
        bis->setText("2010");
        // Unticking BL drops the 2006-10-14 result, which leaves five of the six results from 2006
        // to 2010.
        tick(w.get(), "ChBL", false);
        TKvrChart* c = w->Chart();
        QCPAbstractPlottable* zk = w->Serie("Zweikampf");
        QVERIFY(zk);
        QCOMPARE(zk->valueAxis(), c->yAxis2);
        QCOMPARE(zk->name(), QString("Zweikampfentwicklung Fink, Eva"));
        QCOMPARE(zk->brush().color().alpha(), 128);
        QCOMPARE(punkteVon(zk).size(), 5);
        // The date axis spans the whole first and last year of the edits, from January 1 to
        // December 31.
        QCOMPARE(c->xAxis->range().lower, DateKey(QDate(2006, 1, 1)));
        QCOMPARE(c->xAxis->range().upper, DateKey(QDate(2010, 12, 31)));
        // totals 95 to 250 kg
        QCOMPARE(c->yAxis2->range().lower, 90.0);
        QCOMPARE(c->yAxis2->range().upper, 270.0);
        QCOMPARE(c->yAxis->label(), QString("Körpergewicht [kg]"));
        // Value marks appear only once ChWerte is ticked; the first is the 200 total of
        // 2006-05-06.
        QVERIFY(c->MarkenTexte(zk).isEmpty());
        tick(w.get(), "ChWerte", true);
        QCOMPARE(c->MarkenTexte(w->Serie("Zweikampf")).first(), QString("200.0"));
        QVERIFY(w->NormLinien().isEmpty());

        tick(w.get(), "ChNorm", true);
        // Each mark gives the age class, the weight class, the best total and its distance to the
        // norm: 210 - 215 = -5, and 95 - 245 = -150.
        QCOMPARE(c->MarkenTexte(w->Serie("Normen")),
                 (QStringList{"AK21 75kg 210kg/-5kg", "AK21 69kg 200kg/0kg", "AK22 75kg 95kg/-150kg",
                              "AK25 75kg 250kg/0kg"}));
        // Progress compares each year's best with the one before: 95 - 210 = -115 kg in total and
        // 74.0 - 69.5 = +4,5 kg in weight.
        QCOMPARE(c->MarkenTexte(w->Serie("Fortschritt")),
                 (QStringList{"ZK: 210kg Gew: 69.5kg", "ZK: 95kg/-115kg Gew: 74.0kg/+4,5kg",
                              "ZK: 250kg/+155kg Gew: 74.5kg/+0,5kg"}));
        QStringList lines;
        for (QCPItemLine* l : w->NormLinien())
            lines << QString("%1 %2 %3")
                         .arg(QDateTime::fromSecsSinceEpoch(qint64(l->start->coords().x()), Qt::UTC).date().year())
                         .arg(l->start->coords().y())
                         .arg(l->pen().color() == QColor(0, 128, 0) ? "green" : l->pen().color() == Qt::red ? "red" : "?");
        // Red where the best lies below the norm (210 < 215), green where it reaches it (200 =
        // 200).
        QCOMPARE(lines, (QStringList{"2006 215 red", "2006 200 green", "2007 245 red", "2010 250 green"}));
        QCOMPARE(w->NormLinien().first()->pen().width(), 2);
        // Each norm line spans its year from January 1 to December 31 and is drawn 2 wide.
        QCOMPARE(w->NormLinien().first()->start->coords().x(), DateKey(QDate(2006, 1, 1)));
        QCOMPARE(w->NormLinien().first()->end->coords().x(), DateKey(QDate(2006, 12, 31)));

        // the weekly chart of tab 1 replaces it
        tab(w.get(), "1");
        choose(w.get(), "spid_1", "Bär, Anna");
        QVERIFY(!w->Serie("Normen"));
        QVERIFY(w->NormLinien().isEmpty());
        QVERIFY(w->Serie("MHG 1"));
    }

    // The shipped norm table is empty: no lines, no marks, no failure.
    void withoutNormsNothingIsDrawn()
    {
        // Norms are copied to a temporary table first and put back at the end, so later tests
        // still find them.
        sql("CREATE TEMPORARY TABLE normen_alt SELECT * FROM normen");
        sql("DELETE FROM normen");
        auto w = open();
        tab(w.get(), "Wettkampf");
        choose(w.get(), "spid_wk", "Fink, Eva");
        tick(w.get(), "ChNorm", true);
        QVERIFY(w->NormLinien().isEmpty());
        QVERIFY(w->Chart()->MarkenTexte(w->Serie("Normen")).isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
        sql("INSERT normen SELECT * FROM normen_alt");
    }

    // The year edits reach the years the competitions hold, not only up to 2020.
    void yearEditsTakeTheDatasYears()
    {
        auto w = open();
        tab(w.get(), "Wettkampf");
        choose(w.get(), "spid_wk", "Gast, Hugo");
        auto* von = child<TTeClickEdit>(w.get(), "von");
        auto* bis = child<TTeClickEdit>(w.get(), "bis");
        // For each edit the editor is opened, its text replaced by typed keys, and the focus moved
        // away to commit the year, as a person would do it.
        for (auto [edit, year] : {std::pair{bis, QString("2024")}, std::pair{von, QString("1987")}}) {
            EnterEditor(edit);
            edit->selectAll();
            QTest::keyClicks(edit, year);
            child<QCheckBox>(w.get(), "ChWerte")->setFocus();
            QCOMPARE(edit->text(), year);
        }
        // Both results, of 1987 and of 2024, lie in the range the edits now hold.
        QCOMPARE(punkteVon(w->Serie("Zweikampf")).size(), 2);
    }

    // --- printing and the picture -----------------------------------------------------

    void printsTheChartInLandscape()
    {
        auto w = open();
        choose(w.get(), "spid_1", "Bär, Anna");
        const QString pdf = m_tmp.filePath("grafik.pdf");
        // Printing goes to a PDF file whose path the next call supplies to the file dialog.
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        ChooseFileInDialog(pdf);
        // The old picture is removed, so the checks below read the file this print writes.
        QFile::remove(TFIndividualgrafik::BildDatei());
        QTest::mouseClick(child<QPushButton>(w.get(), "BDrucken"), Qt::LeftButton);

        QVERIFY(TFIndividualgrafik::BildDatei().endsWith("/grafik/dia1.png"));
        const QImage bild(TFIndividualgrafik::BildDatei());
        QVERIFY(!bild.isNull());
        QVERIFY(farben(bild) > 5);

        const QString info = run("pdfinfo", {pdf});
        const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // A width greater than the height means the page is in landscape.
        QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), qPrintable(info));
        QVERIFY2(QRegularExpression("Pages:\\s+1\\b").match(info).hasMatch(), qPrintable(info));
        const QStringList images = run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(images.size(), 3);  // two heading lines, one image
    }

    void offscreenChartIsNotBlank()
    {
        auto w = open();
        choose(w.get(), "spid_1", "Bär, Anna");
        // grab renders the chart widget even offscreen; a blank picture would show only one or two
        // colours.
        const QImage bild = w->Chart()->grab().toImage();
        QVERIFY(bild.width() > 300 && bild.height() > 150);
        QVERIFY(farben(bild) > 5);
    }

    void keysDoNotStepTheLists()
    {
        auto w = open();
        choose(w.get(), "spid_1", "Bär, Anna");
        auto* box = child<TTeIDComboBox>(w.get(), "spid_1");
        box->setFocus();
        const int before = box->currentIndex();
        // Up, Down and a letter that could start a list item must all leave the chosen entry as it
        // was.
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_D);
        QCOMPARE(box->currentIndex(), before);
    }
};

LOM_WINDOW_TEST_MAIN(TestIndividualgrafik)
#include "tst_individualgrafik.moc"
