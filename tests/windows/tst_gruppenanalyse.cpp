/*
 * Tests the group analysis report and its window against the squad data that Create writes into
 * the database. page() writes a parameter section into the configuration file, builds the report
 * from that section and returns its lines. The tests then pick out blocks and lines with the
 * helpers and compare them with rows built by weekRow and athleteLabel. Between them they cover
 * the complex, exercise, volume and intensity tables, pages without athletes, quoted input in the
 * parameters, and the window's controls, saved choices and modal report. After every test no
 * message text may have been shown, and the volume builds must leave no statistik table behind.
 */
#include "squadsupport.h"

#include "gruppenanalyse.h"
#include "reportsections.h"
#include "inifile.h"
#include "teidcombobox.h"
#include "teradiogroup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace squad;

namespace {

// The configuration section that page() writes and that the window fills when it builds a report.
const QString kSection = QStringLiteral("gruppenanalyse");

// The row of an athlete or of the average in a week table: label cells, week
// cells, key-figure cells (the first with the left border).
QString weekRow(const QString& rowClass, const QString& labels, const QStringList& weeks, const QStringList& figures,
                const QString& figureClass)
{
    // rowClass selects the row style (n for an athlete, n_fett for the average); the label cells
    // are passed ready-made because athletes and averages differ there.
    QString r = "<TR class=" + rowClass + " bgColor=#FFFFFF>" + labels;
    for (const QString& w : weeks)
        r += "<TD>" + w + "</TD>";
    // An empty figureClass gives bare key-figure cells, as the average rows have them; figures
    // must hold at least three entries, since three are read.
    const QString cls = figureClass.isEmpty() ? QString() : " class=" + figureClass;
    r += "<TD" + cls + kLeft + ">" + figures[0] + "</TD>";
    r += "<TD" + cls + ">" + figures[1] + "</TD><TD" + cls + ">" + figures[2] + "</TD></TR>";
    return r;
}

QString athleteLabel(const QString& name)
{
    // Athlete names sit in n_left cells with kRight appended, the form the week tables use for
    // names.
    return "<TD class=n_left" + kRight + ">" + name + "</TD>";
}

}  // namespace

class TestGruppenanalyse : public QObject {
    Q_OBJECT

    QStringList page(const TKeys& values)
    {
        // The defaults choose macrocycle G1, exercise 1, complexes on, loads in kg and the overall
        // kind; tests rely on their own entries replacing the defaults of the same name.
        TKeys keys = {{"mazid", "G1"}, {"wkwo", "1"}, {"uebung", "1"}, {"komplex", "1"},
                      {"bezug", "kg"},  {"itp", "I"},  {"art", "gesamt"}};
        // The lambda reads the parameters back out of the configuration file, so every test covers
        // the whole path from the saved section to the HTML.
        return PageWith(kSection, keys + values,
                        [] { return ReportPage(ReadParamSection<TGruppenanalyseParams>(IniFile()), *Mysql(), ReadPageSettings()); });
    }
    // The temporary table of the volume averages is on none of the program's
    // connections after a build.
    bool statistikGone()
    {
        // Errors are silenced for this one query because it is expected to fail; the failure
        // recorded in LastError is the sign that the table is absent. Error display is switched
        // back on right afterwards.
        Mysql2()->SetShowErrors(false);
        Mysql2()->Query("SELECT COUNT(*) FROM statistik");
        Mysql2()->SetShowErrors(true);
        return !Mysql2()->LastError().isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        // Create fills the database these tests read; nothing else runs if it fails.
        QVERIFY(Create(*Mysql()));
    }
    void cleanupTestCase() { CloseTestConnections(); }
    void init() { Messages().Clear(); }
    // Every test must end without a message text, so errors the report shows as messages are
    // caught even when the page itself looks right.
    void cleanup() { QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join(" | "))); }

    // The nine complex tables: framework weeks, the RO row for K 1-7 and K 1-5
    // only, athletes by weight class, the average of those with a value.
    void complexTables()
    {
        const QStringList p = page({});
        QVERIFY(p.contains("<TR><TD class=g_fett>Abschnittsanalyse</TD></TR>"));
        QVERIFY(p.contains("<TR><TD class=n>MAZ Gruppe Männer</TD></TR>"));
        QCOMPARE(CountOf(p, "<FONT class=n_fett_left>Umfangskennziffern K "), 9);
        QCOMPARE(CountOf(p, ">RO</TD>"), 2);
        // The legend of the key figures sits in the third line from the end of the page.
        QVERIFY(p.last(3).first().contains("Wh: 1) Gesamtumfang; 2) Wh pro Wo; 3) durchschnittl. Zuwachs"));

        const QStringList k17 = Block(p, "Umfangskennziffern K 1-7 (Wh/Wo)");
        // The header lists the weeks 05. to 08., then three empty key-figure headings, the first
        // of them carrying the left border.
        QVERIFY2(k17.contains("<TR class=n_fett bgColor=#FFFFFF><TD" + kRight + ">Sportler</TD><TD>05.</TD><TD>06.</TD>"
                              "<TD>07.</TD><TD>08.</TD><TD" + kLeft + "></TD><TD></TD><TD></TD></TR>"),
                 qPrintable(k17.join('\n')));
        QVERIFY(LineWith(k17, {"<TD>WK</TD>"}).size());
        QVERIFY(k17.contains("<TR class=n_fett bgColor=#FFFFFF><TD" + kRight + "></TD><TD></TD><TD></TD><TD></TD>"
                             "<TD>h</TD><TD class=k" + kLeft + ">1)</TD><TD class=k>2)</TD><TD class=k>3)</TD></TR>"));
        // the framework plan's own K 1-7 targets
        QVERIFY(k17.contains("<TR class=n bgColor=#FFFFFF><TD" + kRight + ">RO</TD><TD>30</TD><TD>25</TD><TD>20</TD>"
                             "<TD>10</TD><TD class=k" + kLeft + "></TD><TD class=k></TD><TD class=k></TD></TR>"));
        // 12, 6, 4 repetitions: 22 in all, 7 per training week, 4 less each week
        const QString alpha = weekRow("n", athleteLabel("Alpha"), {"12", "6", "4", ""}, {"22", "7", "-4"}, "n");
        // Beta: 10 + 5 = 15 in two training weeks, 7,5 shown as 8 per week, falling by 5.
        const QString beta = weekRow("n", athleteLabel("Beta"), {"10", "5", "", ""}, {"15", "8", "-5"}, "n");
        // no training: no repetitions, 0 per week, no slope
        const QString gamma = weekRow("n", athleteLabel("Gamma"), {"", "", "", ""}, {"", "0", "0"}, "n");
        // The rows come in the order Alpha, Beta, Gamma, so each must appear after the one before
        // it.
        QVERIFY2(k17.indexOf(alpha) > 0, qPrintable(k17.join('\n')));
        QVERIFY(k17.indexOf(beta) > k17.indexOf(alpha));
        // The average row (second to last) takes each cell over the athletes with a value there:
        // week 05 (12 + 10) / 2 = 11, total (22 + 15) / 2 = 18,5 shown as 19, while Gamma's 0
        // counts per week, (7 + 8 + 0) / 3 = 5, and in the slope, (-4 - 5 + 0) / 3 = -3.
        QVERIFY(k17.indexOf(gamma) > k17.indexOf(beta));
        QVERIFY(!LineWith(k17, {"Delta"}).size());  // not selected
        // week 06: (6 + 5) / 2 = 5,5 -> 6; week 08 without any value stays empty
        QCOMPARE(k17.at(k17.size() - 2),
                 weekRow("n_fett", "<TD" + kRight + ">&#216</TD>", {"11", "6", "4", ""}, {"19", "5", "-3"}, ""));

        // K 1-5 has no targets of its own: the sum of the framework's exercises
        QVERIFY(LineWith(Block(p, "Umfangskennziffern K 1-5 (Wh/Wo)"), {">RO</TD><TD>20</TD><TD>20</TD><TD>20</TD><TD>20<"})
                    .size());
        // Only the two summed tables have an RO row; the table of K 1 has none.
        QVERIFY(!LineWith(Block(p, "Umfangskennziffern K 1 (Wh/Wo)"), {">RO</TD>"}).size());
    }

    // The week tables of one exercise: WH without, MHG and BW with RO row.
    void exerciseTables()
    {
        // komplex 0 switches from the complex tables to the tables of the single exercise 1.
        const QStringList p = page({{"komplex", "0"}});
        QVERIFY(p.contains("<BR><FONT class=n_fett_left>Umfangskennziffern WH/WO TÜ 1</FONT><BR>"));
        const QStringList wh = Block(p, "Umfangskennziffern WH/WO TÜ 1");
        const QStringList mhg = Block(p, "Intensitätskennziffern MHG TÜ 1");
        const QStringList bw = Block(p, "Intensitätskennziffern BW TÜ 1");
        QVERIFY(!LineWith(wh, {">RO</TD>"}).size());
        // With one exercise each row gets a second label cell, the reference, headed "Ziel".
        QVERIFY(wh.contains("<TR class=n_fett bgColor=#FFFFFF><TD>Sportler</TD><TD" + kRight + ">Ziel</TD><TD>05.</TD>"
                            "<TD>06.</TD><TD>07.</TD><TD>08.</TD><TD" + kLeft + "></TD><TD></TD><TD></TD></TR>"));
        // absolute loads: the reference cells read "kg"
        const QString alphaLabels = "<TD class=n_left>Alpha</TD><TD" + kRight + ">kg</TD>";
        // Alpha: 6 + 3 + 4 = 13 in three weeks, 13 / 3 shown as 4 per week; in this table the
        // slope is shown with one decimal.
        QVERIFY2(wh.contains(weekRow("n", alphaLabels, {"6", "3", "4", ""}, {"13", "4", "-1,0"}, "n")),
                 qPrintable(wh.join('\n')));
        // The framework's MHG target for exercise 1 is 70 in each of the four weeks, and its
        // figure cells stay empty.
        QVERIFY(mhg.contains("<TR class=n bgColor=#FFFFFF><TD>RO</TD><TD" + kRight + "></TD><TD>70</TD><TD>70</TD>"
                             "<TD>70</TD><TD>70</TD><TD class=k" + kLeft + "></TD><TD class=k></TD><TD class=k></TD></TR>"));
        // Beta's load of 0 counts in the MHG but not in the BW average
        const QString avgLabels = "<TD></TD><TD" + kRight + ">&#216</TD>";
        // The MHG average takes Beta's 0 into week 06 and drops to 50 there, while the BW average
        // below stays at 100.
        QVERIFY(LineWith(mhg, {avgLabels + "<TD>90</TD><TD>50</TD><TD>100</TD><TD></TD>"}).size());
        QVERIFY(LineWith(bw, {"<TD class=n_left>Beta</TD>", "<TD>80/5/2</TD><TD>0/5</TD>"}).size());
        // The BW average row is the second-to-last line, without a figure class, and its slope
        // also has one decimal.
        QCOMPARE(bw.at(bw.size() - 2), weekRow("n_fett", avgLabels, {"90", "100", "100", ""}, {"90", "77", "0,0"}, ""));
        QVERIFY(LineWith(p, {"BW: 1) max. BW; 2) Mhg der 30 höchsten Versuche"}).size());
    }

    // The volume tables: values, blank shares without K 1-7, server averages
    // with the decimal comma, and the temporary table dropped.
    void volumeTables()
    {
        // art "umfang" builds the volume tables, whose averages use the temporary statistik table;
        // the table must be gone right after the build.
        const QStringList p = page({{"art", "umfang"}});
        QVERIFY(statistikGone());
        const QStringList main = Block(p, "Umfangskennziffern in den Haupttrainingsübungen (Wh/Wo)");
        QVERIFY(LineWith(main, {"<TD colspan=2>TÜ 26</TD>", "<TD>K 1-7</TD>"}).size());
        // 4 units in 3 training weeks; exercise 1: 13 of 22 repetitions
        const QString alpha = LineWith(main, {">Alpha</TD>"});
        // 1,3 is 4 units / 3 weeks; exercise 1 gives 13 / 3, shown as 4 per week, and 13 / 22 = 59
        // %; the next pair is 9 / 3 = 3 and 9 / 22 = 41 %.
        QVERIFY2(alpha.startsWith("<TR class=n bgColor=#FFFFFF><TD class=n_left>Alpha</TD><TD>1,3</TD><TD>2</TD>"
                                  "<TD>4</TD><TD>59</TD><TD>3</TD><TD>41</TD><TD></TD><TD>0</TD>"),
                 qPrintable(alpha));
        // The row ends with the K 1-7 volume per week, 7, as in the complex table.
        QVERIFY(alpha.endsWith("<TD>7</TD></TR>"));
        // no repetitions of K 1 to K 7: blank shares, left out of their averages
        const QString gamma = LineWith(main, {">Gamma</TD>"});
        QVERIFY2(gamma.startsWith("<TR class=n bgColor=#FFFFFF><TD class=n_left>Gamma</TD><TD>0,0</TD><TD>0</TD>"
                                  "<TD></TD><TD></TD><TD></TD><TD></TD>"),
                 qPrintable(gamma));
        // units per week (13 + 10 + 0) / 3 tenths = 0,8; shares (59 + 100) / 2 = 79,5 -> 80
        const QString avg = LineWith(main, {"&#216"});
        QVERIFY2(avg.startsWith("<TR class=n_fett bgColor=#FFFFFF><TD>&#216</TD><TD>0,8</TD><TD>1</TD><TD>6</TD>"
                                "<TD>80</TD>"),
                 qPrintable(avg));
        // The K 1-7 average leaves Gamma out: (7 + 8) / 2 = 7,5, shown as 8.
        QVERIFY(avg.endsWith("<TD>8</TD></TR>"));

        const QStringList complexes = Block(p, "Umfangskennziffern in den Übungskomplexen (Wh/Wo)");
        QVERIFY(LineWith(complexes, {"<TD class=n_left>Alpha</TD><TD>7</TD><TD>100</TD><TD></TD><TD></TD>"}).size());
        const QStringList abilities = Block(p, "Umfangskennziffern in den Fähigkeitskomplexen (Wh/Wo)");
        QVERIFY(LineWith(abilities, {"<TD colspan=2>Bewegungsfertigkeit<br>(K1,K2,K7)</TD>"}).size());
        // snatch 13 / 3 -> 4 and jerk 9 / 3 -> 3 of 7 per week
        QVERIFY2(LineWith(abilities, {">Alpha</TD>", "<TD>4</TD><TD>57</TD><TD>3</TD><TD>43</TD></TR>"}).size(),
                 qPrintable(abilities.join('\n')));
        // Gamma's ability columns show a volume of 0 with blank shares.
        QVERIFY(LineWith(abilities, {">Gamma</TD><TD>0</TD><TD></TD><TD>0</TD><TD></TD>"}).size());
        QVERIFY(!HasUndefined(p));
    }

    void intensityTables_data()
    {
        QTest::addColumn<QString>("bezug");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("alpha");
        QTest::addColumn<QString>("mean");
        // Beta: 15 repetitions, 10 of them at 80 kg -> 53,3 kg, 44 % of his target 120
        QTest::newRow("per cent of the target") << "ziel" << "Bezug zur MAZ-Zielstellung"
                                                << "<TD>100</TD><TD>100</TD><TD>2,6</TD><TD></TD><TD>100</TD>"
                                                << "<TD>72</TD><TD>3,8</TD>";
        QTest::newRow("kg") << "kg" << "" << "<TD>kg</TD><TD>100</TD><TD>2,6</TD><TD></TD><TD>100</TD>"
                            << "<TD>77</TD><TD>3,8</TD>";
    }
    void intensityTables()
    {
        QFETCH(QString, bezug);
        QFETCH(QString, line);
        QFETCH(QString, alpha);
        QFETCH(QString, mean);
        // bezug chooses what the loads are measured against; only "ziel" adds the line naming the
        // macrocycle targets.
        const QStringList p = page({{"art", "intensitaet"}, {"bezug", bezug}});
        QVERIFY(p.contains("<FONT class=n_fett_left>Intensitätskennziffern in den Haupttrainingsübungen</FONT>"));
        QCOMPARE(LineWith(p, {"Bezug zur MAZ-"}).isEmpty(), line.isEmpty());
        if (!line.isEmpty())
            QVERIFY(LineWith(p, {line}).size());
        // There are three intensity blocks, each opened by a "Bez." heading cell spanning three
        // rows.
        QCOMPARE(CountOf(p, "<TD rowspan=3>Bez.</TD>"), 3);
        const QStringList first = Block(p, "<TD colspan=7>TÜ 1</TD>");
        // Each block heading holds four exercises of seven columns each, here 1, 7, 13 and 22.
        QVERIFY(first.first().contains("<TD colspan=7>TÜ 7</TD><TD colspan=7>TÜ 13</TD><TD colspan=7>TÜ 22</TD>"));
        QVERIFY(LineWith(first, {"<TR class=k_fett", "<TD>Ab</TD><TD>SG</TD><TD>Max</TD><TD>30</TD><TD>SG</TD>"}).size());
        // Measured against the target, Alpha's first cell is 100; in kg it is the unit itself, and
        // the cells after it agree in both cases.
        QVERIFY2(LineWith(first, {"<TD class=n_left>Alpha</TD>" + alpha}).size(), qPrintable(first.join('\n')));
        const QString avg = LineWith(first, {"&#216"});
        QVERIFY2(avg.startsWith("<TR class=n_fett bgColor=#FFFFFF><TD></TD><TD>&#216</TD>" + mean), qPrintable(avg));
        // exercise 7 without any value: 0 or 0,0 by position
        QVERIFY(avg.contains("<TD>0</TD><TD>0,0</TD><TD>0</TD><TD>0</TD><TD>0,0</TD><TD>0</TD><TD>0,0</TD>"));
    }

    // No selected athlete, no exercise: the page says so or shows the title only.
    void emptyPages_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("komplex");
        QTest::addColumn<QString>("uebung");
        QTest::addColumn<bool>("tables");
        QTest::newRow("complexes") << "gesamt" << "1" << "1" << true;
        QTest::newRow("exercise") << "gesamt" << "0" << "1" << true;
        QTest::newRow("volume") << "umfang" << "0" << "1" << true;
        QTest::newRow("intensity") << "intensitaet" << "0" << "1" << true;
        QTest::newRow("overview without exercise") << "gesamt" << "0" << "" << false;
        QTest::newRow("unknown kind") << "sonstwas" << "0" << "1" << false;
    }
    void emptyPages()
    {
        QFETCH(QString, art);
        QFETCH(QString, komplex);
        QFETCH(QString, uebung);
        QFETCH(bool, tables);
        // G2 is a macrocycle with no athletes selected.
        const QStringList p = page({{"mazid", "G2"}, {"art", art}, {"komplex", komplex}, {"uebung", uebung}});
        QVERIFY(p.contains("<TR><TD class=n>MAZ leer Frauen</TD></TR>"));
        // Kinds with tables print the notice once and still show a table frame with an average
        // row; the overview without an exercise and the unknown kind show only the title.
        QCOMPARE(CountOf(p, "Für diesen MAZ sind keine Sportler ausgewählt."), tables ? 1 : 0);
        QCOMPARE(CountOf(p, "<TABLE bgColor=#000000") > 0, tables);
        QCOMPARE(CountOf(p, "&#216") > 0, tables);
        QVERIFY(!LineWith(p, {"Alpha"}).size());
        QVERIFY(!HasUndefined(p));
        // Even an empty build leaves no statistik table behind.
        QVERIFY(statistikGone());
    }

    // Texts of the configuration file reach the statements escaped.
    void hostileKeys()
    {
        // The ids carry double quotes that, if they were not escaped, would close the string in
        // the statement and match every row.
        const QStringList p = page({{"mazid", "G1\" OR \"1\"=\"1"}, {"itp", "I\" OR \"1\"=\"1"}, {"art", "umfang"}});
        // Escaped, each whole text is one unknown id: the title cell is empty and no athlete
        // appears.
        QVERIFY(p.contains("<TR><TD class=n></TD></TR>"));
        QVERIFY(!LineWith(p, {"Alpha"}).size());
    }

    // The window as a coach uses it.
    void window()
    {
        // Both sections are erased so the window opens with its defaults and without saved
        // choices.
        IniFile()->EraseSection(kSection);
        IniFile()->EraseSection("FGruppenanalyse");
        auto w = std::make_unique<TFGruppenanalyse>(nullptr);
        w->show();
        auto* maz = w->findChild<TTeIDComboBox*>("awmazid");
        QCOMPARE(maz->count(), 2);
        QCOMPARE(maz->itemText(0), QString("08/2008 MAZ Gruppe Männer"));
        QCOMPARE(maz->itemText(1), QString("07/2008 MAZ leer Frauen"));
        auto* intensity = w->findChild<QGroupBox*>("Gruppe_Intensitaet");
        auto* komplex = w->findChild<QCheckBox*>("ChKomplex");
        auto* ueb = w->findChild<QLineEdit*>("ueb");
        auto* table = w->findChild<QPushButton*>("BTabelle");
        // With the default kind the intensity group is hidden, while the complex box and the
        // exercise field show, the field holding 1.
        QVERIFY(intensity->isHidden());
        QVERIFY(!komplex->isHidden());
        QVERIFY(!ueb->isHidden());
        QCOMPARE(ueb->text(), QString("1"));

        // the rules of "Auswertung" and "Komplexe"
        w->findChild<QRadioButton*>("RUmfang")->click();
        QVERIFY(intensity->isHidden() && komplex->isHidden() && ueb->isHidden());
        w->findChild<QRadioButton*>("RIntensitaet")->click();
        QVERIFY(!intensity->isHidden() && komplex->isHidden() && ueb->isHidden());
        w->findChild<QRadioButton*>("RGesamt")->click();
        QVERIFY(!intensity->isHidden() && !komplex->isHidden() && !ueb->isHidden());
        komplex->click();
        // Checking "Komplexe" hides the exercise field, since the complex tables use no single
        // exercise.
        QVERIFY(ueb->isHidden());

        // without a macrocycle nothing happens
        maz->setCurrentIndex(-1);
        // With no macrocycle chosen the click writes no parameters and leaves the button enabled.
        table->click();
        QVERIFY(!IniFile()->SectionExists(kSection));
        QVERIFY(table->isEnabled());

        maz->SelectID("G1");
        w->findChild<QRadioButton*>("RKg")->click();
        bool shown = false;
        // The handler is registered before the click because the report opens modally, and the
        // click returns only once the report is closed.
        OnModal<TFWndHtml>([&](TFWndHtml* report) {
            shown = true;
            QCOMPARE(report->ReportType, quint8(rkGruppenanalyse));
            QVERIFY(report->CurrentPage().contains("<FONT class=n_fett_left>Umfangskennziffern K 1-7 (Wh/Wo)</FONT>"));
            // no second build while one is on screen: the report holds the input
            QCOMPARE(QApplication::activeModalWidget(), report);
            report->reject();
        });
        table->click();
        QVERIFY(shown);
        QVERIFY(table->isEnabled());
        // Once the report is closed the window holds no report, and the parameter section has
        // exactly these seven keys in this order.
        QVERIFY(!w->Report());
        QCOMPARE(IniFile()->ReadSection(kSection),
                 QStringList({"mazid", "wkwo", "uebung", "komplex", "bezug", "itp", "art"}));
        QCOMPARE(Saved(kSection, "mazid"), QString("G1"));
        QCOMPARE(Saved(kSection, "komplex"), QString("1"));
        QCOMPARE(Saved(kSection, "bezug"), QString("kg"));
        QCOMPARE(Saved(kSection, "itp"), QString("I"));
        QCOMPARE(Saved(kSection, "art"), QString("gesamt"));
        // after the report the choices of the run are still there
        QCOMPARE(maz->GetID(), QString("G1"));
        QVERIFY(komplex->isChecked() && ueb->isHidden());

        // closed and opened again: as it was left
        w->findChild<QCheckBox*>("ChITP")->click();
        w->findChild<QRadioButton*>("RIntensitaet")->click();
        w->findChild<QPushButton*>("BSchliessen")->click();
        QVERIFY(!w->isVisible());
        w = std::make_unique<TFGruppenanalyse>(nullptr);
        w->show();
        QCOMPARE(w->findChild<TTeIDComboBox*>("awmazid")->GetID(), QString("G1"));
        QVERIFY(w->findChild<QRadioButton*>("RIntensitaet")->isChecked());
        QVERIFY(w->findChild<QCheckBox*>("ChITP")->isChecked());
        QVERIFY(!w->findChild<QGroupBox*>("Gruppe_Intensitaet")->isHidden());
        // Restored to intensity, the window applies its visibility rules again: the group shows
        // and the complex box is hidden.
        QVERIFY(w->findChild<QCheckBox*>("ChKomplex")->isHidden());
        w->close();
    }
};

LOM_WINDOW_TEST_MAIN(TestGruppenanalyse)
#include "tst_gruppenanalyse.moc"
