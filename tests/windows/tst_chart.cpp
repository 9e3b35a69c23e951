/*
 * Tests TKvrChart, a QCustomPlot chart with week or year x axes. It draws bars on the right axis,
 * lines on the left axis and mark rows on a hidden axis. Series can carry texts beside their
 * points, and the chart adds trend lines, a legend, straight lines, and PNG and PDF export. Each
 * slot builds its own chart and lays out the x axis before adding series. The value axes' ranges
 * follow the series as they are added. The crowded-year test renders both on screen and offscreen
 * to check that overlapping texts and week labels are hidden.
 */
#include "windowtestsupport.h"

#include "chart.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Punkte = QList<QPair<double, double>>;

} // namespace

class TestKvrChart : public QObject {
    Q_OBJECT
private slots:
    void weekAxis()
    {
        TKvrChart chart;
        // Three weeks put ticks at keys 1 to 3, and the range runs from 0 to 4 to leave room at
        // both ends.
        chart.Achse_Wochen({"01.", "02.", "03."});
        auto ticker = chart.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
        QVERIFY(ticker);
        QCOMPARE(ticker->ticks().value(1), QString("01."));
        QCOMPARE(ticker->ticks().value(3), QString("03."));
        QCOMPARE(ticker->ticks().size(), 3);
        QCOMPARE(chart.xAxis->range().lower, 0.0);
        QCOMPARE(chart.xAxis->range().upper, 4.0);
        QCOMPARE(chart.xAxis->label(), QString("Woche"));
        // The mark axis is hidden and fixed at 0 to 100. Marks such as 1;2;h and 3;92;WK sit on it
        // by their y value.
        QVERIFY(!chart.MarkenAchse()->visible());
        QCOMPARE(chart.MarkenAchse()->range().upper, 100.0);
        // a new layout replaces the mark axis instead of piling them up
        chart.Achse_Wochen({});
        // The left side keeps yAxis plus a single mark axis. An empty week list sets the upper
        // bound to 1.
        QCOMPARE(chart.axisRect()->axes(QCPAxis::atLeft).size(), 2);
        QCOMPARE(chart.xAxis->range().upper, 1.0);
    }

    void yearAxis()
    {
        TKvrChart chart;
        chart.Achse_Jahre(2005, 2007);
        auto ticker = chart.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
        // Each year's tick sits in mid-year, so 2006 is at 1 July.
        QCOMPARE(ticker->ticks().value(TKvrChart::DatumKey(QDate(2006, 7, 1))), QString("2006"));
        QCOMPARE(chart.xAxis->range().lower, TKvrChart::DatumKey(QDate(2005, 1, 1)));
        QCOMPARE(chart.xAxis->range().upper, TKvrChart::DatumKey(QDate(2007, 12, 31)));
    }

    // Values of 0 or empty draw nothing; x is the 1-based week position.
    void seriesData()
    {
        TKvrChart chart;
        chart.Achse_Wochen({"1", "2", "3", "4"});
        // Bars take the right axis yAxis2 and give it the Umfang [Wh] label.
        QCPBars* wh = chart.Serie_Balken({"25", "0", "", "30"}, TKvrChart::Palette(2));
        QCOMPARE(TKvrChart::Daten(wh), (Punkte{{1, 25}, {4, 30}}));
        QCOMPARE(wh->valueAxis(), chart.yAxis2);
        QCOMPARE(chart.yAxis2->label(), QString("Umfang [Wh]"));

        // A value may carry a label after a semicolon. 0;x is dropped together with its label.
        QCPGraph* bw = chart.Serie_Linie({"80;2/3", "0;x", "", "92,5"}, Qt::SolidLine,
                                         TKvrChart::Palette(1));
        QCOMPARE(TKvrChart::Daten(bw), (Punkte{{1, 80}, {4, 92.5}}));
        QCOMPARE(bw->valueAxis(), chart.yAxis);
        QCOMPARE(bw->pen().width(), 3);
        // a point without a label gets no text
        QCOMPARE(chart.MarkenTexte(bw), QStringList{"2/3"});

        // Marks are x;y;text, and 2;2; has no text, so that point is dropped. true draws hollow
        // marks, and false draws white-filled ones.
        QCPGraph* marken = chart.Serie_Marken({"1;2;h", "2;2;", "3;92;WK"}, true);
        QCOMPARE(TKvrChart::Daten(marken), (Punkte{{1, 2}, {3, 92}}));
        QCOMPARE(marken->valueAxis(), chart.MarkenAchse());
        QCOMPARE(chart.MarkenTexte(marken), (QStringList{"h", "WK"}));
        QCOMPARE(chart.Marken(marken).first()->brush().style(), Qt::NoBrush);
        QCPGraph* deckend = chart.Serie_Marken({"3;92;WK"}, false);
        QCOMPARE(chart.Marken(deckend).first()->brush().color(), QColor(Qt::white));

        // An empty list creates no series and returns null.
        QVERIFY(!chart.Serie_Balken({}, Qt::red));
        QVERIFY(!chart.Serie_Linie({}, Qt::SolidLine, Qt::red));
        // Leeren removes the series and their text items.
        chart.Leeren();
        QCOMPARE(chart.plottableCount(), 0);
        QCOMPARE(chart.itemCount(), 0);
    }

    void axisRanges_data()
    {
        QTest::addColumn<QStringList>("mhg");
        QTest::addColumn<QStringList>("bw");
        QTest::addColumn<QStringList>("wh");
        QTest::addColumn<double>("leftLo");
        QTest::addColumn<double>("leftHi");
        QTest::addColumn<double>("rightHi");
        // Worked values: left lower is the minimum rounded down to ten, minus 10, so 60 gives 50,
        // 54,5 gives 40 and 140 gives 130. Left upper is the larger of the maximum and MindestMax,
        // fraction dropped, plus 10, so 87 gives 100 and then 110, 120,7 gives 130 and 171,9 gives
        // 181. The right side does the same from 0: 65 gives 75, 25 is raised to 40 and gives 50,
        // and 41 gives 51.
        QTest::newRow("maximum 87 kg is drawn up to 110")
            << QStringList{"60", "70"} << QStringList{"87"} << QStringList{"65"} << 50.0 << 110.0 << 75.0;
        QTest::newRow("minimum 54,5 kg starts the axis at 40")
            << QStringList{"54,5", "100"} << QStringList{"120,7"} << QStringList{"25"} << 40.0 << 130.0 << 50.0;
        QTest::newRow("lines of both series count")
            << QStringList{"140"} << QStringList{"", "171,9"} << QStringList{"0", "41"} << 130.0 << 181.0 << 51.0;
    }
    void axisRanges()
    {
        QFETCH(QStringList, mhg);
        QFETCH(QStringList, bw);
        QFETCH(QStringList, wh);
        TKvrChart chart;
        TKvrSerieStil links;
        links.MindestMax = 100;
        TKvrSerieStil rechts;
        rechts.MindestMax = 40;
        chart.Achse_Wochen({"1", "2"});
        chart.Serie_Balken(wh, TKvrChart::Palette(2), rechts);
        chart.Serie_Linie(mhg, Qt::DashLine, TKvrChart::Palette(1), links);
        chart.Serie_Linie(bw, Qt::SolidLine, TKvrChart::Palette(1), links);
        QTEST(chart.yAxis->range().lower, "leftLo");
        QTEST(chart.yAxis->range().upper, "leftHi");
        QCOMPARE(chart.yAxis2->range().lower, 0.0);
        QTEST(chart.yAxis2->range().upper, "rightHi");
    }

    // The editor's marks show the values and follow dragged points; its
    // comparison series are drawn behind the edited ones.
    void valueMarksAndComparison()
    {
        TKvrChart chart;
        chart.Achse_Wochen({"1", "2", "3"});
        TKvrSerieStil grau;
        grau.Vergleich = true;
        grau.MarkenSichtbar = false;
        TKvrSerieStil werte;
        werte.WerteAlsMarken = true;
        werte.MarkenBeschnitten = true;
        // The comparison series goes on a lower layer and shows no texts, because MarkenSichtbar
        // is off.
        QCPBars* vergleich = chart.Serie_Balken({"10", "20"}, TKvrChart::Grau(), grau);
        QCPBars* wh = chart.Serie_Balken({"40", "50,4", "60"}, TKvrChart::Palette(2), werte);
        // WerteAlsMarken shows each value rounded to a whole number, so 50,4 shows as 50.
        QCOMPARE(chart.MarkenTexte(wh), (QStringList{"40", "50", "60"}));
        QVERIFY(chart.MarkenTexte(vergleich).isEmpty());
        QVERIFY(chart.Marken(wh).first()->clipToAxisRect());
        QVERIFY(vergleich->layer()->index() < wh->layer()->index());

        // The first bar's value is changed in place, and MarkenErneuern rebuilds the texts from
        // the data, so 44.6 shows as 45.
        wh->data()->begin()->value = 44.6;
        chart.MarkenErneuern(wh);
        QCOMPARE(chart.MarkenTexte(wh), (QStringList{"45", "50", "60"}));
    }

    void trend()
    {
        TKvrChart chart;
        chart.Achse_Wochen({"1", "2", "3"});
        QCPGraph* g = chart.Serie_Linie({"10", "25", "30"}, Qt::SolidLine, Qt::blue);
        // The least-squares line through (1,10), (2,25) and (3,30) has slope 10 and mean 65/3.
        // That gives 35/3 at x=1 and 95/3 at the other end.
        QCPGraph* t = chart.Serie_Trend(g);
        QVERIFY(t);
        const Punkte p = TKvrChart::Daten(t);
        QCOMPARE(p.size(), 2);
        QCOMPARE(p.at(0).first, 1.0);
        QVERIFY(qAbs(p.at(0).second - 35.0 / 3) < 1e-9);
        QVERIFY(qAbs(p.at(1).second - 95.0 / 3) < 1e-9);
        QCOMPARE(t->pen().width(), 1);
        // A single point gives no trend, so the result is null.
        QVERIFY(!chart.Serie_Trend(chart.Serie_Linie({"10"}, Qt::SolidLine, Qt::blue)));
    }

    // The chart window's legend: the series added last on top, each text in
    // its series' colour; trend lines and straight lines leave the ranges alone.
    void legendAndLines()
    {
        TKvrChart chart;
        chart.Achse_Wochen({"1", "2", "3"});
        TKvrSerieStil a;
        a.Titel = "erste";
        TKvrSerieStil b;
        b.Titel = "zweite";
        QCPBars* bars = chart.Serie_Balken({"10", "20", "60"}, Qt::blue, a);
        QCPGraph* line = chart.Serie_Linie({"80", "100", "90"}, Qt::SolidLine, Qt::darkGreen, b);
        QVERIFY(chart.Serie_Trend(bars));
        // From 0, the highest bar of 60 puts the right axis up to 70.
        chart.RechteAchseSetzen(0);
        QCOMPARE(chart.yAxis2->range().upper, 70.0);
        double lo = 0, hi = 0;
        // DatenBereich reports the data span on an axis and returns false for xAxis2, which
        // carries no series.
        QVERIFY(chart.DatenBereich(chart.yAxis2, lo, hi));
        QCOMPARE(hi, 60.0);
        QVERIFY(!chart.DatenBereich(chart.xAxis2, lo, hi));

        chart.Legende_Oben_Links();
        // Only the two titled series get entries, and the line added last comes first.
        QCOMPARE(chart.legend->itemCount(), 2);
        auto* top = qobject_cast<QCPPlottableLegendItem*>(chart.legend->item(0));
        QCOMPARE(top->plottable(), line);
        QCOMPARE(top->textColor(), QColor(Qt::darkGreen));
        QCOMPARE(qobject_cast<QCPPlottableLegendItem*>(chart.legend->item(1))->textColor(), QColor(Qt::blue));

        // The line lies in the coordinates of the x axis and the given value axis, and Leeren
        // removes it like the texts.
        QCPItemLine* s = chart.Strecke(chart.yAxis2, 1, 50, 3, 50, QPen(Qt::red, 2));
        QCOMPARE(s->start->coords(), QPointF(1, 50));
        QCOMPARE(s->end->coords(), QPointF(3, 50));
        QCOMPARE(s->start->valueAxis(), chart.yAxis2);
        chart.Leeren();
        QCOMPARE(chart.itemCount(), 0);
    }

    // A year of weeks in the info window's first size and in a picture: the
    // week labels stand apart, no two texts beside points or marks cover
    // each other, and the mark rows keep their texts before the others.
    void crowdedYearStaysReadable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("picture");
        QTest::newRow("design size") << QSize(435, 268) << false;
        QTest::newRow("info window") << QSize(640, 330) << false;
        QTest::newRow("picture") << QSize(500, 300) << true;
        QTest::newRow("wide") << QSize(1600, 600) << false;
    }
    void crowdedYearStaysReadable()
    {
        QFETCH(QSize, size);
        QFETCH(bool, picture);
        TKvrChart chart;
        QStringList weeks, wh, bw, bel, wklg;
        // 52 weeks of data: bars 40 to 119, line values 85 to 95 each with a text, load marks at y
        // 2, and a WK mark every sixth week at y 92. The marks without text are dropped.
        for (int i = 1; i <= 52; ++i) {
            weeks << QString("%1.").arg(i, 2, 10, QChar('0'));
            wh << QString::number(40 + (i * 37) % 80);
            bw << QString::number(85 + (i * 7) % 11) + ";" + QString("%1/%2").arg(1 + i % 3).arg(1 + i % 4);
            bel << QString("%1;2;%2").arg(i).arg(QString("gmha").at(i % 4));
            wklg << QString("%1;92;%2").arg(i).arg(i % 6 == 5 ? "WK" : "");
        }
        chart.Achse_Wochen(weeks);
        TKvrSerieStil balken;
        balken.MarkenSichtbar = false;
        chart.Serie_Balken(wh, TKvrChart::Palette(2), balken);
        QCPGraph* line = chart.Serie_Linie(bw, Qt::SolidLine, TKvrChart::Palette(1));
        QCPGraph* loads = chart.Serie_Marken(bel, true, 2);
        QCPGraph* marks = chart.Serie_Marken(wklg, false);
        QTemporaryDir dir;
        // The picture path renders offscreen. Otherwise the widget is shown at the size and
        // replotted so that the layout uses real pixels.
        if (picture) {
            QVERIFY(chart.AlsPng(dir.filePath("chart.png"), size.width(), size.height()));
        } else {
            chart.resize(size);
            chart.show();
            QVERIFY(WaitExposed(&chart));
            chart.replot();
        }
        // every text is kept, the crowded ones hidden
        QCOMPARE(chart.MarkenTexte(line).size(), 52);
        QList<QRectF> shown;
        int visible = 0;
        // Texts are collected as marks, then loads, then line, so each visible text is checked
        // against every one taken before it.
        for (QCPAbstractPlottable* p : {static_cast<QCPAbstractPlottable*>(marks), static_cast<QCPAbstractPlottable*>(loads),
                                        static_cast<QCPAbstractPlottable*>(line)})
            for (QCPItemText* t : chart.Marken(p)) {
                if (!t->visible())
                    continue;
                const QRectF r = TKvrChart::TextRechteck(t);
                for (const QRectF& o : std::as_const(shown))
                    QVERIFY2(!o.intersects(r), qPrintable(t->text() + " covers another text"));
                shown << r;
                ++visible;
            }
        for (QCPItemText* t : chart.Marken(marks))
            QVERIFY2(t->visible(), "a competition mark is hidden");
        // At least half of the 52 weeks' worth of texts must still show.
        QVERIFY(visible >= 52 / 2);
        // week labels: as many as stand apart, at least every fourth week
        auto ticker = chart.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
        QCOMPARE(ticker->ticks().size(), 52);  // the grid stays weekly
        QList<double> labelled;
        for (auto it = ticker->ticks().cbegin(); it != ticker->ticks().cend(); ++it)
            if (!it.value().isEmpty())
                labelled << chart.xAxis->coordToPixel(it.key());
        // "52." is used as the widest label, and neighbouring labelled ticks must lie farther
        // apart than that in pixels.
        const int widest = QFontMetrics(chart.xAxis->tickLabelFont()).horizontalAdvance("52.");
        QVERIFY2(labelled.size() >= 52 / 4, qPrintable(QString::number(labelled.size())));
        for (int i = 1; i < labelled.size(); ++i)
            QVERIFY(labelled[i] - labelled[i - 1] > widest);
        // At 1600 pixels wide every week is labelled.
        if (size.width() >= 1600)
            QCOMPARE(labelled.size(), 52);
    }

    void exportOffscreen()
    {
        QTemporaryDir dir;
        TKvrChart chart;
        chart.Achse_Wochen({"01.", "02.", "03."});
        chart.Serie_Balken({"30", "40", "35"}, TKvrChart::Palette(2));
        chart.Serie_Linie({"80;a", "85;b", "90;c"}, Qt::SolidLine, TKvrChart::Palette(1));
        chart.Serie_Marken({"1;92;WK Ö"}, false);
        const QString png = dir.filePath("chart.png");
        QVERIFY(chart.AlsPng(png, 435, 268));
        QImage bild(png);
        QCOMPARE(bild.size(), QSize(435, 268));
        // the picture is not empty: more than the background colour
        QSet<QRgb> farben;
        for (int x = 0; x < bild.width(); x += 3)
            for (int y = 0; y < bild.height(); y += 3)
                farben.insert(bild.pixel(x, y));
        QVERIFY(farben.size() > 5);

        const QString pdf = dir.filePath("chart.pdf");
        QVERIFY(chart.AlsPdf(pdf, 600, 400));
        QProcess info;
        // The test needs the pdfinfo program. Both output streams are read so that an error text
        // appears in the failure.
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(-1));
        const QString ausgabe = QString::fromLatin1(info.readAllStandardOutput() + info.readAllStandardError());
        QVERIFY2(QRegularExpression("Pages:\\s+1\\b").match(ausgabe).hasMatch(), qPrintable(ausgabe));

        // A folder that does not exist makes AlsPng return false.
        QVERIFY(!chart.AlsPng(dir.filePath("no/such/folder/chart.png"), 100, 100));
    }
};

QTEST_MAIN(TestKvrChart)
#include "tst_chart.moc"
