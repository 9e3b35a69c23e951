/*
 * Tests the athlete and macrocycle picker TFAWSp_MAZ, which keeps its choice in the ini file
 * through WriteAwspMaz and ReadAwspMaz, and the ITP info window with its chart. initTestCase
 * inserts two athletes, two cycles of the athlete Adler and training rows for cycle M2, all
 * through the second connection. The dialog tests open the window, pick through the combo boxes
 * and read the stored choice back after OK or Cancel. The slots share one ini file, so each test
 * that depends on a start value writes it itself.
 */
#include "windowtestsupport.h"

#include "awsp_maz.h"
#include "chart.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "makrozyklus.h"
#include "teidcombobox.h"
#include "wndinfo_itp.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Runs a fixture statement on the second connection; on error the test fails with the error text
// and the statement.
void run(const QString& sql)
{
    Mysql2()->Query(sql);
    QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " in " + sql));
}

// Returns the position of the entry with this id, or -1, which clears the selection when passed to
// setCurrentIndex.
int indexOfId(TTeIDComboBox* box, const QString& id)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->IdAt(i) == id)
            return i;
    return -1;
}

using Points = QList<QPair<double, double>>;

}  // namespace

class TestAwspMaz : public QObject {
    Q_OBJECT

    void click(QWidget* w)
    {
        // Fails when the control could not be reached by a person, so no test passes on a hidden
        // or disabled button.
        QVERIFY(w->isVisible() && w->isEnabled());
        // near the left edge, where a check box has its box
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        run("INSERT sp SET spid=\"adler_anna\",name=\"Adler\",vorname=\"Anna\",sex=1,del=\"N\"");
        run("INSERT sp SET spid=\"brandt_ben\",name=\"Brandt\",vorname=\"Ben\",sex=0,del=\"N\"");
        run("INSERT maz SET id=\"M1\",del=\"N\",bez=\"Herbst\",sex=1,von=\"2006-09-04\",bis=\"2006-11-27\"");
        run("INSERT maz SET id=\"M2\",del=\"N\",bez=\"Frühjahr\",sex=1,von=\"2007-01-08\",bis=\"2007-04-23\"");
        run("INSERT maz_sp SET mazid=\"M1\",spid=\"adler_anna\",del=\"N\"");
        run("INSERT maz_sp SET mazid=\"M2\",spid=\"adler_anna\",del=\"N\"");
        // Two weeks times exercises 1, 3 and 101 are stored under M2. M2 therefore has plan data
        // and M1 has none, which frameworkMode relies on.
        for (const char* w : {"2007-01-08", "2007-01-15"})
            for (int ueb : {1, 3, 101})
                run(QString("INSERT ueb SET spid=\"M2\",wodate=\"%1\",ueb=%2,spi=\"S\",del=\"N\",wh=10").arg(w).arg(ueb));
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }

    void athleteAndCycle()
    {
        // Stale values are written first. Opening the window empties the stored choice, as the
        // next check shows.
        WriteAwspMaz(IniFile(), {"old", "old"});
        TFAWSp_MAZ w;
        w.show();
        QCOMPARE(ReadAwspMaz(IniFile()).spid, QString());
        QCOMPARE(w.awspid()->currentIndex(), -1);
        w.awspid()->setCurrentIndex(indexOfId(w.awspid(), "adler_anna"));
        QCOMPARE(w.awmazid()->count(), 2);
        // The later cycle M2 (weeks 02 to 17 of 2007) comes first, so index 1 picks M1.
        QCOMPARE(w.awmazid()->currentText(), QString("02/2007 - 17/2007 Frühjahr"));
        w.awmazid()->setCurrentIndex(1);
        click(w.findChild<QPushButton*>("BOK"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const TAwspMaz wahl = ReadAwspMaz(IniFile());
        QCOMPARE(wahl.spid, QString("adler_anna"));
        QCOMPARE(wahl.mazid, QString("M1"));
    }

    void athleteWithoutCycle()
    {
        TFAWSp_MAZ w;
        w.show();
        w.awspid()->setCurrentIndex(indexOfId(w.awspid(), "brandt_ben"));
        // Brandt belongs to no cycle, so the list is empty. OK still stores an empty mazid, and
        // Gewaehlt() is false.
        QCOMPARE(w.awmazid()->count(), 0);
        click(w.findChild<QPushButton*>("BOK"));
        QCOMPARE(ReadAwspMaz(IniFile()).mazid, QString());
        QVERIFY(!ReadAwspMaz(IniFile()).Gewaehlt());
    }

    void cancelLeavesNothing()
    {
        WriteAwspMaz(IniFile(), {"adler_anna", "M1"});
        TFAWSp_MAZ w;
        w.show();
        w.awspid()->setCurrentIndex(indexOfId(w.awspid(), "adler_anna"));
        click(w.findChild<QPushButton*>("BCancel"));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // Cancel leaves both keys empty, even though adler_anna was stored before and picked
        // again.
        QCOMPARE(ReadAwspMaz(IniFile()).spid, QString());
        QCOMPARE(ReadAwspMaz(IniFile()).mazid, QString());
    }

    // The framework mode lists each cycle with a plan once and yields the
    // cycle's id in both keys, which opens its framework plan.
    void frameworkMode()
    {
        TFAWSp_MAZ w;
        w.show();
        w.awspid()->setCurrentIndex(indexOfId(w.awspid(), "adler_anna"));
        // Framework mode disables and clears the athlete box and lists only M2, the cycle with
        // plan rows.
        click(w.ChRO());
        QVERIFY(!w.awspid()->isEnabled());
        QCOMPARE(w.awspid()->currentIndex(), -1);
        QCOMPARE(w.awmazid()->count(), 1);
        QCOMPARE(w.awmazid()->currentText(), QString("02/2007 - 17/2007 Frühjahr (Frauen)"));
        click(w.ChRO());
        QVERIFY(w.awspid()->isEnabled());
        QCOMPARE(w.awmazid()->count(), 1);  // the framework list stays
        // The third click turns framework mode on again before OK, so what is stored is a
        // framework choice.
        click(w.ChRO());
        click(w.findChild<QPushButton*>("BOK"));
        const TAwspMaz wahl = ReadAwspMaz(IniFile());
        QCOMPARE(wahl.mazid, QString("M2"));
        QVERIFY(wahl.Rahmen());
    }

    // The info chart of a fixture, read back from the plot's data.
    void infoChart()
    {
        TFWndInfo_ITP w;
        QVERIFY(!w.Chart()->isVisible());
        w.show();
        // The arguments are the title, the week labels, three value lists and two mark lists. Each
        // mark is x;y;text.
        w.Diagramm_Zeigen("TÜ 1", {"01.", "02.", "03.", "04."}, {"25", "0", "", "20"},
                          {"54,5", "", "70", "0"}, {"87;2/3", "80", "", ""},
                          {"1;2;h", "2;2;", "3;2;g", "4;2;m"}, {"1;92;", "2;92;WK", "3;92;", "4;92;"});
        TKvrChart* c = w.Chart();
        QVERIFY(c->isVisible());
        QCOMPARE(w.windowTitle(), QString("TÜ 1"));
        QCOMPARE(c->plottableCount(), 5);
        // The 0 and the empty value draw nothing, so only weeks 1 and 4 remain.
        QCOMPARE(TKvrChart::Daten(c->plottable(0)), (Points{{1, 25}, {4, 20}}));
        QCOMPARE(TKvrChart::Daten(c->plottable(1)), (Points{{1, 54.5}, {3, 70}}));
        // graph(0) is the 54,5 line, because plottable(0) is the bars and bars are not graphs.
        QCOMPARE(c->graph(0)->pen().style(), Qt::DashLine);
        QCOMPARE(TKvrChart::Daten(c->plottable(2)), (Points{{1, 87}, {2, 80}}));
        // In "87;2/3", the text after the semicolon becomes the point's label.
        QCOMPARE(c->MarkenTexte(c->plottable(2)), QStringList{"2/3"});
        QCOMPARE(c->MarkenTexte(c->plottable(3)), (QStringList{"h", "g", "m"}));
        QCOMPARE(c->MarkenTexte(c->plottable(4)), QStringList{"WK"});
        // left: 54,5 starts at 40, 87 is raised to 100 and drawn to 110;
        // right: 25 is raised to 40 and drawn to 50
        QCOMPARE(c->yAxis->range().lower, 40.0);
        QCOMPARE(c->yAxis->range().upper, 110.0);
        QCOMPARE(c->yAxis2->range().upper, 50.0);
        // Four weeks run the x axis to 5, one past the last week.
        QCOMPARE(c->xAxis->range().upper, 5.0);

        // a drawing without the three value lists keeps only the marks
        w.Diagramm_Zeigen("K 1", {"01.", "02."}, {}, {}, {}, {"1;2;h"}, {});
        // The two remaining plottables come from the two mark lists; the second one is empty and
        // still counts. The three empty value lists add nothing.
        QCOMPARE(c->plottableCount(), 2);

        QTemporaryDir dir;
        // Exported at the 435 by 268 design size, and the file must come out at exactly that size.
        QVERIFY(c->AlsPng(dir.filePath("info.png"), 435, 268));
        QCOMPARE(QImage(dir.filePath("info.png")).size(), QSize(435, 268));
    }

    void infoWindowKeepsItsPlace()
    {
        {
            TFWndInfo_ITP w;
            w.setGeometry(40, 50, 500, 300);
            w.show();
        }
        TFWndInfo_ITP again;
        QCOMPARE(again.size(), QSize(500, 300));
    }
};

LOM_WINDOW_TEST_MAIN(TestAwspMaz)
#include "tst_awsp_maz.moc"
