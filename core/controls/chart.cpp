/*
 * Builds the program's week and year charts on QCustomPlot. Value and mark lists become bars,
 * lines, areas and text marks, and each series is paired in m_marken with a MarkenInfo that keeps
 * its labels and the text and arrow items drawn beside its points. Achse_Wochen or Achse_Jahre
 * lays the axes and m_achse, and Achse_Wochen lays the hidden mark axis that Serie_Marken uses by
 * default. Adding a series can reset the range of its value axis from every visible series on that
 * axis. After each layout, achseBeschriften thins the bottom labels, and once their step holds,
 * texteEntflechten hides texts that would overlap.
 */
#include "chart.h"

#include "grafikdaten.h"
#include "statistik.h"
#include "numbers.h"
#include "lists.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Font size of the texts beside points and of the mark rows.
constexpr int kMarkenPunkt = 7;

// Points of a value list: entry i whose first field is a number above 0
// becomes (i + 1, value) with its second field as label.
QList<TKvrChart::Punkt> wertePunkte(const QStringList& werte)
{
    // Example: {"12;a", "0;b", "30;c"} gives (1, 12, "a") and (3, 30, "c"); week 2 draws nothing.
    QList<TKvrChart::Punkt> punkte;
    for (int i = 0; i < werte.size(); ++i) {
        const double v = TextToFloat(SepField(QLatin1Char(';'), werte.at(i), 1));
        if (v > 0)
            punkte.append({double(i + 1), v, SepField(QLatin1Char(';'), werte.at(i), 2)});
    }
    return punkte;
}

// "###": the value rounded to a whole number, nothing for 0.
QString wertText(double v)
{
    // Example: 2.5 gives "2", 12.7 gives "13", and 0.4 rounds to 0, which gives no text.
    const double r = RoundHalfEven(v);
    return r == 0 ? QString() : QString::number(qint64(r));
}

// Marks a trend line, which follows the data rather than being data.
const char* const kTrend = "kvrTrend";

// Range of the values of every visible series on an axis; bars count from 0.
bool datenBereich(QCustomPlot* plot, QCPAxis* achse, double& lo, double& hi)
{
    bool gefunden = false;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* p = plot->plottable(i);
        // Series on other axes, hidden series and trend lines do not widen the range.
        if (p->valueAxis() != achse || !p->visible() || p->property(kTrend).toBool())
            continue;
        bool ok = false;
        const QCPRange r = p->getValueRange(ok);
        if (!ok)
            continue;
        double l = r.lower, h = r.upper;
        // Bars stand on 0, so bars from 5 to 20 give the range 0..20.
        if (qobject_cast<QCPBars*>(p)) {
            l = std::min(l, 0.0);
            h = std::max(h, 0.0);
        }
        if (!gefunden) {
            lo = l;
            hi = h;
        } else {
            lo = std::min(lo, l);
            hi = std::max(hi, h);
        }
        gefunden = true;
    }
    return gefunden;
}

QBrush verlauf(const QColor& farbe)
{
    QLinearGradient g(0, 0, 0, 1);
    // In bounding-box mode the gradient spans each bar, lighter at the top and the plain colour at
    // the bottom; SerienFarbe reads that last stop back.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, farbe.lighter(150));
    g.setColorAt(1, farbe);
    return QBrush(g);
}

} // namespace

TKvrChart::TKvrChart(QWidget* parent) : QCustomPlot(parent)
{
    // Only series with a title enter the legend, through serieEinordnen; interactions are off, so
    // the user cannot drag or zoom.
    setAutoAddPlottableToLegend(false);
    legend->setVisible(false);
    setInteractions(QCP::Interactions());
    axisRect()->setAutoMargins(QCP::msAll);
    xAxis2->setVisible(false);
    yAxis2->setVisible(true);
    yAxis2->setTickLabels(true);
    // Comparison series sit on a layer below the others, so they are drawn
    // first whatever order they were added in; texts sit above every series.
    addLayer(QStringLiteral("vergleich"), layer(QStringLiteral("main")), limBelow);
    m_vergleich = layer(QStringLiteral("vergleich"));
    addLayer(QStringLiteral("marken"), layer(QStringLiteral("main")), limAbove);
    m_gruppe = new QCPBarsGroup(this);
    m_gruppe->setSpacingType(QCPBarsGroup::stAbsolute);
    m_gruppe->setSpacing(1);
    // Lays the mark axis and an empty week axis, so a chart is usable before any axis call.
    Achse_Wochen({});
    // However many weeks and however small the window: axis labels and texts
    // that would run into each other are left out at every drawing.
    // (on screen and in every picture made of the chart)
    connect(this, &QCustomPlot::afterLayout, this, [this] {
        // a new step of the axis labels needs the layout once more
        if (achseBeschriften())
            updateLayout();
        else
            texteEntflechten();
    });
}

bool TKvrChart::achseBeschriften()
{
    // With fewer than two labels there is no distance to measure, and nothing is thinned.
    if (m_achse.size() < 2)
        return false;
    // the narrowest distance between two labels, in pixels of this layout
    const int breite = axisRect()->width() > 0 ? axisRect()->width() : width();
    // Pixels per unit of the bottom axis, so label distances can be compared with text widths.
    const double proEinheit = breite / qMax(1e-9, xAxis->range().size());
    double abstand = 1e9;
    for (int i = 1; i < m_achse.size(); ++i)
        abstand = qMin(abstand, (m_achse[i].first - m_achse[i - 1].first) * proEinheit);
    const QFontMetrics fm(xAxis->tickLabelFont());
    int breitestes = 0;
    for (const auto& l : std::as_const(m_achse))
        breitestes = qMax(breitestes, fm.horizontalAdvance(l.second));
    // Example: the widest label is 30 px and a blank 4 px, with 12 px between labels; ceil(34 /
    // 12) = 3, so every third label is shown. qMax(1.0, ...) keeps a zero distance from dividing
    // by zero.
    const int schritt = qMax(1, int(std::ceil((breitestes + fm.horizontalAdvance(QLatin1Char(' '))) / qMax(1.0, abstand))));
    // An unchanged step returns false, so the layout is not requested again and the afterLayout
    // handler moves on to texteEntflechten.
    if (schritt == m_achsenSchritt)
        return false;
    m_achsenSchritt = schritt;
    // a tick for every entry (the grid stays weekly), a label for every step-th
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (int i = 0; i < m_achse.size(); ++i)
        ticker->addTick(m_achse[i].first, i % schritt == 0 ? m_achse[i].second : QString());
    xAxis->setTicker(ticker);
    return true;
}

void TKvrChart::texteEntflechten()
{
    // the mark rows first (week loads, competitions), then the texts beside
    // points in the order their series came; a text that would cover one
    // already placed is left out
    QList<QCPAbstractPlottable*> reihenfolge;
    // Rows are prepended and other series appended, so rows come first, the row added last
    // leading. Example: row A, row B and series S give B, A, S.
    for (int i = 0; i < plottableCount(); ++i) {
        auto it = m_marken.constFind(plottable(i));
        if (it == m_marken.constEnd())
            continue;
        if (it->zeile)
            reihenfolge.prepend(plottable(i));
        else
            reihenfolge.append(plottable(i));
    }
    // mark rows keep their order among themselves
    std::stable_partition(reihenfolge.begin(), reihenfolge.end(),
                          [this](QCPAbstractPlottable* p) { return m_marken.value(p).zeile; });
    // Rectangles already given out; a text is placed greedily, only if it hits none of them.
    QVector<QRectF> belegt;
    for (QCPAbstractPlottable* p : std::as_const(reihenfolge)) {
        const MarkenInfo& info = m_marken[p];
        for (int i = 0; i < info.texte.size(); ++i) {
            QCPItemText* t = info.texte[i];
            const QRectF r = TextRechteck(t);
            bool frei = true;
            for (const QRectF& b : std::as_const(belegt))
                if (b.intersects(r)) {
                    frei = false;
                    break;
                }
            t->setVisible(frei);
            // The arrow shares its text's fate; the guard covers series whose arrow list is
            // shorter than their texts.
            if (i < info.pfeile.size())
                info.pfeile[i]->setVisible(frei);
            if (frei)
                belegt.append(r);
        }
    }
}

QRectF TKvrChart::TextRechteck(QCPItemText* t)
{
    // Pixel position from the last layout, which is why this runs after a layout and not before.
    const QPointF at = t->position->pixelPosition();
    const QMargins pad = t->padding();
    const QSizeF text = QFontMetricsF(t->font()).size(0, t->text());
    // Example: a 40×12 text with padding 2,1 gives 46×16; centred above (100, 200), the rectangle
    // starts at (77, 184).
    const QSizeF size(text.width() + pad.left() + pad.right() + 2, text.height() + pad.top() + pad.bottom() + 2);
    const Qt::Alignment a = t->positionAlignment();
    const double x = a & Qt::AlignLeft ? at.x() : (a & Qt::AlignRight ? at.x() - size.width() : at.x() - size.width() / 2);
    const double y = a & Qt::AlignTop ? at.y() : (a & Qt::AlignBottom ? at.y() - size.height() : at.y() - size.height() / 2);
    return QRectF(QPointF(x, y), size);
}

QColor TKvrChart::Palette(int index)
{
    static const QColor farben[] = {
        QColor(0xC0, 0x39, 0x2B), QColor(0x1F, 0x4E, 0x9A), QColor(0x5D, 0xA5, 0xDA),
        QColor(0x2E, 0x8B, 0x57), QColor(0xE6, 0x7E, 0x22), QColor(0x8E, 0x44, 0xAD),
        QColor(0xD0, 0x4A, 0x8C), QColor(0x16, 0xA0, 0x85), QColor(0xB0, 0x7D, 0x2B),
        QColor(0x7F, 0x8C, 0x8D), QColor(0x27, 0xAE, 0x60), QColor(0x9B, 0x59, 0xB6),
        QColor(0x34, 0x98, 0xDB), QColor(0xF1, 0xC4, 0x0F), QColor(0x2C, 0x3E, 0x50),
        QColor(0xE7, 0x4C, 0x3C),
    };
    constexpr int n = int(sizeof(farben) / sizeof(farben[0]));
    // The double modulo maps any index into the 16 entries: -1 gives entry 15, 17 gives entry 1.
    return farben[((index % n) + n) % n];
}

double TKvrChart::DatumKey(const QDate& date)
{
    return DateKey(date);
}

void TKvrChart::Leeren()
{
    // The items are removed and the hash emptied before the plottables go, so m_marken holds no
    // pointer to a deleted series.
    for (auto it = m_marken.begin(); it != m_marken.end(); ++it)
        markenLoeschen(it.value());
    m_marken.clear();
    clearPlottables();
    clearItems();
    // m_legendeOben stays set, so a later Legende_Oben_Links does not insert the legend row a
    // second time.
    legend->setVisible(false);
}

void TKvrChart::Achse_Wochen(const QStringList& labels)
{
    // The hidden mark axis is laid anew with the bottom axis, as every
    // chart that shows weeks hangs its mark rows on it.
    if (m_markenAchse)
        axisRect()->removeAxis(m_markenAchse);
    m_markenAchse = axisRect()->addAxis(QCPAxis::atLeft);
    m_markenAchse->setRange(0, 100);
    m_markenAchse->setVisible(false);
    m_markenAchse->grid()->setVisible(false);

    m_achse.clear();
    for (int i = 0; i < labels.size(); ++i)
        m_achse.append({double(i + 1), labels.at(i)});
    achseNeu();
    xAxis->setLabel(QStringLiteral("Woche"));
    // Example: three labels sit at 1, 2, 3 on a range 0..4, half a week of margin beyond each end
    // label.
    xAxis->setRange(0, labels.size() + 1);
    xAxis->setVisible(true);
    xAxis->grid()->setVisible(true);
}

void TKvrChart::Achse_Jahre(int vonJahr, int bisJahr)
{
    // Resets the mark axis and clears m_achse before the year labels replace the week labels.
    Achse_Wochen({});
    for (int j = vonJahr; j <= bisJahr; ++j)
        m_achse.append({DatumKey(QDate(j, 7, 1)), QString::number(j)});
    achseNeu();
    xAxis->setLabel(QStringLiteral("Jahr"));
    xAxis->setRange(DatumKey(QDate(vonJahr, 1, 1)), DatumKey(QDate(bisJahr, 12, 31)));
}

void TKvrChart::achseNeu()
{
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (const auto& l : std::as_const(m_achse))
        ticker->addTick(l.first, l.second);
    xAxis->setTicker(ticker);
    // Step 1 matches the ticker just built, so the next layout's achseBeschriften measures afresh.
    m_achsenSchritt = 1;
}

void TKvrChart::serieEinordnen(QCPAbstractPlottable* serie, const TKvrSerieStil& stil)
{
    // Moving the series to the comparison layer draws it below every series left on the main
    // layer.
    if (stil.Vergleich)
        serie->setLayer(m_vergleich);
    if (!stil.Titel.isEmpty()) {
        serie->setName(stil.Titel);
        serie->addToLegend();
        legend->setVisible(true);
    }
}

QCPBars* TKvrChart::Serie_Balken(const QStringList& werte, const QColor& farbe,
                                 const TKvrSerieStil& stil)
{
    if (werte.isEmpty())
        return nullptr;
    // Bars measure volume, so they hang on the right axis.
    auto* bars = new QCPBars(xAxis, yAxis2);
    bars->setPen(QPen(farbe.darker(130)));
    bars->setBrush(verlauf(farbe));
    // Fixed pixel width keeps bars equally thick however many weeks are shown; otherwise
    // BalkenAnteil is a share of one week.
    if (stil.BalkenPixel > 0) {
        bars->setWidthType(QCPBars::wtAbsolute);
        bars->setWidth(stil.BalkenPixel);
    } else {
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(stil.BalkenAnteil);
    }
    // Grouped bars of one week stand side by side, 1 px apart.
    if (stil.Nebeneinander)
        bars->setBarsGroup(m_gruppe);
    serieEinordnen(bars, stil);

    MarkenInfo info;
    info.stil = stil;
    // Keys rise with the entry index, so label i belongs to data point i, as MarkenErneuern
    // expects.
    for (const Punkt& p : wertePunkte(werte)) {
        bars->addData(p.x, p.y);
        info.labels.append(p.label);
    }
    // The info must be in the hash before MarkenErneuern, which looks the series up there.
    m_marken.insert(bars, info);
    MarkenErneuern(bars);

    yAxis2->setVisible(true);
    yAxis2->setLabel(QStringLiteral("Umfang [Wh]"));
    yAxis2->grid()->setVisible(false);
    if (stil.AchseSetzen)
        RechteAchseSetzen(stil.MindestMax);
    return bars;
}

QCPGraph* TKvrChart::Serie_Linie(const QStringList& werte, Qt::PenStyle stift, const QColor& farbe,
                                 const TKvrSerieStil& stil)
{
    if (werte.isEmpty())
        return nullptr;
    QCPGraph* g = linieAusPunkten(wertePunkte(werte), stift, farbe, yAxis, stil, false);
    yAxis->setVisible(true);
    yAxis->setLabel(QStringLiteral("Intensität [kg]"));
    yAxis->grid()->setVisible(true);
    if (stil.AchseSetzen)
        LinkeAchseSetzen(stil.MindestMax);
    return g;
}

QCPGraph* TKvrChart::Serie_Punkte(const QStringList& punkte, Qt::PenStyle stift,
                                  const QColor& farbe, QCPAxis* achse, const TKvrSerieStil& stil,
                                  bool flaeche)
{
    QList<Punkt> liste;
    for (const QString& e : punkte) {
        // Entries with an empty x are skipped; y is taken as written, so here a 0 still draws a
        // point.
        if (SepField(QLatin1Char(';'), e, 1).trimmed().isEmpty())
            continue;
        liste.append({TextToFloat(SepField(QLatin1Char(';'), e, 1)),
                      TextToFloat(SepField(QLatin1Char(';'), e, 2)),
                      SepField(QLatin1Char(';'), e, 3)});
    }
    return linieAusPunkten(liste, stift, farbe, achse ? achse : yAxis, stil, flaeche);
}

QCPGraph* TKvrChart::linieAusPunkten(QList<Punkt> liste, Qt::PenStyle stift, const QColor& farbe,
                                     QCPAxis* achse, const TKvrSerieStil& stil, bool flaeche)
{
    auto* g = new QCPGraph(xAxis, achse);
    g->setPen(QPen(farbe, stil.LinienBreite, stift));
    if (stil.PunktGroesse > 0)
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(farbe), QBrush(farbe),
                                           stil.PunktGroesse));
    if (flaeche) {
        // Alpha 128 draws the fill at half transparency, so the grid and series behind it stay
        // visible.
        QColor f = stil.FlaechenFarbe.isValid() ? stil.FlaechenFarbe : farbe.lighter(160);
        f.setAlpha(128);
        g->setBrush(f);
    }
    serieEinordnen(g, stil);

    // The data keep their points sorted by x; the labels follow that order.
    std::stable_sort(liste.begin(), liste.end(),
                     [](const Punkt& a, const Punkt& b) { return a.x < b.x; });
    MarkenInfo info;
    info.stil = stil;
    for (const Punkt& p : liste) {
        g->addData(p.x, p.y);
        info.labels.append(p.label);
    }
    m_marken.insert(g, info);
    MarkenErneuern(g);
    return g;
}

QCPGraph* TKvrChart::Serie_Marken(const QStringList& marken, bool transparent, int pfeilLaenge,
                                  QCPAxis* achse)
{
    // Without another axis, marks hang on the hidden 0..100 axis, so a mark's height is a share of
    // the plot height.
    auto* g = new QCPGraph(xAxis, achse ? achse : m_markenAchse);
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    MarkenInfo info;
    info.zeile = true;
    info.stil.PfeilLaenge = pfeilLaenge;
    // Row texts may stand outside the axis rect.
    info.stil.MarkenBeschnitten = false;
    for (const QString& e : marken) {
        const QString text = SepField(QLatin1Char(';'), e, 3);
        if (text.isEmpty())
            continue;
        // Only the whole-number part of x and y is used.
        const double x = SepFieldInt(QLatin1Char(';'), e, 1);
        const double y = SepFieldInt(QLatin1Char(';'), e, 2);
        g->addData(x, y);
        QCPItemLine* pfeil = nullptr;
        QCPItemText* t = markeSetzen(xAxis, g->valueAxis(), x, y, text, pfeilLaenge, false,
                                     layer(QStringLiteral("marken")), &pfeil);
        // The arrow stays invisible and only sets the gap in pixels between the point and its box.
        pfeil->setPen(Qt::NoPen);
        if (transparent) {
            t->setBrush(Qt::NoBrush);
            t->setPen(Qt::NoPen);
        } else {
            t->setBrush(Qt::white);
            t->setPen(QPen(Qt::black));
        }
        // labels, texte and pfeile stay parallel, one entry per drawn mark, which texteEntflechten
        // relies on to hide an arrow with its text.
        info.labels.append(text);
        info.texte.append(t);
        info.pfeile.append(pfeil);
    }
    m_marken.insert(g, info);
    return g;
}

QCPGraph* TKvrChart::Serie_Trend(QCPAbstractPlottable* quelle)
{
    if (!quelle)
        return nullptr;
    // Example: points (1,10), (2,12), (3,14) with slope 2 give intercept 12 − 2·2 = 8, a line from
    // (1,10) to (3,14).
    TStatistikObj stat;
    double xmin = 0, xmax = 0;
    int n = 0;
    auto nimm = [&](double x, double y) {
        stat.AddPoint(x, y);
        xmin = n == 0 ? x : std::min(xmin, x);
        xmax = n == 0 ? x : std::max(xmax, x);
        ++n;
    };
    for (const auto& p : Daten(quelle))
        nimm(p.first, p.second);
    // With one point, or every point on the same x, no sloped line is drawn.
    if (n < 2 || xmin == xmax)
        return nullptr;
    const double steigung = stat.Slope(QStringLiteral("x"), QStringLiteral("y"));
    const double achsenabschnitt = stat.Mean(QStringLiteral("y")) - steigung * stat.Mean(QStringLiteral("x"));
    auto* t = new QCPGraph(xAxis, quelle->valueAxis());
    // The property makes datenBereich skip the line, so a trend never widens an axis.
    t->setProperty(kTrend, true);
    QPen pen = quelle->pen();
    pen.setWidth(1);
    t->setPen(pen);
    // Same layer as its source, so the trend of a comparison series stays behind the others.
    t->setLayer(quelle->layer());
    t->addData(xmin, achsenabschnitt + steigung * xmin);
    t->addData(xmax, achsenabschnitt + steigung * xmax);
    return t;
}

QCPItemLine* TKvrChart::Strecke(QCPAxis* achse, double x1, double y1, double x2, double y2, const QPen& stift)
{
    // Put on the marks layer, above the series; clearItems in Leeren removes it.
    auto* linie = new QCPItemLine(this);
    linie->setLayer(layer(QStringLiteral("marken")));
    for (QCPItemPosition* p : {linie->start, linie->end}) {
        p->setAxes(xAxis, achse ? achse : yAxis);
        p->setType(QCPItemPosition::ptPlotCoords);
    }
    linie->start->setCoords(x1, y1);
    linie->end->setCoords(x2, y2);
    linie->setPen(stift);
    return linie;
}

QColor TKvrChart::SerienFarbe(const QCPAbstractPlottable* serie)
{
    if (const auto* b = qobject_cast<const QCPBars*>(serie)) {
        // the bars' fill is a gradient that ends in their colour
        if (const QGradient* g = b->brush().gradient(); g && !g->stops().isEmpty())
            return g->stops().last().second;
        return b->brush().color();
    }
    return serie->pen().color();
}

void TKvrChart::Legende_Oben_Links()
{
    // Above the plot in a row of its own: inside it, the legend hid the
    // marks of the first weeks.
    if (!m_legendeOben) {
        axisRect()->insetLayout()->take(legend);
        plotLayout()->insertRow(0);
        plotLayout()->addElement(0, 0, legend);
        // A tiny stretch factor lets the legend row take only the height it needs.
        plotLayout()->setRowStretchFactor(0, 0.001);
        legend->setFillOrder(QCPLegend::foColumnsFirst);
        // Wrap 0 keeps every entry in one row, filled column by column.
        legend->setWrap(0);
        m_legendeOben = true;
    }
    QList<QCPAbstractPlottable*> serien;
    // prepend reverses the order: series A, B, C give C, B, A.
    for (int i = 0; i < plottableCount(); ++i)
        if (legend->hasItemWithPlottable(plottable(i)))
            serien.prepend(plottable(i));
    legend->clearItems();
    // Icons are switched off, and each text is coloured after its series in their place.
    legend->setIconSize(0, 0);
    legend->setIconTextPadding(0);
    legend->setBrush(QPalette().color(QPalette::ToolTipBase));
    legend->setBorderPen(QPen(Qt::black));
    for (QCPAbstractPlottable* p : serien) {
        auto* item = new QCPPlottableLegendItem(legend, p);
        item->setTextColor(SerienFarbe(p));
        legend->addItem(item);
    }
    legend->setVisible(!serien.isEmpty());
}

bool TKvrChart::DatenBereich(QCPAxis* achse, double& lo, double& hi)
{
    return datenBereich(this, achse, lo, hi);
}

void TKvrChart::LinkeAchseSetzen(double mindestMax)
{
    double lo = 0, hi = 0;
    if (!datenBereich(this, yAxis, lo, hi))
        return;
    if (hi < mindestMax)
        hi = mindestMax;
    // integer division truncates toward zero, as the range rule expects
    const int unten = (int(RoundHalfEven(lo)) / 10 - 1) * 10;
    const int oben = int(std::trunc(hi)) + 10;
    yAxis->setRange(unten, oben);
}

void TKvrChart::RechteAchseSetzen(double mindestMax)
{
    double lo = 0, hi = 0;
    if (!datenBereich(this, yAxis2, lo, hi))
        return;
    if (hi < mindestMax)
        hi = mindestMax;
    // Example: a highest bar of 250 gives 0..260.
    yAxis2->setRange(0, hi + 10);
}

QCPItemText* TKvrChart::markeSetzen(QCPAxis* xAchse, QCPAxis* yAchse, double x, double y,
                                    const QString& text, int pfeil, bool beschnitten,
                                    QCPLayer* ebene, QCPItemLine** pfeilItem)
{
    // The text hangs at the end of a short line from the point, so it keeps
    // its distance in pixels whatever the axis ranges become.
    auto* linie = new QCPItemLine(this);
    linie->setLayer(ebene);
    linie->setClipToAxisRect(beschnitten);
    linie->start->setAxes(xAchse, yAchse);
    linie->start->setType(QCPItemPosition::ptPlotCoords);
    linie->start->setCoords(x, y);
    linie->end->setType(QCPItemPosition::ptAbsolute);
    linie->end->setParentAnchor(linie->start);
    linie->end->setCoords(0, -pfeil);
    linie->setPen(QPen(Qt::black));

    auto* t = new QCPItemText(this);
    t->setLayer(ebene);
    t->setClipToAxisRect(beschnitten);
    t->position->setType(QCPItemPosition::ptAbsolute);
    t->position->setParentAnchor(linie->end);
    t->position->setCoords(0, 0);
    t->setPositionAlignment(Qt::AlignHCenter | (pfeil >= 0 ? Qt::AlignBottom : Qt::AlignTop));
    QFont f = font();
    f.setPointSize(kMarkenPunkt);
    t->setFont(f);
    t->setPadding(QMargins(2, 1, 2, 1));
    t->setText(text);
    *pfeilItem = linie;
    return t;
}

void TKvrChart::markenLoeschen(MarkenInfo& info)
{
    // removeItem deletes the items; the lists are cleared so that no pointer to a deleted item is
    // kept.
    for (QCPItemText* t : info.texte)
        removeItem(t);
    for (QCPItemLine* l : info.pfeile)
        removeItem(l);
    info.texte.clear();
    info.pfeile.clear();
}

void TKvrChart::MarkenErneuern(QCPAbstractPlottable* serie)
{
    auto it = m_marken.find(serie);
    // Series without an entry, such as trend lines, have no texts to renew.
    if (it == m_marken.end())
        return;
    MarkenInfo& info = it.value();
    markenLoeschen(info);
    // Invisible marks still lose their old items first.
    if (!info.stil.MarkenSichtbar)
        return;
    const QList<QPair<double, double>> daten = Daten(serie);
    // Marks of a comparison series sit on its layer, behind the other series.
    QCPLayer* ebene = info.stil.Vergleich ? m_vergleich : layer(QStringLiteral("marken"));
    for (int i = 0; i < daten.size(); ++i) {
        // Example: a value of 12.5 shows "12"; otherwise the label with the same index, or nothing
        // for a missing one.
        const QString text = info.stil.WerteAlsMarken ? wertText(daten.at(i).second)
                                                      : info.labels.value(i);
        if (text.isEmpty())
            continue;
        QCPItemLine* pfeil = nullptr;
        QCPItemText* t = markeSetzen(xAxis, serie->valueAxis(), daten.at(i).first,
                                     daten.at(i).second, text, info.stil.PfeilLaenge,
                                     info.stil.MarkenBeschnitten, ebene, &pfeil);
        // Point texts get a fixed light fill and a grey border, unlike the black-framed white
        // boxes of mark rows.
        t->setBrush(QBrush(QColor(0xFF, 0xFF, 0xE8)));
        t->setPen(QPen(Qt::gray));
        info.texte.append(t);
        info.pfeile.append(pfeil);
    }
}

QList<QPair<double, double>> TKvrChart::Daten(const QCPAbstractPlottable* serie)
{
    QList<QPair<double, double>> daten;
    // Plottables that are neither graphs nor bars give an empty list.
    if (auto* g = qobject_cast<const QCPGraph*>(serie)) {
        for (auto d = g->data()->constBegin(); d != g->data()->constEnd(); ++d)
            daten.append({d->key, d->value});
    } else if (auto* b = qobject_cast<const QCPBars*>(serie)) {
        for (auto d = b->data()->constBegin(); d != b->data()->constEnd(); ++d)
            daten.append({d->key, d->value});
    }
    return daten;
}

QStringList TKvrChart::MarkenTexte(QCPAbstractPlottable* serie) const
{
    QStringList texte;
    // An unknown series gives an empty MarkenInfo, and so an empty list.
    for (QCPItemText* t : m_marken.value(serie).texte)
        texte.append(t->text());
    return texte;
}

QList<QCPItemText*> TKvrChart::Marken(QCPAbstractPlottable* serie) const
{
    return m_marken.value(serie).texte;
}

bool TKvrChart::AlsPng(const QString& datei, int breite, int hoehe)
{
    // A reported success that left an empty file still counts as a failure.
    return savePng(datei, breite, hoehe) && QFileInfo(datei).size() > 0;
}

bool TKvrChart::AlsPdf(const QString& datei, int breite, int hoehe)
{
    return savePdf(datei, breite, hoehe) && QFileInfo(datei).size() > 0;
}
