#include "windowtestsupport.h"

#include "busybar.h"
#include "dates.h"
#include "individualanalyse.h"
#include "individualanalysereport.h"
#include "reportsections.h"
#include "inifile.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "files.h"
#include "teidcombobox.h"
#include "wndhtml.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QString kSection = QStringLiteral("individualanalyse");
const QString A = QStringLiteral("muster_max");

int countOf(const QStringList& page, const QString& text)
{
    int n = 0;
    for (const QString& l : page)
        n += l.count(text);
    return n;
}

// The line that contains all of the texts.
QString lineWith(const QStringList& page, const QStringList& texts)
{
    for (const QString& l : page) {
        bool all = true;
        for (const QString& t : texts)
            all = all && l.contains(t);
        if (all)
            return l;
    }
    return QString();
}

// An undefined number written as text ("nan", "inf", "-inf") in a cell.
bool hasUndefined(const QStringList& page)
{
    static const QRegularExpression re(QStringLiteral("[>/ -](nan|inf)[<% ]"), QRegularExpression::CaseInsensitiveOption);
    const QString all = page.join('\n');
    const auto m = re.match(all);
    if (m.hasMatch())
        qWarning("%s", qPrintable(all.mid(m.capturedStart() - 60, 100)));
    return m.hasMatch();
}

const QString kTop = QStringLiteral(" style=\"border-top:1px solid #000000;\"");

}  // namespace

class TestIndividualanalyse : public QObject {
    Q_OBJECT

    TMysqlObj db;

    void run(const QString& sql)
    {
        db.Query(sql);
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }
    void entry(const QString& wodate, int tag, int pos, const QString& spi, int ueb, const QString& text)
    {
        run(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,1,%4,\"%5\",\"N\",NOW(),NOW(),\"t\",%6,\"%7\",0,0)")
                .arg(A, wodate)
                .arg(tag)
                .arg(pos)
                .arg(spi)
                .arg(ueb)
                .arg(text));
    }
    void keys(const QList<QPair<QString, QString>>& values)
    {
        IniFile()->EraseSection(kSection);
        const QList<QPair<QString, QString>> defaults = {
            {"spid", A},          {"mazid", "M1"},       {"vergleich_mazid", ""}, {"wkwo", "1"},
            {"laststufen", "0"},  {"ueb_laststufen", "1"}, {"spi", "I"},          {"bezug", "kg"},
            {"zusammenfassung", "0"}, {"alle_maz", "0"}, {"maz_komplexe", "0"},  {"zusammenfassung_alle_maz", "0"},
            {"uebung", "1"},      {"vergleich_spi", "I"}};
        for (const auto& kv : defaults)
            IniFile()->WriteString(kSection, kv.first, kv.second);
        for (const auto& kv : values)
            IniFile()->WriteString(kSection, kv.first, kv.second);
    }
    // The page of the parameters the section holds.
    static QStringList build() { return ReportPage(ReadParamSection<TIndividualanalyseParams>(IniFile()), *Mysql(), ReadPageSettings()); }
    static QString saved(const QString& key) { return IniFile()->ReadString(kSection, key, QString()); }
    QStringList page(const QList<QPair<QString, QString>>& values)
    {
        keys(values);
        const QStringList p = build();
        if (hasUndefined(p))
            qWarning("undefined number in the page");
        return p;
    }

private slots:
    void initTestCase()
    {
        OpenIniFile(ConfigFileName());
        QVERIFY(db.Connect("localhost", "", "", "zudevivid", false));
        QVERIFY(OpenSharedConnections(TLogin("localhost", "", "", "zudevivid"), false));
        QVERIFY(Mysql2()->Connected());

        for (const char* t : {"te_ueb", "ueb", "wo", "wk", "maz", "maz_sp", "sp"})
            run(QString("DELETE FROM %1").arg(t));
        run("INSERT sp SET spid=\"muster_max\",del=\"N\",name=\"Muster\",vorname=\"Max\",sex=0");
        run("INSERT sp SET spid=\"other_x\",del=\"N\",name=\"Other\",vorname=\"Xaver\",sex=1");
        // this year's macrocycle: four weeks of 2008 (05 to 08); last year's: three weeks
        run("INSERT maz SET id=\"M1\",bez=\"MAZ 2008\",kbez=\"M08\",von=\"2008-01-28\",bis=\"2008-02-18\",sex=0");
        run("INSERT maz SET id=\"M0\",bez=\"MAZ 2007\",kbez=\"M07\",von=\"2007-02-05\",bis=\"2007-02-19\",sex=0");
        run("INSERT maz_sp SET mazid=\"M1\",spid=\"muster_max\",del=\"N\",ziel_rei=1250,ziel_sto=1500,wk_rei=1205,"
            "wk_sto=1500,auswahl=\"Y\"");
        run("INSERT maz_sp SET mazid=\"M0\",spid=\"muster_max\",del=\"N\",ziel_rei=1200,ziel_sto=1450,wk_rei=1150,"
            "wk_sto=1400,auswahl=\"Y\"");
        // actual training of 2008: exercise 2 only this year, nothing in week 08
        entry("2008-01-28", 1, 1, "I", 1, "100003020");
        entry("2008-01-28", 1, 2, "I", 3, "120003020");
        entry("2008-01-28", 2, 1, "I", 2, "080005010");
        entry("2008-02-04", 1, 1, "I", 1, "102502011;100003010");
        entry("2008-02-04", 1, 2, "I", 3, "125002010");
        entry("2008-02-11", 1, 1, "I", 1, "095003010");
        entry("2008-02-11", 1, 2, "I", 4, "120000000");  // a load-level placeholder only
        // actual training of 2007
        entry("2007-02-05", 1, 1, "I", 1, "090003020");
        entry("2007-02-05", 1, 2, "I", 3, "110003020");
        entry("2007-02-12", 1, 1, "I", 1, "092503020");
        entry("2007-02-19", 1, 1, "I", 3, "115002010");
        // ITP targets of 2008
        for (const char* wd : {"2008-01-28", "2008-02-04", "2008-02-11", "2008-02-18"})
            run(QString("INSERT ueb VALUES(\"%1\",\"%2\",1,\"S\",\"N\",NOW(),NOW(),\"t\",20,900,1000,2,3)").arg(A, wd));
        run("INSERT wo SET spid=\"muster_max\",wodate=\"2008-02-18\",del=\"N\",bel=2,wklg=\"WK\",verletzt=0");
        run("INSERT wk SET spid=\"muster_max\",datum=\"2008-02-23\",del=\"N\",rei1=1000,rei2=1050,rei3=-1075,"
            "sto1=1250,sto2=1300,sto3=0,zk=2350");
    }
    void init()
    {
        Messages().Clear();
    }
    void cleanup()
    {
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join(" | ")));
    }

    // The section analysis of one macrocycle: title, week table, groups, legend.
    void sectionAnalysis()
    {
        const QStringList p = page({});
        QVERIFY(p.contains("<TR><TD class=g_fett>Abschnittsanalyse</TD></TR>"));
        QVERIFY(p.contains("<TR><TD class=n_fett>Max Muster</TD></TR>"));
        QVERIFY2(p.contains("<TR><TD class=n_fett>MAZ 2008 (Ist 3/4 Wochen 1,3 TE)</TD></TR>"), qPrintable(p.join('\n')));
        QVERIFY(!lineWith(p, {"Vergleich"}).size());
        // header: week numbers, then the week loads with the three column marks
        QVERIFY(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD>TÜ</TD><TD style=\"border-right:1px solid #000000;\">"
                           "Wo.</TD><TD>05.</TD><TD>06.</TD><TD>07.</TD><TD>08.</TD><TD style=\"border-left:1px solid "
                           "#000000;\"></TD><TD></TD><TD></TD></TR>"));
        QVERIFY(lineWith(p, {"<TD>h</TD>", ">1)</TD>", ">3)</TD>"}).size());
        // exercise 1: WH per week 6, 4, 3 and nothing; total 13, 4 per week (13/3 rounded)
        const QString wh = lineWith(p, {"> 1 </TD>"});
        QCOMPARE(wh, QString("<TR class=n bgColor=#FFFFFF><TD class=n_fett_left" + kTop + "> 1 </TD>"
                             "<TD class=n_right style=\"border-right:1px solid #000000;border-top:1px solid #000000;\">Wh</TD>"
                             "<TD" + kTop + ">6</TD><TD" + kTop + ">4</TD><TD" + kTop + ">3</TD><TD" + kTop + "></TD>"
                             "<TD style=\"border-left:1px solid #000000;border-top:1px solid #000000;\">13</TD>"
                             "<TD" + kTop + ">4</TD><TD" + kTop + ">-1,5</TD></TR>"));
        // best set per week: SG, number of such sets, failed repetitions
        QVERIFY(lineWith(p, {">SG/Anz</TD>", "<TD>3/2</TD><TD>2/-1</TD><TD>3</TD><TD></TD>"}).size());
        // the competition row of exercise 1: last valid snatch 105
        QVERIFY(lineWith(p, {">WK</TD>", "<TD></TD><TD></TD><TD></TD><TD>105</TD>",
                             "class=n_fett style=\"border-left:1px solid #000000;\">105</TD>"})
                    .size());
        // exercise 4 has a placeholder only: no valid repetition, no row
        QVERIFY(!lineWith(p, {"> 4 </TD>"}).size());
        // groups: 115 and 117 without share rows, 101 with both
        QVERIFY(lineWith(p, {">Reissen</TD>"}).size());
        QVERIFY(lineWith(p, {">K 1</TD>"}).size());
        QVERIFY(!lineWith(p, {">K 3</TD>"}).size());  // nothing of 13-14 trained
        QVERIFY(!lineWith(p, {">K 2</TD>"}).size());
        QCOMPARE(countOf(p, ">K 1-5</TD>"), 3 /* share rows of 101, 1, 3 */ + 1 /* the group 115 */);
        QCOMPARE(countOf(p, ">K 1-7</TD>"), 3 /* share rows of 101, 1, 3 */ + 1 /* the group 117 */);
        QVERIFY(p.contains("<BR> SG: 1) durchschn. Satzgröße insges.; 2) durchschn. Satzgröße der 30 höchsten "
                           "Versuche; 3) Anzahl der ungültigen Versuche"));
    }

    // With last year's macrocycle as comparison: differences and no own values.
    void comparison()
    {
        const QStringList p = page({{"vergleich_mazid", "M0"}});
        QVERIFY(p.contains("<TR><TD class=n_fett>Vergleich MAZ 2007 (Ist)</TD></TR>"));
        // aligned at the end: 4 weeks against 3, the first week of 2008 dropped
        QVERIFY2(p.contains("<TR><TD class=n_fett>MAZ 2008 (Ist 2/3 Wochen 1,0 TE)</TD></TR>"), qPrintable(p.join('\n')));
        // exercise 2 was not trained last year
        QVERIFY(!lineWith(p, {"> 2 </TD>"}).size());
        const QString wh = lineWith(p, {"> 1 </TD>"});
        QVERIFY2(wh.contains("<FONT class=minus>-2</FONT>"), qPrintable(wh));  // week 06: 4 against 6
        QVERIFY(wh.contains("<FONT class=minus>-5</FONT>"));  // total 7 against 12
        // the comparison's own week rows exist (another macrocycle)
        QCOMPARE(countOf(p, "<TR class=n bgColor=#FFFFFF><TD></TD><TD style=\"border-right:1px solid #000000;\"></TD>"), 2);
    }

    // An ITP comparison drops the Wh rows, the best-set rows and the group MHG and t rows.
    void planComparison()
    {
        const QStringList p = page({{"vergleich_mazid", "M1"}, {"vergleich_spi", "S"}});
        QVERIFY(p.contains("<TR><TD class=n_fett>Vergleich MAZ 2008 (ITP)</TD></TR>"));
        QVERIFY(!lineWith(p, {">Wh</TD>", "> 1 </TD>"}).size());
        QVERIFY(lineWith(p, {"> 1 </TD>", ">Mhg</TD>"}).size());
        QVERIFY(!lineWith(p, {">SG/Anz</TD>"}).size());
        QVERIFY(!lineWith(p, {">MHG</TD>"}).size());
        // the same macrocycle: no rows of the comparison's weeks
        QCOMPARE(countOf(p, "<TR class=n bgColor=#FFFFFF><TD></TD><TD style=\"border-right:1px solid #000000;\"></TD>"), 0);
    }

    void summary()
    {
        // the summary wins over the overview of all macrocycles
        QStringList p = page({{"zusammenfassung", "1"}, {"alle_maz", "1"}});
        QVERIFY(lineWith(p, {"<TD rowspan=2> TÜ </TD>", "<TD colspan=10>BW/SG</TD>"}).size());
        QVERIFY(!lineWith(p, {"Wo->WK"}).size());
        QString row = lineWith(p, {"<TD class=n_fett> 1 </TD>"});
        // Anw ges 3, Wh ges 13; best weight in sets of 3 valid repetitions 100, of 1 102,5 (a set of 2 with 1 failed)
        QVERIFY2(row.startsWith("<TR class=n bgColor=#FFFFFF><TD class=n_fett> 1 </TD><TD><FONT class=n>3</FONT></TD>"
                                "<TD><FONT class=n>1,0</FONT></TD><TD><FONT class=n>13</FONT></TD>"),
                 qPrintable(row));
        QVERIFY(row.endsWith("<TD class=n></TD><TD class=n>100</TD><TD class=n></TD><TD class=n>103</TD></TR>"));
        QVERIFY(lineWith(p, {"<TD class=n_fett_left>K 1-7</TD>"}).size());

        // with a comparison: difference above the own value
        p = page({{"zusammenfassung", "1"}, {"vergleich_mazid", "M0"}});
        row = lineWith(p, {"<TD class=n_fett> 1 </TD>"});
        QVERIFY2(row.contains("<TD><FONT class=minus>-5</FONT><BR><FONT class=k>7</FONT></TD>"), qPrintable(row));
        // sets of 3: 100 against 92,5 -> +7,5 above 100; no set of 1 last year: the value alone
        QVERIFY(row.contains("<TD class=k><FONT class=plus>+7,5</FONT><BR>100</TD>"));
        QVERIFY(row.endsWith("<TD class=k></TD><TD class=k>103</TD></TR>"));
    }

    // Load-level analysis: weights in per cent of the snatch target 125 kg.
    void loadLevels()
    {
        const QStringList p = page({{"laststufen", "1"}, {"bezug", "ziel"}, {"ueb_laststufen", "1"}});
        QVERIFY(p.contains("<TR><TD class=g_fett>Laststufenanalyse TÜ 1</TD></TR>"));
        QVERIFY(p.contains("<TR><TD class=n_fett>MAZ 2008 (Ist 3/4 Wochen 125,0kg=100%)</TD></TR>"));
        // 102,5 kg: 102kg (cut) and 82 %; in week 06 1 valid of a set of 2 with 1 failed; 1 of 13 repetitions
        const QString w1025 = lineWith(p, {">102kg</TD>"});
        QVERIFY2(w1025.contains(">82%</TD>"), qPrintable(w1025));
        QVERIFY(w1025.contains(">1/2/-1</TD>"));
        QVERIFY(w1025.contains(">1/2</TD><TD" + kTop + ">1</TD><TD" + kTop + ">8%</TD>"));
        QVERIFY(!w1025.contains("<TD class=n_fett"));  // inside its band (80-89)
        // 100 kg (80 %): 6 and 3 repetitions; it closes the band with 10 (77 %)
        const QString w1000 = lineWith(p, {">100kg</TD>"});
        QVERIFY(w1000.contains(">80%</TD><TD class=n>6/3</TD><TD class=n>3/3</TD><TD class=n></TD>"));
        QVERIFY2(w1000.endsWith(">9/3</TD><TD>10</TD><TD>77%</TD><TD class=n_fett>10</TD><TD class=n_fett "
                                "style=\"border-right:1px solid #000000;\">77%</TD></TR>"),
                 qPrintable(w1000));
        // 95 kg (76 %) opens a band with a line and closes it as the last row
        const QString w950 = lineWith(p, {">95kg</TD>"});
        QVERIFY2(w950.contains(">13</TD><TD" + kTop + ">100%</TD><TD class=n_fett" + kTop + ">3</TD>"), qPrintable(w950));
        QVERIFY(w950.contains(">23%</TD>"));
        QVERIFY(lineWith(p, {"colspan=2", ">Mhg</TD>"}).size());
        QVERIFY(lineWith(p, {"colspan=2", ">%</TD>", "border-bottom"}).size());

        // an exercise with weights but no valid repetition: shares stay empty
        const QStringList q = page({{"laststufen", "1"}, {"ueb_laststufen", "4"}});
        const QString w = lineWith(q, {">120kg</TD>"});
        QVERIFY2(w.endsWith(">0/0</TD><TD" + kTop + ">0</TD><TD" + kTop + "></TD><TD class=n_fett" + kTop
                            + ">0</TD><TD class=n_fett style=\"border-right:1px solid #000000;border-top:1px solid "
                              "#000000;\"></TD></TR>"),
                 qPrintable(w));
        QVERIFY(!hasUndefined(q));
    }

    void bandEnds_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("next");
        QTest::addColumn<bool>("ends");
        QTest::newRow("95 -> 92") << 95.0 << 92.0 << true;
        QTest::newRow("92 -> 88") << 92.0 << 88.0 << true;
        QTest::newRow("94 -> 90") << 94.0 << 90.0 << false;
        QTest::newRow("85 -> 81") << 85.0 << 81.0 << false;
        QTest::newRow("80 -> 79") << 80.0 << 79.0 << true;
        QTest::newRow("89.5 rounds to 90") << 89.5 << 88.0 << true;
        QTest::newRow("104 -> 100") << 104.0 << 100.0 << false;
    }
    void bandEnds()
    {
        QFETCH(double, p);
        QFETCH(double, next);
        QFETCH(bool, ends);
        QCOMPARE(TIndividualanalyseReport::BandEnds(p, next), ends);
    }

    // The week tables over all macrocycles align each one at its competition week.
    void allMazWeekTables()
    {
        QStringList p = page({{"alle_maz", "1"}, {"uebung", "1"}});
        QVERIFY(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD class=g_fett_left colspan=5>TÜ 1 Wh</TD></TR>"));
        QVERIFY(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD>Wo->WK</TD><TD width=35>4</TD><TD width=35>3</TD>"
                           "<TD width=35>2</TD><TD width=35>1</TD></TR>"));
        // this year: done, and the plan for the week still to come
        QVERIFY2(p.contains("<TR class=n bgColor=#FFFFFF><TD class=n_fett>M08</TD><TD class=n_fett>6</TD>"
                            "<TD class=n_fett>4</TD><TD class=n_fett>3</TD><TD class=k>20</TD></TR>"),
                 qPrintable(p.join('\n')));
        // last year: three weeks behind one empty column
        QVERIFY(p.contains("<TR class=n bgColor=#FFFFFF><TD class=n_fett>M07</TD><TD></TD><TD>6</TD><TD>6</TD><TD></TD></TR>"));
        QVERIFY(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD class=g_fett_left colspan=5>TÜ 1 BW</TD></TR>"));

        p = page({{"alle_maz", "1"}, {"maz_komplexe", "1"}});
        QVERIFY(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD class=g_fett_left colspan=5>Komplex 1-7</TD></TR>"));
        QCOMPARE(countOf(p, "class=g_fett_left colspan=5>Komplex "), 8);
    }

    void allMazSummary()
    {
        const QStringList p = page({{"alle_maz", "1"}, {"zusammenfassung_alle_maz", "1"}});
        QVERIFY(!p.contains(lineWith(p, {"Ist 3/4"})) || lineWith(p, {"Ist 3/4"}).isEmpty());
        // columns oldest first: the short titles, weeks, competition values
        const int m07 = p.indexOf("<TR bgColor=#FFFFFF><TD class=n_fett>M07</TD></TR>");
        const int m08 = p.indexOf("<TR bgColor=#FFFFFF><TD class=n_fett>M08</TD></TR>");
        QVERIFY(m07 > 0 && m08 > m07);
        QCOMPARE(p.at(m08 + 1), QString("<TR bgColor=#FFFFFF><TD class=n_fett>4</TD></TR>"));
        // 1205 and 1500 tenths: 120 (120,5 to even), 150 and 270 (270,5 to even)
        QCOMPARE(p.at(m08 + 2), QString("<TR bgColor=#FFFFFF><TD class=n_fett>120/150</TD></TR>"));
        QCOMPARE(p.at(m08 + 3), QString("<TR bgColor=#FFFFFF><TD class=n_fett>270</TD></TR>"));
        // exercises trained in a selected macrocycle get a row; 4 never had a valid repetition
        QVERIFY(lineWith(p, {">TÜ 1</TD>", ">WH ges.</TD>"}).size());
        QVERIFY(lineWith(p, {">TÜ 2</TD>"}).size());
        QVERIFY(!lineWith(p, {">TÜ 4</TD>"}).size());
    }

    // No athlete and no period: empty tables, no message, no undefined number.
    void impossibleWeeksEndTheBuild_data()
    {
        QTest::addColumn<QString>("wovon");
        QTest::newRow("week 99 of 9999") << "99/9999";
        QTest::newRow("week 0") << "00/2007";
        QTest::newRow("no week") << "xx";
    }
    void impossibleWeeksEndTheBuild()
    {
        // such a first week once made the engine walk back through the
        // calendar for ever
        QFETCH(QString, wovon);
        const QStringList p = page({{"wovon", wovon}, {"wobis", "10/2007"}});
        QVERIFY(!p.isEmpty());
        QVERIFY(p.size() < 5000);
    }

    void emptyKeys()
    {
        IniFile()->EraseSection(kSection);
        const QStringList p = build();
        QVERIFY(p.contains("<TR><TD class=g_fett>Abschnittsanalyse</TD></TR>"));
        QVERIFY(!hasUndefined(p));
        keys({{"spid", ""}, {"mazid", ""}, {"laststufen", "1"}});
        QVERIFY(!hasUndefined(build()));
        keys({{"spid", ""}, {"mazid", ""}, {"zusammenfassung", "1"}});
        QVERIFY(!hasUndefined(build()));
    }

    void busyCaption_data()
    {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<QString>("caption");
        QTest::newRow("half a second") << 5 << "00,5 ";
        QTest::newRow("7,3 s") << 73 << "07,3 ";
        QTest::newRow("59,9 s") << 599 << "59,9 ";
        QTest::newRow("a minute") << 600 << "01:00,0 ";
        QTest::newRow("65 s") << 650 << "01:05,0 ";
        QTest::newRow("ten minutes") << 6000 << "10:00,0 ";
    }
    void busyCaption()
    {
        QFETCH(int, tenths);
        QFETCH(QString, caption);
        QCOMPARE(TBusyBar::Caption(tenths), caption);
    }

    void busyBar()
    {
        QWidget host;
        auto* bar = new TBusyBar(&host);
        QVERIFY(bar->isHidden());
        bar->Display(73);
        QCOMPARE(bar->format(), QString("07,3 "));
        QCOMPARE(bar->value(), 74);
        bar->Display(650);
        QCOMPARE(bar->value(), 51);  // fills once every ten seconds
        bar->Start();
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->value(), 0);
        LOM_TRY_VERIFY(bar->format().endsWith(' '));  // the worker's caption arrived
        bar->Stop();
        QVERIFY(bar->isHidden());
        QVERIFY(!bar->Running());
        bar->Start();  // destroyed while running
    }

    // The window writes every key in its order; "alle MAZ" uses the newest macrocycle.
    void windowKeys()
    {
        IniFile()->EraseSection(kSection);
        IniFile()->EraseSection("FIndividualanalyse");
        TFIndividualanalyse w(nullptr);
        w.show();
        auto* athlete = w.findChild<TTeIDComboBox*>("awspid");
        QCOMPARE(athlete->count(), 2);
        athlete->SelectID(A);
        auto* maz = w.findChild<TTeIDComboBox*>("awmazid");
        QCOMPARE(maz->count(), 3);
        QCOMPARE(maz->itemText(1), QString("08/2008 MAZ 2008 Männer"));
        QCOMPARE(w.findChild<TTeIDComboBox*>("vergleich_awmazid")->itemText(2), QString("08/2007 MAZ 2007"));
        maz->SelectID("M0");
        QCOMPARE(w.findChild<QLineEdit*>("wovon")->text(), QString("06/2007"));
        QCOMPARE(w.findChild<QLineEdit*>("wobis")->text(), QString("08/2007"));
        w.findChild<TTeIDComboBox*>("vergleich_awmazid")->SelectID("M0");

        // load levels hide the comparison but keep it
        w.findChild<QCheckBox*>("Laststufen")->click();
        QVERIFY(w.findChild<QWidget*>("Gruppe_Vergleich")->isHidden());
        QVERIFY(w.findChild<QRadioButton*>("mazziel")->isChecked());
        w.WriteSection();
        QCOMPARE(IniFile()->ReadSection(kSection),
                 QStringList({"spid", "mazid", "vergleich_mazid", "wovon", "wobis", "wkwo", "laststufen",
                              "ueb_laststufen", "intvers", "spi", "bezug", "zusammenfassung", "alle_maz",
                              "maz_komplexe", "zusammenfassung_alle_maz", "uebung", "vergleich_spi"}));
        QCOMPARE(saved("vergleich_mazid"), QString("M0"));
        QCOMPARE(saved("bezug"), QString("ziel"));
        QCOMPARE(saved("intvers"), QString("0"));
        QCOMPARE(saved("laststufen"), QString("1"));
        w.findChild<QCheckBox*>("Laststufen")->click();

        // the overview of all macrocycles: empty macrocycle shown, the newest written
        w.findChild<QCheckBox*>("zusammenfassung")->click();
        QVERIFY(!w.findChild<QRadioButton*>("vergleich_ro")->isEnabled());
        w.findChild<QCheckBox*>("alle_maz")->click();
        QVERIFY(!w.findChild<QCheckBox*>("zusammenfassung")->isChecked());
        QVERIFY(w.findChild<QRadioButton*>("vergleich_ro")->isEnabled());
        QCOMPARE(maz->currentIndex(), 0);
        QVERIFY(!maz->isEnabled());
        QVERIFY(!w.findChild<QWidget*>("uebung")->isHidden());
        QVERIFY(w.findChild<QWidget*>("Zusammenfassung_alle_maz")->isHidden());  // not a privileged login
        OnModal<TFWndHtml>([](TFWndHtml* report) {
            const QStringList page = report->CurrentPage();
            QVERIFY(page.contains("<TR class=n_fett bgColor=#FFFFFF><TD class=g_fett_left colspan=5>TÜ 1 Wh</TD></TR>"));
            report->reject();
        });
        w.findChild<QPushButton*>("BTabelle")->click();
        QCOMPARE(saved("mazid"), QString("M1"));
        QCOMPARE(saved("alle_maz"), QString("1"));
        QVERIFY(!w.Report());
        // after the report: the athlete list holds each athlete once, athlete and macrocycle of the run
        QCOMPARE(athlete->count(), 2);
        QCOMPARE(athlete->GetID(), A);
        w.close();
        QVERIFY(IniFile()->SectionExists("FIndividualanalyse"));
    }

    // The first opening shows the last eleven weeks up to the current one,
    // not the weeks the window was designed with.
    void firstOpeningShowsTheCurrentWeeks()
    {
        IniFile()->EraseSection(kSection);
        IniFile()->EraseSection("FIndividualanalyse");
        const QDate before = QDate::currentDate();
        TFIndividualanalyse w(nullptr);
        w.show();
        const QDate after = QDate::currentDate();  // the day may have turned meanwhile
        const QStringList shown = {w.findChild<QLineEdit*>("wovon")->text(), w.findChild<QLineEdit*>("wobis")->text()};
        QVERIFY2(shown == QStringList({WeekOfDate(before.addDays(-70)), WeekOfDate(before)})
                     || shown == QStringList({WeekOfDate(after.addDays(-70)), WeekOfDate(after)}),
                 qPrintable(shown.join(" - ")));
        w.close();
        // from then on the form state decides
        TFIndividualanalyse again(nullptr);
        auto* wovon = again.findChild<QLineEdit*>("wovon");
        IniFile()->WriteString("FIndividualanalyse", "wovon", "07/2007");
        again.show();
        QCOMPARE(wovon->text(), QString("07/2007"));
    }

    // The comparison macrocycle stays chosen after the report and when the
    // window opens again, though choosing the athlete fills its list anew.
    void comparisonStaysChosen()
    {
        keys({});
        IniFile()->EraseSection("FIndividualanalyse");
        auto w = std::make_unique<TFIndividualanalyse>(nullptr);
        w->show();
        w->findChild<TTeIDComboBox*>("awspid")->SelectID(A);
        w->findChild<TTeIDComboBox*>("awmazid")->SelectID("M1");
        w->findChild<TTeIDComboBox*>("vergleich_awmazid")->SelectID("M0");
        OnModal<TFWndHtml>([](TFWndHtml* report) {
            QVERIFY(report->CurrentPage().contains(
                "<TR><TD class=n_fett>Vergleich MAZ 2007 (Ist)</TD></TR>"));
            report->reject();
        });
        QTest::mouseClick(w->findChild<QPushButton*>("BTabelle"), Qt::LeftButton);
        QCOMPARE(w->findChild<TTeIDComboBox*>("vergleich_awmazid")->GetID(), QString("M0"));
        w->close();
        w = std::make_unique<TFIndividualanalyse>(nullptr);
        w->show();
        QCOMPARE(w->findChild<TTeIDComboBox*>("awspid")->GetID(), A);
        QCOMPARE(w->findChild<TTeIDComboBox*>("awmazid")->GetID(), QString("M1"));
        QCOMPARE(w->findChild<TTeIDComboBox*>("vergleich_awmazid")->GetID(), QString("M0"));
        w->close();
    }

    // Two runs in a row use what is on screen, also when an earlier closing
    // stored other choices.
    void secondRunKeepsTheChoices()
    {
        IniFile()->EraseSection(kSection);
        IniFile()->EraseSection("FIndividualanalyse");
        {
            TFIndividualanalyse w(nullptr);
            w.show();
            w.close();  // stores the designed choices
        }
        TFIndividualanalyse w(nullptr);
        w.show();
        w.findChild<TTeIDComboBox*>("awspid")->SelectID(A);
        // the macrocycle's weeks, then no macrocycle: the period decides
        w.findChild<TTeIDComboBox*>("awmazid")->SelectID("M1");
        w.findChild<TTeIDComboBox*>("awmazid")->setCurrentIndex(0);
        auto* wkwo = w.findChild<QCheckBox*>("WKWo");
        const bool before = wkwo->isChecked();
        QTest::mouseClick(wkwo, Qt::LeftButton);
        QCOMPARE(wkwo->isChecked(), !before);
        auto* wobis = w.findChild<QLineEdit*>("wobis");
        wobis->selectAll();
        QTest::keyClicks(wobis, "05/2008");
        auto* mazwk = w.findChild<QRadioButton*>("mazwk");
        QTest::mouseClick(mazwk, Qt::LeftButton);
        for (int run = 0; run < 2; ++run) {
            OnModal<TFWndHtml>([](TFWndHtml* report) { report->reject(); });
            QTest::mouseClick(w.findChild<QPushButton*>("BTabelle"), Qt::LeftButton);
            QCOMPARE(saved("wkwo"), QString(before ? "0" : "1"));
            QCOMPARE(saved("wobis"), QString("05/2008"));
            QCOMPARE(saved("bezug"), QString("wk"));
            QCOMPARE(wkwo->isChecked(), !before);
            QCOMPARE(wobis->text(), QString("05/2008"));
            QVERIFY(mazwk->isChecked());
        }
    }

    // A week typed wrong and Return: the week field refuses it with a
    // message and keeps it for correction, and "Tabelle" is not pressed.
    void typoWeekAndReturnBuildsNothing()
    {
        TFIndividualanalyse w(nullptr);
        w.show();
        QVERIFY(WaitActive(&w));
        w.findChild<TTeIDComboBox*>("awspid")->SelectID(A);
        auto* wobis = w.findChild<QLineEdit*>("wobis");
        wobis->setFocus();
        wobis->selectAll();
        Messages().Clear();
        // a report, were one built, would be shown modally within the key press
        auto built = std::make_shared<bool>(false);
        OnModal<TFWndHtml>([built](TFWndHtml* report) {
            *built = true;
            report->reject();
        });
        QTest::keyClicks(wobis, "99/9999");
        QTest::keyClick(wobis, Qt::Key_Return);
        QVERIFY(!*built);
        QCOMPARE(wobis->text(), QString("99/9999"));
        QCOMPARE(wobis->selectedText(), QString("99/9999"));
        QCOMPARE(Messages().Texts, QStringList({"„99/9999“ ist keine Woche. Bitte Woche und Jahr eingeben, zum "
                                                "Beispiel " + WeekOfDate(QDate::currentDate()) + "."}));
        Messages().Clear();
    }

    // The report is built on a worker: meanwhile the window paints and its
    // busy bar moves, a second "Tabelle" and typed keys go nowhere, and Esc
    // or closing the window cancels the build, which then shows nothing.
    void cancelDuringTheBuild_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("closing the window") << false;
    }
    void cancelDuringTheBuild()
    {
        QFETCH(bool, escape);
        keys({});
        TFIndividualanalyse w(nullptr);
        w.show();
        w.findChild<TTeIDComboBox*>("awspid")->SelectID(A);
        // the macrocycle's weeks, then no macrocycle: the period decides
        w.findChild<TTeIDComboBox*>("awmazid")->SelectID("M1");
        w.findChild<TTeIDComboBox*>("awmazid")->setCurrentIndex(0);
        auto* bar = w.findChild<TBusyBar*>("BarWait");
        auto* wovon = w.findChild<QLineEdit*>("wovon");
        const QString weeks = wovon->text();
        THeldBuilds held;
        bool acted = false;
        QTimer::singleShot(0, [&] {
            const auto release = qScopeGuard([&] { held.Release(); });
            LOM_TRY_VERIFY(held.Held());
            QVERIFY(bar->isVisible());
            const QString caption = bar->format();
            LOM_TRY_VERIFY(bar->format() != caption);
            QTest::mouseClick(w.findChild<QPushButton*>("BTabelle"), Qt::LeftButton);
            wovon->setFocus();
            QTest::keyClicks(wovon, "9");
            QCOMPARE(wovon->text(), weeks);
            QCOMPARE(w.findChildren<TFWndHtml*>().size(), 1);
            if (escape)
                QTest::keyClick(wovon, Qt::Key_Escape);
            else
                QVERIFY(!w.close());
            acted = true;
        });
        QTest::mouseClick(w.findChild<QPushButton*>("BTabelle"), Qt::LeftButton);
        QVERIFY(acted);
        QVERIFY(w.isVisible());
        QVERIFY(w.findChildren<TFWndHtml*>().isEmpty());
        QVERIFY(bar->isHidden());
        // the next run builds again
        OnModal<TFWndHtml>([](TFWndHtml* report) { report->reject(); });
        QTest::mouseClick(w.findChild<QPushButton*>("BTabelle"), Qt::LeftButton);
        QCOMPARE(w.result(), 0);
        w.close();
        QVERIFY(!w.isVisible());
    }
};

LOM_WINDOW_TEST_MAIN(TestIndividualanalyse)
#include "tst_individualanalyse.moc"
