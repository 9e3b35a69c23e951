/*
 * Exercises ItpAusVorlage, which copies a template's weekly exercise rows (ueb) and week records
 * (wo) onto a target athlete's cycle, along with its scaling rules and the window that picks the
 * template. Before each test, init() empties the tables and inserts two athletes and two cycles.
 * templatePlan then fills a 15-week plan, either under an athlete or under a cycle id when the
 * template is a framework plan. Messages().Answers scripts the yes/no questions in the order they
 * are asked, and results are read back by SQL through value() and compared as text.
 */
#include "itpsupport.h"
#include "windowtestsupport.h"

#include "itp_vorlage.h"
#include "itpvorlage.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "makrozyklus.h"
#include "teidcombobox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Spid of the template athlete; Z is the target athlete, and init() inserts both with sex 1.
const QString V = QStringLiteral("vorlage_vera");
const QString Z = QStringLiteral("ziel_zoe");
// Also used as the spid under which the cycle's framework plan is stored or chosen, as in
// fromFrameworkPlan and windowStoresTheChoice.
const QString MV = QStringLiteral("0000000000000000000000000000000A");  // 15 weeks from 04.01.2027
const QString MZ = QStringLiteral("0000000000000000000000000000000B");  // 12 weeks from 03.01.2028

// Gives the Monday of a 1-based week counted from a yyyy-MM-dd date; week 4 from 2027-01-04 adds
// 21 days and gives 2027-01-25.
QString monday(const QString& first, int week)
{
    return QDate::fromString(first, "yyyy-MM-dd").addDays(7 * (week - 1)).toString("yyyy-MM-dd");
}

// Searches the combo box's ids in order and returns -1 when the id is not offered.
int indexOf(TTeIDComboBox* box, const QString& id)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->IdAt(i) == id)
            return i;
    return -1;
}

}  // namespace

// QtTest runs initTestCase once and init before every private-slot test, so each test starts from
// the rows init() inserts.
class TestItpVorlage : public QObject {
    Q_OBJECT

    // The template athlete's plan: 15 weeks with exercise 3 (WH 10 + week,
    // MHG 80, BW 100, 2x3), snatch 13 (BW 100), K1 47 and K1-5 47, and a
    // week record with its load except in week 14.
    void templatePlan(const QString& spid)
    {
        for (int w = 1; w <= 15; ++w) {
            const QString d = monday("2027-01-04", w);
            // Weights are in tenths of a kilogram, so 800 is MHG 80. WH runs from 11 in week 1 to
            // 25 in week 15, which shows in every target week which template week it came from.
            run(QString("INSERT ueb VALUES(\"%1\",\"%2\",3,\"S\",\"N\",NOW(),NOW(),\"t\",%3,800,1000,2,3)")
                    .arg(spid, d)
                    .arg(10 + w));
            run(QString("INSERT ueb VALUES(\"%1\",\"%2\",13,\"S\",\"N\",NOW(),NOW(),\"t\",5,700,1000,1,1)").arg(spid, d));
            // The complex rows carry only a WH; their weight columns stay NULL.
            run(QString("INSERT ueb VALUES(\"%1\",\"%2\",101,\"S\",\"N\",NOW(),NOW(),\"t\",47,NULL,NULL,NULL,NULL)")
                    .arg(spid, d));
            run(QString("INSERT ueb VALUES(\"%1\",\"%2\",115,\"S\",\"N\",NOW(),NOW(),\"t\",47,NULL,NULL,NULL,NULL)")
                    .arg(spid, d));
            // Week 14 has no week record, the load cycles as w % 4, and only week 15 gets WK.
            // Template weeks 4 to 15 therefore read 0,1,2,3,0,1,2,3,0,1,-,3.
            if (w != 14)
                run(QString("INSERT wo VALUES(\"%1\",\"%2\",\"N\",NOW(),NOW(),\"t\",%3,%4,0,NULL,NULL,NULL)")
                        .arg(spid, d)
                        .arg(w % 4)
                        .arg(w == 15 ? "\"WK\"" : "NULL"));
        }
    }

private slots:
    void initTestCase()
    {
        // If the connections fail here, QtTest skips every test of the class.
        QVERIFY(OpenTestConnections());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        // Clears texts, questions and scripted answers so nothing from a previous test is counted
        // or answered.
        Messages().Clear();
        // Empties every table the tests touch, so the row counts in the checks see only what the
        // running test wrote.
        for (const char* t : {"maz", "maz_sp", "ueb", "wo", "sp"})
            run(QString("DELETE FROM %1").arg(t));
        run("INSERT sp SET spid=\"vorlage_vera\",del=\"N\",name=\"Vorlage\",vorname=\"Vera\",sex=1");
        run("INSERT sp SET spid=\"ziel_zoe\",del=\"N\",name=\"Ziel\",vorname=\"Zoë\",sex=1");
        // The end dates are the last Mondays of the cycles: 2027-04-12 is template week 15 and
        // 2028-03-20 is target week 12, the last target week the checks read.
        run("INSERT maz SET id=\"" + MV + "\",del=\"N\",bez=\"Vorlage 27\",von=\"2027-01-04\",bis=\"2027-04-12\","
            "abp_von=\"2027-02-01\",lap_von=\"2027-03-15\",sex=1");
        run("INSERT maz SET id=\"" + MZ + "\",del=\"N\",bez=\"Ziel 28\",von=\"2028-01-03\",bis=\"2028-03-20\","
            "abp_von=\"2028-01-31\",lap_von=\"2028-02-28\",sex=1");
        // Reset before every test so the weight-step setting is the same in each test.
        IniFile()->WriteBool("FEinstellungen", "steigerung_kg", false);
    }

    void rules_data()
    {
        // value and ratio are reused per rule. For bw and mhg they are a weight and a scale; the k
        // rules use only value; the shift rules hold the target and template week counts. expected
        // is in tenths of a kilogram for bw and mhg, reps for k and weeks for shift, and -1 marks
        // a missing result.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        // Trace: 100 x 1,03 = 103, and the nearest multiple of 2,5 kg is 102,5, stored as 1025.
        QTest::newRow("BW 100 at ratio 1,03 with 2,5 kg gives 102,5") << "bw" << 100.0 << 1.03 << 25 << 1025;
        QTest::newRow("BW 100 at ratio 1,1 with 2,5 kg gives 110,0") << "bw" << 100.0 << 1.1 << 25 << 1100;
        QTest::newRow("BW 100 at ratio 1,03 with 1 kg gives 103") << "bw" << 100.0 << 1.03 << 10 << 1030;
        // 101,25 / 2,5 = 40,5 steps; the tie goes to the even 40 steps, which is 100,0 kg.
        QTest::newRow("BW 101 at 2,5 kg: a half step goes to the even step") << "bw" << 101.25 << 1.0 << 25 << 1000;
        QTest::newRow("a missing BW stays missing") << "bw" << qQNaN() << 1.0 << 25 << -1;
        // MHG has no step and is rounded to whole kilograms: 80 x 1,03 = 82,4 gives 82.
        QTest::newRow("MHG 80 at 1,03 gives 82") << "mhg" << 80.0 << 1.03 << 0 << 820;
        QTest::newRow("MHG 82,5 rounds half to even") << "mhg" << 82.5 << 1.0 << 0 << 820;
        // The number after k is the exercise passed to ItpComplexVolume; value is its WH, and
        // ratio and step are ignored.
        QTest::newRow("K1 47 gives 45") << "k101" << 47.0 << 0.0 << 0 << 45;
        QTest::newRow("K7 5 stays 5") << "k107" << 5.0 << 0.0 << 0 << 5;
        QTest::newRow("K1-5 47 gives 40") << "k115" << 47.0 << 0.0 << 0 << 40;
        QTest::newRow("K1-7 below 1 is missing") << "k117" << 0.5 << 0.0 << 0 << -1;
        // AlignAtEnd takes the target weeks first and the template weeks second and lines up their
        // last weeks. 15 - 12 = 3 template weeks are skipped, or 3 target weeks are left out when
        // the target is the longer one.
        QTest::newRow("12 target weeks from 15: the template starts 3 weeks later") << "shift_v" << 12.0 << 15.0 << 0 << 3;
        QTest::newRow("15 target weeks from 12: the target starts 3 weeks later") << "shift_z" << 15.0 << 12.0 << 0 << 3;
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(double, value);
        QFETCH(double, ratio);
        QFETCH(int, step);
        QFETCH(int, expected);
        int got = 0;
        // Shift rules turn the two doubles back into week counts with int().
        if (rule == "bw")
            got = ItpScaledBw(value, ratio, step);
        else if (rule == "mhg")
            got = ItpScaledMhg(value, ratio);
        else if (rule.startsWith("k"))
            got = ItpComplexVolume(rule.mid(1).toInt(), value);
        else if (rule == "shift_v")
            got = AlignAtEnd(int(value), int(ratio)).vorlage;
        else
            got = AlignAtEnd(int(value), int(ratio)).ziel;
        QCOMPARE(got, expected);
    }

    // A 12-week ITP from a 15-week template athlete: the last 12 template
    // weeks, scaled by the lifts, with the weight step of the settings.
    void fromTemplateAthlete()
    {
        templatePlan(V);
        // competition lifts of exactly 10 kg are no reference: the targets are
        run("INSERT maz_sp SET mazid=\"" + MV + "\",spid=\"" + V + "\",del=\"N\",ziel_rei=1000,ziel_sto=1200,"
            "wk_rei=100,wk_sto=100");
        // Template lifts of 100 and 120 against target lifts of 110 and 123,6 give ratios of 1,1
        // for the snatch and 1,03 for the clean and jerk. Exercise 3 follows the latter, so MHG 80
        // becomes 82 and BW 100 becomes 102,5.
        run("INSERT maz_sp SET mazid=\"" + MZ + "\",spid=\"" + Z + "\",del=\"N\",ziel_rei=1100,ziel_sto=1236");
        // the target's own week 1 with a remark and an old plan of exercise 3
        run("INSERT wo VALUES(\"" + Z + "\",\"2028-01-03\",\"N\",NOW(),NOW(),\"t\",2,NULL,1,NULL,NULL,\"Knie geschont\")");
        run("INSERT ueb VALUES(\"" + Z + "\",\"2028-01-03\",3,\"S\",\"N\",NOW(),NOW(),\"t\",99,990,990,9,9)");
        // One answer per question, in the order checked below; the last false declines exercise
        // 13.
        Messages().Answers = {true, true, true, false};

        // Takes the target spid and cycle, then the template as {spid, cycle}.
        QCOMPARE(ItpAusVorlage(*Mysql(), Z, MZ, {V, MV}), TItpVorlageErgebnis::Erstellt);
        QCOMPARE(Messages().Texts, QStringList{"ITP wird entsprechend der Rahmenorientierung bzw. ITP-Vorlage erstellt!"});
        QCOMPARE(Messages().Questions, (QStringList{"a/g/m/h und WK/LG übernehmen?", "WH für K 1-5 und K 1-7 übernehmen?",
                                                   "WH/MHG/BW für TÜ 3 übernehmen?", "WH/MHG/BW für TÜ 13 übernehmen?"}));

        const QString live = " AND del=\"N\" AND spid=\"" + Z + "\"";
        // target week 1 is template week 4
        QCOMPARE(value("SELECT CONCAT_WS(\"|\",wh,mhg,bw,bwsg,bwsganz,user) FROM ueb WHERE ueb=3 AND wodate=\"2028-01-03\""
                       + live),
                 QString("14|820|1025|2|3|tester"));
        // The last target week receives template week 15, so WH is 10 + 15.
        QCOMPARE(value("SELECT wh FROM ueb WHERE ueb=3 AND wodate=\"2028-03-20\"" + live), QString("25"));
        // Only twelve live rows: the old WH 99 row of week 1 does not stay live beside the copy.
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE ueb=3" + live), QString("12"));
        // complexes rounded down, never scaled
        QCOMPARE(value("SELECT GROUP_CONCAT(DISTINCT wh) FROM ueb WHERE ueb=101" + live), QString("45"));
        QCOMPARE(value("SELECT GROUP_CONCAT(DISTINCT wh) FROM ueb WHERE ueb=115" + live), QString("40"));
        // the snatch was declined: nothing of it written
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE ueb=13 AND spid=\"" + Z + "\""), QString("0"));
        // week loads and marks; template week 14 had no load and the target
        // week stays without (0 would mean "gesenkt")
        QCOMPARE(value("SELECT GROUP_CONCAT(IFNULL(bel,\"-\") ORDER BY wodate SEPARATOR \"\") FROM wo WHERE 1" + live),
                 QString("0123012301-3"));
        // Template week 15's WK mark lands in the last target week.
        QCOMPARE(value("SELECT wklg FROM wo WHERE wodate=\"2028-03-20\"" + live), QString("WK"));
        // the target's remark and injury flag stay with its week
        QCOMPARE(value("SELECT CONCAT(verletzt,bem_ist) FROM wo WHERE wodate=\"2028-01-03\"" + live),
                 QString("1Knie geschont"));
    }

    // The framework plan as template: its weights are per cent of 100 kg and
    // become kilograms of the athlete's targets.
    void fromFrameworkPlan()
    {
        // The framework plan is stored with the cycle id as spid.
        templatePlan(MV);
        run("INSERT maz_sp SET mazid=\"" + MZ + "\",spid=\"" + Z + "\",del=\"N\",ziel_rei=1100,ziel_sto=1500");
        // The first two answers decline the week marks and the complexes, so no wo rows are
        // written.
        Messages().Answers = {false, false, true, true};
        QCOMPARE(ItpAusVorlage(*Mysql(), Z, MZ, {ItpVorlageRahmen, MV}), TItpVorlageErgebnis::Erstellt);
        const QString live = " AND del=\"N\" AND spid=\"" + Z + "\" AND wodate=\"2028-01-03\"";
        // exercise 3 by the clean and jerk (x 1,5), 13 by the snatch (x 1,1)
        QCOMPARE(value("SELECT CONCAT_WS(\"|\",mhg,bw) FROM ueb WHERE ueb=3" + live), QString("1200|1500"));
        // MHG 70 % and BW 100 % of 110 kg give 77 and 110 kg.
        QCOMPARE(value("SELECT CONCAT_WS(\"|\",mhg,bw) FROM ueb WHERE ueb=13" + live), QString("770|1100"));
        QCOMPARE(value("SELECT COUNT(*) FROM wo WHERE spid=\"" + Z + "\""), QString("0"));
    }

    // A 15-week framework plan from the 12-week cycle's plan: only its
    // last 12 weeks are rebuilt, the first 3 keep what they had.
    void longerTargetKeepsItsFirstWeeks()
    {
        // the 12-week cycle as template, the 15-week cycle's framework plan as target
        for (int w = 1; w <= 12; ++w)
            run(QString("INSERT ueb VALUES(\"%1\",\"%2\",3,\"S\",\"N\",NOW(),NOW(),\"t\",%3,800,1000,2,3)")
                    .arg(Z, monday("2028-01-03", w))
                    .arg(w));
        // Targets for Z in MZ give the template a reference.
        run("INSERT maz_sp SET mazid=\"" + MZ + "\",spid=\"" + Z + "\",del=\"N\",ziel_rei=1000,ziel_sto=1000");
        // Week 1 of the target framework plan holds WH 77, which the copy must leave alone.
        run("INSERT ueb VALUES(\"" + MV + "\",\"2027-01-04\",3,\"S\",\"N\",NOW(),NOW(),\"t\",77,NULL,NULL,NULL,NULL)");
        Messages().Answers = {false, false, true};
        // The target is MV's own framework plan, named by the cycle id as spid.
        QCOMPARE(ItpAusVorlage(*Mysql(), MV, MV, {Z, MZ}), TItpVorlageErgebnis::Erstellt);
        // AlignAtEnd(15, 12) leaves the first 3 target weeks out, so template weeks 1 to 12 land
        // on target weeks 4 to 15, after the kept 77.
        QCOMPARE(value("SELECT GROUP_CONCAT(wh ORDER BY wodate) FROM ueb WHERE del=\"N\" AND ueb=3 AND spid=\"" + MV + "\""),
                 QString("77,1,2,3,4,5,6,7,8,9,10,11,12"));
        // Week 4 from 2027-01-04 is 2027-01-25, the first copied week.
        QCOMPARE(value("SELECT MIN(wodate) FROM ueb WHERE del=\"N\" AND ueb=3 AND wh<77 AND spid=\"" + MV + "\""),
                 QString("2027-01-25"));
    }

    void missingLiftsWriteNothing_data()
    {
        // zielRows is the SET list for the target's maz_sp row; an empty list means no row at all.
        QTest::addColumn<QString>("zielRows");
        QTest::addColumn<QString>("message");
        QTest::newRow("no target row") << "" << "Keine MAZ-Zielleistung gefunden!";
        // ziel_sto 99 is 9,9 kg, below what counts as a lift.
        QTest::newRow("target below 10 kg") << "ziel_rei=1100,ziel_sto=99" << "Keine MAZ-Zielleistung gefunden!";
        // The target has lifts, but V has no maz_sp row for MV, so the template lacks a reference.
        QTest::newRow("template without targets") << "ziel_rei=1100,ziel_sto=1200"
                                                  << "Keine MAZ-WK- bzw. Zielleistung für Vorlage gefunden!";
    }
    void missingLiftsWriteNothing()
    {
        QFETCH(QString, zielRows);
        QFETCH(QString, message);
        templatePlan(V);
        if (!zielRows.isEmpty())
            run("INSERT maz_sp SET mazid=\"" + MZ + "\",spid=\"" + Z + "\",del=\"N\"," + zielRows);
        // Every question would be answered yes, so a refusal can only come from the missing lifts.
        Messages().Answers = {true, true, true, true};
        QVERIFY(ItpAusVorlage(*Mysql(), Z, MZ, {V, MV}) != TItpVorlageErgebnis::Erstellt);
        QCOMPARE(Messages().Texts, QStringList{message});
        // No question was asked, which shows the lifts are checked before the first question.
        QVERIFY(Messages().Questions.isEmpty());
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE spid=\"" + Z + "\""), QString("0"));
    }

    // In store-only mode the window only hands the choice back, once.
    void windowStoresTheChoice()
    {
        templatePlan(MV);
        run("INSERT maz_sp SET mazid=\"" + MV + "\",spid=\"" + V + "\",del=\"N\",ziel_rei=1000,ziel_sto=1200");
        // Writes the target {Z, MZ} to the ini file before the window is built.
        WriteAwspMaz(IniFile(), {Z, MZ});
        TFITP_Vorlage w;
        w.SetStoreOnly(true);
        w.show();
        // an athlete's cycles with the sex of the cycle
        w.vorlage_spid()->setCurrentIndex(indexOf(w.vorlage_spid(), V));
        QCOMPARE(w.vorlage_mazid()->currentText(), QString("01/2027 - 15/2027 Vorlage 27 (Frauen)"));
        // The click at x 6 hits the check box indicator. Ticking ChRO switches to the framework
        // plan, which disables the athlete box and keeps cycle MV.
        QTest::mouseClick(w.ChRO(), Qt::LeftButton, {}, QPoint(6, w.ChRO()->height() / 2));
        QVERIFY(!w.vorlage_spid()->isEnabled());
        QCOMPARE(w.vorlage_mazid()->GetID(), MV);
        QTest::mouseClick(w.findChild<QPushButton*>("BOK"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // In store-only mode nothing is copied for Z.
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE spid=\"" + Z + "\""), QString("0"));
        const TItpVorlageWahl wahl = TakeItpVorlage(IniFile());
        // A framework plan comes back as spid RO together with the cycle id.
        QCOMPARE(wahl.spid, QString("RO"));
        QCOMPARE(wahl.mazid, MV);
        // The first take removes the choice, so a second take finds none.
        QVERIFY(!TakeItpVorlage(IniFile()).Gewaehlt());
    }
};

LOM_WINDOW_TEST_MAIN(TestItpVorlage)
#include "tst_itpvorlage.moc"
