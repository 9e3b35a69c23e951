/*
 * Tests the current-training-state report and its window against the fixture data that Create puts
 * in. page() writes the chosen athlete, macrocycle and period into the trainingsstand ini section
 * and builds the report's HTML lines from that section; report and edges then look for exact rows.
 * window drives TFAnaAktuell itself: what it restores from the ini file, how the macrocycle list
 * follows the athlete, and what the table and close buttons save. cleanup fails any test that
 * leaves a message behind.
 */
#include "squadsupport.h"

#include "anaaktuell.h"
#include "reportsections.h"
#include "inifile.h"
#include "teidcombobox.h"

#include <QLineEdit>
#include <QPushButton>

using namespace squad;

namespace {

// The ini section that page(), window() and Saved all use. window() erases it first so that values
// from earlier tests do not reach the window.
const QString kSection = QStringLiteral("trainingsstand");

// A row of the exercise table: exercise, then IST, ITP, difference and MAZ-ITP of BW and of MHG.
QString exerciseRow(const QStringList& cells)
{
    // Rows are matched as whole lines, so the tags and attributes must be exactly what the report
    // writes.
    QString r = "<TR class=n bgColor=#FFFFFF>";
    for (const QString& c : cells)
        r += "<TD>" + c + "</TD>";
    return r + "</TR>";
}

}  // namespace

class TestAnaAktuell : public QObject {
    Q_OBJECT

    QStringList page(const QString& spid, const QString& mazid, const QString& from, const QString& to)
    {
        // The report reads its parameters back from IniFile, so the four keys set here are exactly
        // what it sees.
        return PageWith(kSection, {{"spid", spid}, {"mazid", mazid}, {"wovon", from}, {"wobis", to}},
                        [] { return ReportPage(ReadParamSection<TTrainingsstandParams>(IniFile()), *Mysql(), ReadPageSettings()); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        // Create builds the schema and the fixture rows that the expected numbers below come from.
        QVERIFY(Create(*Mysql()));
    }
    void cleanupTestCase() { CloseTestConnections(); }
    void init() { Messages().Clear(); }
    // Any message shown during a test fails it, and the failure lists every text.
    void cleanup() { QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join(" | "))); }

    // Weeks 05 to 07 against the ITP of the period and of the macrocycle.
    void report()
    {
        const QStringList p = page("alpha_a", "G1", "2008-01-28", "2008-02-11");
        QVERIFY(p.contains("<TR><TD class=g_fett>Aktueller Trainingsstand</TD></TR>"));
        QVERIFY(p.contains("<TR><TD class=n_fett>Anton Alpha</TD></TR>"));
        QVERIFY(p.contains("<TR><TD class=n_fett>MAZ Gruppe</TD></TR>"));
        // 2008-01-28 falls in ISO week 05 and 2008-02-11 in week 07.
        QVERIFY(p.contains("<TR><TD class=n_fett>05/2008 - 07/2008</TD></TR>"));
        // best loads 100 + 120 done against the macrocycle's targets 105 + 125
        QVERIFY2(p.contains("<TR><TD class=g_fett>IST: 220kg / MAZ-Ziel: 230kg / <FONT color=Red>-10kg</FONT></TD></TR>"),
                 qPrintable(p.join('\n')));
        // The header has one exercise column, then four columns each for BW and MHG, matching
        // exerciseRow's cells.
        QVERIFY(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD>TÜ</TD><TD colspan=4>BW</TD><TD colspan=4>MHG</TD></TR>"));
        // exercise 1: 2 below the period's plan; no week above 10 repetitions, so no MHG done
        QVERIFY(p.contains(exerciseRow({"1", "100", "102", "<FONT class=minus>-2</FONT>", "105", "0", "90",
                                        "<FONT class=minus>-90</FONT>", "90"})));
        // exercise 2 is planned for the macrocycle only
        QVERIFY(p.contains(exerciseRow({"2", "0", "0", "0", "80", "0", "0", "0", ""})));
        // Exercise 3 is 5 above its plan of 115, so the difference is +5 with class plus.
        QVERIFY(p.contains(exerciseRow({"3", "120", "115", "<FONT class=plus>+5</FONT>", "125", "0", "110",
                                        "<FONT class=minus>-110</FONT>", "110"})));
        // the last three weeks, oldest first
        const QStringList weeks = Block(p, "<TD>Woche</TD>");
        // mid(1, 3) skips the block's header row, which holds the Woche cell.
        QCOMPARE(weeks.mid(1, 3), QStringList({"<TR class=n bgColor=#FFFFFF><TD>05.</TD><TD>12</TD><TD>12</TD></TR>",
                                               "<TR class=n bgColor=#FFFFFF><TD>06.</TD><TD>6</TD><TD>6</TD></TR>",
                                               "<TR class=n bgColor=#FFFFFF><TD>07.</TD><TD>4</TD><TD>4</TD></TR>"}));
    }

    void edges_data()
    {
        QTest::addColumn<QString>("spid");
        QTest::addColumn<QString>("mazid");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("exercises");
        QTest::addColumn<int>("weeks");
        // Without a macrocycle the target is 0 and the difference is printed as 220 with no sign.
        // The period runs to week 08, yet only three week rows appear.
        QTest::newRow("no macrocycle: no target, no exercise rows")
            << "alpha_a" << "" << "2008-01-28" << "2008-02-18" << "IST: 220kg / MAZ-Ziel: 0kg / <FONT color=Red>220kg" << 0
            << 3;
        // With nothing chosen at all, one week row is still expected.
        QTest::newRow("nothing chosen") << "" << "" << "" << "" << "IST: 0kg / MAZ-Ziel: 0kg / <FONT color=Red>0kg" << 0 << 1;
        // A two-week period gives two week rows. The state line is matched only up to the target,
        // so no difference text is required.
        QTest::newRow("a period of two weeks") << "alpha_a" << "G1" << "2008-02-04" << "2008-02-11"
                                               << "IST: 220kg / MAZ-Ziel: 230kg" << 3 << 2;
    }
    void edges()
    {
        QFETCH(QString, spid);
        QFETCH(QString, mazid);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, state);
        QFETCH(int, exercises);
        QFETCH(int, weeks);
        const QStringList p = page(spid, mazid, from, to);
        // LineWith returns the lines holding the text; a non-zero size means the state line is
        // there.
        QVERIFY2(LineWith(p, {state}).size(), qPrintable(p.join('\n')));
        const QStringList table = Block(p, "<TD>TÜ</TD>");
        QCOMPARE(CountOf(table, "<TR class=n bgColor"), exercises);
        QCOMPARE(CountOf(Block(p, "<TD>Woche</TD>"), "<TR class=n bgColor"), weeks);
        QVERIFY(!HasUndefined(p));
    }

    // The window: athletes, the athlete's macrocycles, the keys, the period kept.
    void window()
    {
        IniFile()->EraseSection(kSection);
        IniFile()->WriteString(kSection, "wovon", "2008-01-28");
        IniFile()->WriteString(kSection, "wobis", "2008-02");  // too short: empty
        TFAnaAktuell w(nullptr);
        w.show();
        // The window is expected to open at the top-left corner.
        QCOMPARE(w.pos(), QPoint(0, 0));
        auto* athlete = w.findChild<TTeIDComboBox*>("awspid");
        auto* maz = w.findChild<TTeIDComboBox*>("awmazid");
        auto* from = w.findChild<QLineEdit*>("wovon");
        auto* to = w.findChild<QLineEdit*>("wobis");
        QCOMPARE(athlete->count(), 5);
        QCOMPARE(athlete->GetID(), QString());  // the choice is not restored
        // The stored start date is shown as week/year: 2008-01-28 becomes 05/2008.
        QCOMPARE(from->text(), QString("05/2008"));
        QCOMPARE(to->text(), QString());

        athlete->SelectID("alpha_a");
        QCOMPARE(maz->count(), 3);  // the empty entry first, then G1 and G2
        QCOMPARE(maz->itemText(0), QString());
        QCOMPARE(maz->itemText(1), QString("08/2008 MAZ Gruppe Männer"));
        maz->SelectID("G1");
        to->setText("07/2008");
        bool shown = false;
        // The handler is registered before the click because the report opens as a modal dialog
        // and click() returns only after reject() closes it.
        OnModal<TFWndHtml>([&](TFWndHtml* report) {
            shown = true;
            QCOMPARE(report->ReportType, quint8(rkTrainingsstand));
            QVERIFY(LineWith(report->CurrentPage(), {"IST: 220kg / MAZ-Ziel: 230kg"}).size());
            report->reject();
        });
        w.findChild<QPushButton*>("BTabelle")->click();
        QVERIFY(shown);
        QCOMPARE(Saved(kSection, "spid"), QString("alpha_a"));
        QCOMPARE(Saved(kSection, "mazid"), QString("G1"));
        QCOMPARE(Saved(kSection, "wovon"), QString("2008-01-28"));
        // The week typed as 07/2008 is stored as its Monday, 2008-02-11.
        QCOMPARE(Saved(kSection, "wobis"), QString("2008-02-11"));
        // each athlete once, the choice kept
        QCOMPARE(athlete->count(), 5);
        QCOMPARE(athlete->GetID(), QString("alpha_a"));
        QCOMPARE(maz->GetID(), QString("G1"));

        // another athlete: the macrocycle list again from the empty entry
        athlete->SelectID("gamma_c");
        // gamma_c's list holds the empty entry and one macrocycle, and the empty entry is
        // selected.
        QCOMPARE(maz->count(), 2);
        QCOMPARE(maz->GetID(), QString());
        w.findChild<QPushButton*>("BSchliessen")->click();
        QVERIFY(!w.isVisible());
        // Closing saves the current choice too, including the empty macrocycle.
        QCOMPARE(Saved(kSection, "spid"), QString("gamma_c"));
        QCOMPARE(Saved(kSection, "mazid"), QString());
    }
};

LOM_WINDOW_TEST_MAIN(TestAnaAktuell)
#include "tst_anaaktuell.moc"
