/*
 * Tests the training data report against a test database, and the window that collects its choice.
 * page() passes the squad, sex and period filters for the report's ini section to PageWith,
 * together with a builder that reads the parameters from the section, sets the training data or
 * competitions variant and builds one page. The checks then look for whole lines of the HTML the
 * report writes; athleteRow() and names() build and read those lines in the same form. cleanup()
 * fails any test that leaves a message behind, so every test here must run without a message.
 */
#include "squadsupport.h"

#include "inifile.h"
#include "reportsections.h"
#include "dates.h"
#include "teidcombobox.h"
#include "tmythread.h"
#include "trainingsdaten.h"

#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

using namespace squad;

namespace {

// The ini section read by page() and written by the window when the report is opened.
const QString kSection = QStringLiteral("trainingsdaten");
// The values given to TTrainingsdatenParams::Competitions: false builds the weekly repetitions,
// true the competition results.
const bool kTrainingData = false;
const bool kCompetitions = true;

// The week header for the default period 05/2008 to 08/2008. Inside one year a week is headed only
// by its number and a dot.
const QString kWeeks = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF><TD>Name</TD><TD>05.</TD><TD>06.</TD><TD>07.</TD>"
                                      "<TD>08.</TD></TR>");

// Builds an athlete row exactly as one line of the page. Each entry of weeks becomes one cell, and
// an empty string gives an empty cell. For example, athleteRow("Beta", {"10", "5"}) ends in
// "<TD>10</TD><TD>5</TD></TR>".
QString athleteRow(const QString& name, const QStringList& weeks)
{
    QString r = "<TR class=n bgColor=#FFFFFF><TD class=n_fett_left>" + name + "</TD>";
    for (const QString& w : weeks)
        r += "<TD>" + w + "</TD>";
    return r + "</TR>";
}

// The names of the athlete rows, in their order.
QStringList names(const QStringList& page)
{
    // Only lines that start with the athlete row prefix count. The name is the text between
    // "n_fett_left>" and the next "</TD>", so a page with no athletes gives an empty list.
    QStringList n;
    for (const QString& l : page)
        if (l.startsWith("<TR class=n bgColor=#FFFFFF><TD class=n_fett_left>"))
            n << l.section("n_fett_left>", 1).section("</TD>", 0, 0);
    return n;
}

}  // namespace

class TestTrainingsdaten : public QObject {
    Q_OBJECT

    QStringList page(bool competitions, const QString& kader, const QString& sex, const QString& from = "05/2008",
                     const QString& to = "08/2008")
    {
        // Competitions is not among the section's keys, so the builder sets it after reading the
        // section.
        return PageWith(kSection, {{"kader", kader}, {"sex", sex}, {"wovon", from}, {"wobis", to}}, [competitions] {
            TTrainingsdatenParams params = ReadParamSection<TTrainingsdatenParams>(IniFile());
            params.Competitions = competitions;
            return ReportPage(params, *Mysql(), ReadPageSettings());
        });
    }

private slots:
    void initTestCase()
    {
        // Both steps must succeed before any test can build a page.
        QVERIFY(OpenTestConnections());
        QVERIFY(Create(*Mysql()));
    }
    void cleanupTestCase() { CloseTestConnections(); }
    void init() { Messages().Clear(); }
    // The joined messages are printed so that a failing run shows what was reported.
    void cleanup() { QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join(" | "))); }

    // A period over the turn of the year heads its weeks with their year,
    // so that a sheet printed beside the first shows which week is which.
    void weeksOverTheTurnOfTheYear()
    {
        // The period runs from week 51 of 2007 to week 2 of 2008, so every header cell carries its
        // year, for example "52/2007" and then "01/2008".
        const QStringList p = page(kTrainingData, "A-Kader;Kad", "", "51/2007", "02/2008");
        QVERIFY2(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD>Name</TD><TD>51/2007</TD><TD>52/2007</TD>"
                            "<TD>01/2008</TD><TD>02/2008</TD></TR>"),
                 qPrintable(p.join('\n')));
    }

    // The weekly K 1-7 repetitions and the competition results of a squad.
    void reports()
    {
        // Alpha has 12, 6 and 4 in weeks 5 to 7 and nothing in week 8, and the row keeps an empty
        // cell for that week.
        QStringList p = page(kTrainingData, "A-Kader;Kad", "");
        QVERIFY(p.contains("<TR><TD class=g_fett>Trainingsdaten A-Kader</TD></TR>"));
        QVERIFY(p.contains("<TR><TD class=n_fett>05/2008 - 08/2008</TD></TR>"));
        QVERIFY(p.contains(kWeeks));
        QVERIFY(p.contains(athleteRow("Alpha", {"12", "6", "4", ""})));
        QVERIFY(p.contains(athleteRow("Beta", {"10", "5", "", ""})));
        // Gamma's squad record has ended, Delta's is deleted
        QCOMPARE(names(p), QStringList({"Alpha", "Beta"}));

        // The same filter and period, now with the competitions variant, which has its own title.
        p = page(kCompetitions, "A-Kader;Kad", "");
        QVERIFY(p.contains("<TR><TD class=g_fett>Wettkämpfe A-Kader</TD></TR>"));
        // the last valid attempts 105 and 130 kg, total 235 kg, in the week of the Saturday
        QVERIFY2(p.contains(athleteRow("Alpha", {"", "", "105/130/235", ""})), qPrintable(p.join('\n')));
        // An athlete without a competition in the period still gets a row, with every cell empty.
        QVERIFY(p.contains(athleteRow("Beta", {"", "", "", ""})));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("kader");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("athletes");
        // The kader value has two parts split at the semicolon, in the form the window saves
        // (window() saves BW as "%;BW"). The title is built from the choice.
        QTest::newRow("army: every current record of its code") << "%;BW" << "" << "Trainingsdaten Bundeswehr"
                                                                << QStringList{"Beta", "Gamma"};
        QTest::newRow("army, men") << "%;BW" << "0" << "Trainingsdaten Bundeswehr Männer" << QStringList{"Beta"};
        // With no squad entry, the title keeps the blank between the empty squad part and the sex,
        // hence the two spaces.
        QTest::newRow("no entry, women") << ";" << "1" << "Trainingsdaten  Frauen" << QStringList{"Epsilon", "Gamma"};
        QTest::newRow("no entry, no sex: everybody with a current record, men first")
            << ";" << "" << "Trainingsdaten " << QStringList{"Alpha", "Beta", "Epsilon", "Gamma"};
        // The quotes end up in the title as &quot; and no athlete matches, so the whole label is
        // taken as one squad name.
        QTest::newRow("a label from the file is a text, not SQL")
            << "A-Kader\" OR \"1\"=\"1;Kad" << "" << "Trainingsdaten A-Kader&quot; OR &quot;1&quot;=&quot;1"
            << QStringList{};
        // This row expects the same title and athletes as the women's row whose sex is "1".
        QTest::newRow("a sex from the file is a number") << ";" << "0 OR 1=1" << "Trainingsdaten  Frauen"
                                                         << QStringList{"Epsilon", "Gamma"};
        QTest::newRow("a squad without athletes") << "Jugend;Kad" << "" << "Trainingsdaten Jugend" << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, kader);
        QFETCH(QString, sex);
        QFETCH(QString, title);
        QFETCH(QStringList, athletes);
        const QStringList p = page(kTrainingData, kader, sex);
        QVERIFY2(p.contains("<TR><TD class=g_fett>" + title + "</TD></TR>"), qPrintable(p.join('\n')));
        QCOMPARE(names(p), athletes);
        // The notice that nobody was found appears exactly when the athlete list is empty.
        QCOMPARE(p.contains("<CENTER><FONT class=n_fett>Keine Sportler in dieser Auswahl.</FONT></CENTER><BR>"),
                 athletes.isEmpty());
        // The week header is written even for a selection without athletes.
        QVERIFY(p.contains(kWeeks));
    }

    void oneWeek()
    {
        const QStringList p = page(kTrainingData, "A-Kader;Kad", "", "06/2008", "06/2008");
        // A period of a single week gives a header with one week cell and rows with one cell.
        QVERIFY(p.contains("<TR class=n_fett bgColor=#FFFFFF><TD>Name</TD><TD>06.</TD></TR>"));
        QVERIFY(p.contains(athleteRow("Alpha", {"6"})));
    }

    // The rebuild after the print settings repeats the report that was built.
    void rebuildKeepsTheVariant()
    {
        // Called only so that the section holds the A-Kader filter that the params below are read
        // from.
        page(kCompetitions, "A-Kader;Kad", "");
        TTrainingsdatenParams params = ReadParamSection<TTrainingsdatenParams>(IniFile());
        params.Competitions = true;
        TFWndHtml report(nullptr);
        QVERIFY(report.Build(params));
        // After Build and then Rebuild the report holds two pages, and the current page must still
        // be the competitions variant, not the default training data.
        QVERIFY(report.Rebuild());
        QCOMPARE(int(report.Pages.size()), 2);
        QVERIFY(report.CurrentPage().contains("<TR><TD class=g_fett>Wettkämpfe A-Kader</TD></TR>"));
    }

    // The window: the list of 21 entries, the preset period, the keys, the ticker.
    void window()
    {
        // The section is erased so that the window starts from its presets and the later
        // SectionExists check can tell whether a click wrote anything.
        IniFile()->EraseSection(kSection);
        TFTrainingsdaten w(nullptr);
        w.show();
        auto* kader = w.findChild<TTeIDComboBox*>("CKader");
        QCOMPARE(kader->count(), 21);
        QCOMPARE(kader->itemText(0), QString("Männer"));
        QCOMPARE(kader->itemText(10), QString("D-Kader"));
        QCOMPARE(kader->IdAt(11), QString("ABT"));
        QCOMPARE(kader->itemText(19), QString("ohne BSP"));
        QCOMPARE(kader->IdAt(20), QString("BW"));
        QVERIFY(w.findChild<QRadioButton*>("Challe")->isChecked());
        QVERIFY(w.findChild<QRadioButton*>("RWettkaempfe")->isChecked());
        // The preset period ends in the current week and starts in the week 70 days earlier, that
        // is ten weeks back.
        const QString today = WeekOfDate(QDate::currentDate());
        auto* from = w.findChild<QLineEdit*>("wovon");
        auto* to = w.findChild<QLineEdit*>("wobis");
        QCOMPARE(to->text(), today);
        QCOMPARE(from->text(), WeekOfDate(QDate::currentDate().addDays(-70)));

        // an empty week: nothing happens
        to->clear();
        w.findChild<QPushButton*>("BTabelle")->click();
        // With an empty end week the click neither opens a report nor writes the section.
        QVERIFY(!IniFile()->SectionExists(kSection));

        kader->SelectID("BW");
        w.findChild<QRadioButton*>("ChFrau")->click();
        w.findChild<QRadioButton*>("RTrainingsdaten")->click();
        from->setText("05/2008");
        to->setText("08/2008");
        bool shown = false;
        // The handler is set before the click and runs once the report opens modally; reject()
        // closes it so that the click returns.
        OnModal<TFWndHtml>([&](TFWndHtml* report) {
            shown = true;
            QCOMPARE(report->ReportType, quint8(rkTrainingsdaten));
            QVERIFY(!std::get<TTrainingsdatenParams>(*report->Params()).Competitions);
            QVERIFY(report->CurrentPage().contains("<TR><TD class=g_fett>Trainingsdaten Bundeswehr Frauen</TD></TR>"));
            report->reject();
        });
        w.findChild<QPushButton*>("BTabelle")->click();
        QVERIFY(shown);
        // The section holds exactly these four keys, in this order.
        QCOMPARE(IniFile()->ReadSection(kSection), QStringList({"kader", "sex", "wovon", "wobis"}));
        QCOMPARE(Saved(kSection, "kader"), QString("%;BW"));
        // Choosing ChFrau is saved as sex "1".
        QCOMPARE(Saved(kSection, "sex"), QString("1"));
        QCOMPARE(Saved(kSection, "wovon"), QString("05/2008"));
        // the ticker ran and ended; the list keeps its entries and the choice
        QVERIFY(w.findChild<QLabel*>("LZeit")->text().endsWith("s"));
        auto* bar = w.findChild<QProgressBar*>("Bar");
        LOM_TRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(kader->count(), 21);
        QCOMPARE(kader->GetID(), QString("BW"));
        // every activation presets the period again
        QCOMPARE(to->text(), today);
        w.findChild<QPushButton*>("BClose")->click();
        QVERIFY(!w.isVisible());
    }

    // While the report is built on its worker, the ticker counts the seconds
    // and its bar moves.
    void tickerRunsDuringTheBuild()
    {
        TFTrainingsdaten w(nullptr);
        w.show();
        w.findChild<TTeIDComboBox*>("CKader")->setCurrentIndex(1);
        w.findChild<QLineEdit*>("wovon")->setText("05/2008");
        w.findChild<QLineEdit*>("wobis")->setText("08/2008");
        auto* label = w.findChild<QLabel*>("LZeit");
        auto* bar = w.findChild<QProgressBar*>("Bar");
        // The timer callback waits until the build is held, takes the label text and bar position,
        // waits until both have changed, and then releases the build.
        THeldBuilds held;
        bool moved = false;
        // A zero timer fires only when events are processed, which the test relies on happening
        // while the click's build is under way.
        QTimer::singleShot(0, [&] {
            // The scope guard releases the build even when a check fails and leaves the callback
            // early.
            const auto release = qScopeGuard([&] { held.Release(); });
            LOM_TRY_VERIFY(held.Held());
            const QString seconds = label->text();
            const int position = bar->value();
            LOM_TRY_VERIFY(label->text() != seconds && bar->value() != position);
            moved = true;
        });
        bool shown = false;
        OnModal<TFWndHtml>([&](TFWndHtml* report) {
            shown = true;
            report->reject();
        });
        w.findChild<QPushButton*>("BTabelle")->click();
        // Checked after the click, because the callback has run by the time the click returns.
        QVERIFY(moved);
        QVERIFY(shown);
    }
};

LOM_WINDOW_TEST_MAIN(TestTrainingsdaten)
#include "tst_trainingsdaten.moc"
