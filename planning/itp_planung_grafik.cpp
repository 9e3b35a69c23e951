/*
 * Lets the user change a plan's weekly values by dragging them on a chart. Grafik_Laden reads week
 * labels, week dates, a bar series (wh), two line series (mhg, bw) and two mark rows from the
 * engine, and keeps each series' loaded values per week in m_loaded. A mouse press chooses the
 * series and the week, a move sets that point's value (optionally dragging its partner line along)
 * and a double click adds a point in an empty week; the figure labels follow every change.
 * AWMazIDChange reloads the chart and adds grey series from another macrocycle. done() compares
 * the current points with m_loaded and writes the resulting statements only after confirmation.
 */
#include "itp_planung_grafik.h"

#include "chart.h"
#include "konst.h"
#include "makrozyklus.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "teidcombobox.h"
#include "ui_itp_planung_grafik.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// The colour of the series being dragged.
const QColor kRed(0xFF, 0x00, 0x00);

// The look of the edited series: values as marks, clipped, bars side by side.
TKvrSerieStil editStyle(double minimumMax)
{
    // The bar series gets 40 as minimum maximum and the lines get 100, matching the axis resets in
    // ChartMouseUp.
    TKvrSerieStil s;
    s.WerteAlsMarken = true;
    s.MarkenBeschnitten = true;
    s.PfeilLaenge = 8;
    s.Nebeneinander = true;
    s.MindestMax = minimumMax;
    return s;
}

QColor ownColour(bool bars)
{
    // Bars use palette entry 2 and both lines entry 1.
    return TKvrChart::Palette(bars ? 2 : 1);
}

void colourSeries(QCPAbstractPlottable* s, const QColor& c)
{
    // A graph recolours its line and its point marks; bars get their fill and a 130 % darker
    // outline.
    if (auto* g = qobject_cast<QCPGraph*>(s)) {
        QPen pen = g->pen();
        pen.setColor(c);
        g->setPen(pen);
        QCPScatterStyle st = g->scatterStyle();
        st.setPen(QPen(c));
        st.setBrush(c);
        g->setScatterStyle(st);
    } else if (auto* b = qobject_cast<QCPBars*>(s)) {
        b->setPen(QPen(c.darker(130)));
        b->setBrush(c);
    }
}

template <typename Container>
double valueIn(const Container& data, int week)
{
    // Linear search for the first point whose key rounds half to even to the week: keys 2.5 and
    // 3.5 round to 2 and 4. NaN means the week has no point.
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        if (int(RoundHalfEven(it->key)) == week)
            return it->value;
    return NaN;
}

template <typename Container>
void setIn(const Container& data, int week, double y)
{
    // Every point whose key rounds to the week is changed, not just the first.
    for (auto it = data->begin(); it != data->end(); ++it)
        if (int(RoundHalfEven(it->key)) == week)
            it->value = y;
}

}  // namespace

TFITP_Planung_Grafik::TFITP_Planung_Grafik(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TFITP_Planung_Grafik)
{
    ui->setupUi(this);
    Chart = ui->Chart;
    LWh = ui->LWh;
    LMhg = ui->LMhg;
    LBW = ui->LBW;
    AWMazID = ui->AWMazID;
    RRO = ui->RRO;
    RITP = ui->RITP;
    RIst = ui->RIst;
    ChBWMHG = ui->ChBWMHG;
    BSchliessen = ui->BSchliessen;
    // The three figure titles are bold, two points larger and green.
    for (QLabel* l : {ui->LWhTitel, ui->LMhgTitel, ui->LBWTitel}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: green"));
    }
    // The chart stays hidden until Grafik_Laden has filled it.
    Chart->setVisible(false);

    connect(Chart, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { ChartMouseDown(e->pos()); });
    connect(Chart, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { ChartMouseMove(e->pos()); });
    connect(Chart, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) { ChartMouseUp(); });
    connect(Chart, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* e) { ChartDblClick(e->pos()); });
    // m_filling keeps Grafik_Laden from reloading while it fills the combo itself.
    connect(AWMazID, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            AWMazIDChange();
    });
    for (QRadioButton* r : {RRO, RITP, RIst})
        connect(r, &QRadioButton::clicked, this, [this] { AWMazIDChange(); });
    connect(BSchliessen, &QPushButton::clicked, this, &QDialog::reject);
}

TFITP_Planung_Grafik::~TFITP_Planung_Grafik() = default;

void TFITP_Planung_Grafik::Grafik_Laden(TMazObj* engine)
{
    m_engine = engine;
    // The code names the title suffix: 115 and 117 are fixed names, 101 to 107 give "K" plus the
    // code minus 100 (103 gives "K 3"), any other code gives "TÜ" with the code.
    m_code = engine->Ueb().toInt();
    const QString code = engine->Ueb();
    QString suffix;
    if (m_code == 115)
        suffix = QStringLiteral(" ITP-Planung K 1-5");
    else if (m_code == 117)
        suffix = QStringLiteral(" ITP-Planung K 1-7");
    else if (m_code >= 101 && m_code <= 107)
        suffix = QStringLiteral(" ITP-Planung K ") + QString::number(m_code - 100);
    else
        suffix = QStringLiteral(" ITP-Planung TÜ ") + code;
    setWindowTitle(engine->MazTitle() + suffix);

    // Everything is reset because AWMazIDChange calls this again for each comparison chosen.
    Chart->setVisible(false);
    Chart->Leeren();
    m_wh = nullptr;
    m_mhg = m_bw = nullptr;
    m_drag = m_vergleich = nullptr;
    m_loaded.clear();
    m_dragWeek = 0;

    QStringList labels, wh, mhg, bw, bel, wklg;
    m_wodates.clear();
    // Labels, dates and marks are read with an empty code and column 0; the three edited series
    // are read with the exercise code and column 1.
    while (engine->NextValue(TSeries::wo, QString()))
        labels << engine->ValueText(0);
    while (engine->NextValue(TSeries::wodate, QString()))
        m_wodates << engine->ValueText(0);
    auto numbers = [engine, &code](TSeries key, QStringList& out, bool withLabel) {
        while (engine->NextValue(key, code))
            out << engine->ValueText(1) + (withLabel ? QStringLiteral(";") : QString());
    };
    numbers(TSeries::wh, wh, false);
    numbers(TSeries::mhg, mhg, true);
    numbers(TSeries::bw, bw, false);
    while (engine->NextValue(TSeries::bel, QString()))
        bel << engine->ValueText(0);
    while (engine->NextValue(TSeries::wklg, QString()))
        wklg << engine->ValueText(0);

    Chart->Achse_Wochen(labels);
    m_wh = Chart->Serie_Balken(wh.isEmpty() ? QStringList(QString()) : wh, ownColour(true), editStyle(40));
    m_mhg = Chart->Serie_Linie(mhg.isEmpty() ? QStringList(QString()) : mhg, Qt::DashLine, ownColour(false),
                               editStyle(100));
    m_bw = Chart->Serie_Linie(bw.isEmpty() ? QStringList(QString()) : bw, Qt::SolidLine, ownColour(false),
                              editStyle(100));
    // Without mhg or bw points the left axis and its grid are hidden, its range is fixed at 0 to
    // 110, and the right axis' grid is shown instead; with no bars the right axis is fixed at 0 to
    // 50.
    const bool loads = m_mhg->dataCount() > 0 || m_bw->dataCount() > 0;
    Chart->yAxis->setVisible(loads);
    Chart->yAxis->grid()->setVisible(loads);
    Chart->yAxis2->grid()->setVisible(!loads);
    if (!loads)
        Chart->yAxis->setRange(0, 110);
    if (m_wh->dataCount() == 0)
        Chart->yAxis2->setRange(0, 50);

    QStringList belMarks, wklgMarks;
    // Each week label k gets one bel and one wklg entry; value() yields an empty text where those
    // lists are shorter than the labels.
    for (int k = 1; k <= labels.size(); ++k) {
        belMarks << QString::number(k) + QStringLiteral(";2;") + bel.value(k - 1);
        wklgMarks << QString::number(k) + QStringLiteral(";92;") + wklg.value(k - 1);
    }
    Chart->Serie_Marken(belMarks, true);
    Chart->Serie_Marken(wklgMarks, false);

    // m_loaded keeps every week 1 to m_wodates.size() that has a point; weeks without one get no
    // entry, which Points turns into NaN.
    for (QCPAbstractPlottable* s : {static_cast<QCPAbstractPlottable*>(m_wh), static_cast<QCPAbstractPlottable*>(m_mhg),
                                    static_cast<QCPAbstractPlottable*>(m_bw)})
        for (int w = 1; w <= m_wodates.size(); ++w) {
            const double v = ValueAt(s, w);
            if (!std::isnan(v))
                m_loaded[s].insert(w, v);
        }
    // The bars are the dragged series until a click picks a line.
    m_drag = m_wh;
    Chart->setCursor(Qt::PointingHandCursor);
    Chart->setVisible(true);

    // The combo is filled once: an empty first entry (no comparison), then each macrocycle of the
    // athlete, shown as its end week and name and keyed by its id.
    if (AWMazID->count() == 0 && Mysql()) {
        m_filling = true;
        AWMazID->AddItem(QString(), QString());
        for (const TSportlerMaz& m : SportlerMazZyklen(*Mysql(), engine->Spid()))
            AWMazID->AddItem(TMysqlObj::SqlToWeek(m.Bis) + QLatin1Char(' ') + m.Bez, m.Id);
        AWMazID->setCurrentIndex(0);
        m_filling = false;
    }
    SeriesAfterDrawValues();
    Chart->replot();
}

void TFITP_Planung_Grafik::styleSeries()
{
    // Own colours first, then red on the dragged series, so only one series is red.
    colourSeries(m_wh, ownColour(true));
    colourSeries(m_mhg, ownColour(false));
    colourSeries(m_bw, ownColour(false));
    if (m_drag)
        colourSeries(m_drag, kRed);
}

void TFITP_Planung_Grafik::SeriesClick(QCPAbstractPlottable* series)
{
    // Only the three edited series can be chosen; grey comparison series are ignored.
    if (!series || (series != m_wh && series != m_mhg && series != m_bw))
        return;
    m_drag = series;
    styleSeries();
    Chart->replot();
}

int TFITP_Planung_Grafik::weekAt(const QPoint& pos) const
{
    // The mouse's x pixel becomes an axis value rounded half to even.
    return int(RoundHalfEven(Chart->xAxis->pixelToCoord(pos.x())));
}

double TFITP_Planung_Grafik::ValueAt(QCPAbstractPlottable* series, int week) const
{
    if (auto* g = qobject_cast<QCPGraph*>(series))
        return valueIn(g->data(), week);
    if (auto* b = qobject_cast<QCPBars*>(series))
        return valueIn(b->data(), week);
    return NaN;
}

QPoint TFITP_Planung_Grafik::PointPos(QCPAbstractPlottable* series, int week) const
{
    const double v = ValueAt(series, week);
    if (std::isnan(v))
        return QPoint();
    const double y = series == m_wh ? v / 2 : v;  // a bar is caught in its middle
    return QPoint(int(Chart->xAxis->coordToPixel(week)), int(series->valueAxis()->coordToPixel(y)));
}

// After the value the series' marks are rebuilt.
void TFITP_Planung_Grafik::setValue(QCPAbstractPlottable* series, int week, double y)
{
    if (auto* g = qobject_cast<QCPGraph*>(series))
        setIn(g->data(), week, y);
    else if (auto* b = qobject_cast<QCPBars*>(series))
        setIn(b->data(), week, y);
    Chart->MarkenErneuern(series);
}

TItpChartSeries TFITP_Planung_Grafik::Points(QCPAbstractPlottable* series) const
{
    TItpChartSeries out;
    auto add = [&](double key, double value) {
        const int w = int(RoundHalfEven(key));
        // Each point keeps its key, its current value and its loaded value for the rounded week,
        // NaN for a point added by double click.
        out.append({key, value, m_loaded.value(series).value(w, NaN)});
    };
    if (auto* g = qobject_cast<QCPGraph*>(series))
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
            add(it->key, it->value);
    else if (auto* b = qobject_cast<QCPBars*>(series))
        for (auto it = b->data()->constBegin(); it != b->data()->constEnd(); ++it)
            add(it->key, it->value);
    return out;
}

void TFITP_Planung_Grafik::ChartMouseDown(const QPoint& pos)
{
    m_mouse = pos;
    // a click on an edited series makes it the one that is dragged; lines
    // lie over the bars
    const double tolerance = Chart->selectionTolerance();
    for (QCPAbstractPlottable* s : {static_cast<QCPAbstractPlottable*>(m_bw), static_cast<QCPAbstractPlottable*>(m_mhg),
                                    static_cast<QCPAbstractPlottable*>(m_wh)}) {
        if (!s)
            continue;
        // The first series hit within the tolerance wins, so a line is taken before a bar beneath
        // it.
        const double d = s->selectTest(pos, false);
        if (d >= 0 && d < tolerance) {
            if (s != m_drag)
                SeriesClick(s);
            break;
        }
    }
    // m_dragWeek 0 means no drag; it is cleared before any early return.
    m_dragWeek = 0;
    m_diff = 0;
    if (!m_drag)
        return;
    const int w = weekAt(pos);
    // The week must lie in 1 to the number of weeks and the dragged series must have a point
    // there.
    if (w < 1 || w > m_wodates.size() || std::isnan(ValueAt(m_drag, w)))
        return;
    // The press must also hit the dragged series itself, not only fall in the right week.
    const double d = m_drag->selectTest(pos, false);
    if (d < 0 || d >= tolerance)
        return;
    m_dragWeek = w;
    // the point follows the mouse from where it was caught, without a jump
    m_grab = ValueAt(m_drag, w) - m_drag->valueAxis()->pixelToCoord(pos.y());
    if (m_drag == m_mhg || m_drag == m_bw) {
        const double mhg = ValueAt(m_mhg, w), bw = ValueAt(m_bw, w);
        // m_diff is the gap between both lines only when both are positive: mhg 80 and bw 95 give
        // 15.
        m_diff = (mhg > 0 && bw > 0) ? bw - mhg : 0;
    }
}

void TFITP_Planung_Grafik::ChartMouseMove(const QPoint& pos)
{
    m_mouse = pos;
    if (!m_dragWeek || !m_drag)
        return;
    // ChartOnDragPoint: only vertical moves
    const double y = m_drag->valueAxis()->pixelToCoord(pos.y()) + m_grab;
    setValue(m_drag, m_dragWeek, y);
    // With the box checked the partner line keeps its gap: dragging bw to 100 sets mhg to 85.
    // Nothing is coupled when m_diff is 0 or the partner has no point that week.
    if (ChBWMHG->isChecked() && m_diff > 0) {
        if (m_drag == m_bw && !std::isnan(ValueAt(m_mhg, m_dragWeek)))
            setValue(m_mhg, m_dragWeek, y - m_diff);
        else if (m_drag == m_mhg && !std::isnan(ValueAt(m_bw, m_dragWeek)))
            setValue(m_bw, m_dragWeek, y + m_diff);
    }
    SeriesAfterDrawValues();
    Chart->replot();
}

void TFITP_Planung_Grafik::ChartMouseUp()
{
    if (!m_dragWeek)
        return;
    m_dragWeek = 0;
    // a point dragged beyond an axis comes back into view
    Chart->RechteAchseSetzen(40);
    Chart->LinkeAchseSetzen(100);
    Chart->replot();
}

void TFITP_Planung_Grafik::ChartDblClick(const QPoint& pos)
{
    if (!m_drag)
        return;
    const int w = weekAt(pos);
    // A point is added only for weeks above 0 and below the axis' upper end, and only where the
    // dragged series has none.
    if (w <= 0 || w >= Chart->xAxis->range().upper || !std::isnan(ValueAt(m_drag, w)))
        return;
    const double y = m_drag->valueAxis()->pixelToCoord(pos.y());
    if (auto* g = qobject_cast<QCPGraph*>(m_drag))
        g->addData(w, y);
    else if (auto* b = qobject_cast<QCPBars*>(m_drag))
        b->addData(w, y);
    Chart->MarkenErneuern(m_drag);
    m_dragWeek = 0;
    SeriesAfterDrawValues();
    Chart->replot();
}

void TFITP_Planung_Grafik::SeriesAfterDrawValues()
{
    const TItpChartSeries wh = Points(m_wh), mhg = Points(m_mhg), bw = Points(m_bw);
    // Title and value are shown only when the series has points; an empty figure text leaves the
    // previous text in place.
    auto show = [](QLabel* title, QLabel* value, const QString& text, bool any) {
        title->setVisible(any);
        value->setVisible(any);
        if (!text.isEmpty())
            value->setText(text);
    };
    show(ui->LWhTitel, LWh, ItpWhFigures(wh), !wh.isEmpty());
    show(ui->LBWTitel, LBW, ItpBwFigures(bw), !bw.isEmpty());
    // without a positive BW the MHG figure keeps its last text
    show(ui->LMhgTitel, LMhg, ItpMhgFigures(mhg, wh, bw), !mhg.isEmpty());
}

void TFITP_Planung_Grafik::AWMazIDChange()
{
    if (!m_engine || !Mysql())
        return;
    // The chart is rebuilt first, which also removes any earlier comparison; the empty entry stops
    // there.
    Grafik_Laden(m_engine);
    const QString id = AWMazID->GetID();
    if (id.isEmpty())
        return;
    // RIst selects "I", any other choice "S".
    const QString spi = RIst->isChecked() ? QStringLiteral("I") : QStringLiteral("S");
    TMazObj v(TSharedConnection{Mysql()});
    v.SetMazid(id);
    v.SetBezug(QStringLiteral("kg"));
    v.OpenMaz(m_engine->Spid(), QStringLiteral("99"), spi, id, true);
    // With RRO checked the chosen id is passed as athlete, otherwise the plan's own athlete.
    const QString athlete = RRO->isChecked() ? id : m_engine->Spid();
    // the weeks are aligned at the end of both macrocycles
    const int c = v.WeekCount(TWeekCount::ges), b = int(m_wodates.size());
    QString start = v.Datvon();
    for (int i = b; i < c; ++i)
        start = Mysql()->NextWeek(start);
    for (int i = c; i < b; ++i)
        start = Mysql()->PrevWeek(start);
    v.Open(athlete, m_engine->Ueb(), spi, start, v.Datbis());
    QStringList wh, mhg, bw;
    const QString code = m_engine->Ueb();
    // Codes of 100 and above read only the k_wh bars; others read wh, mhg and bw.
    if (m_code >= 100) {
        while (v.NextValue(TSeries::k_wh, code))
            wh << v.ValueText(1);
    } else {
        while (v.NextValue(TSeries::wh, code))
            wh << v.ValueText(1);
        while (v.NextValue(TSeries::mhg, code))
            mhg << v.ValueText(1);
        while (v.NextValue(TSeries::bw, code))
            bw << v.ValueText(1);
    }
    // The comparison uses grey, hidden marks and the edit style's minimum maxima; its lines are
    // added only when bw has values.
    TKvrSerieStil grey = editStyle(40);
    grey.Vergleich = true;
    grey.MarkenSichtbar = false;
    m_vergleich = Chart->Serie_Balken(wh, TKvrChart::Grau(), grey);
    if (!bw.isEmpty()) {
        grey.MindestMax = 100;
        Chart->Serie_Linie(bw, Qt::SolidLine, TKvrChart::Grau(), grey);
        Chart->Serie_Linie(mhg, Qt::DashLine, TKvrChart::Grau(), grey);
    }
    Chart->replot();
}

void TFITP_Planung_Grafik::done(int r)
{
    // FormClose: the moved and added points are written only when confirmed
    if (!m_closing && m_engine) {
        m_closing = true;
        const QString login = Mysql() ? Mysql()->User() : QString();
        const QStringList sql = ItpChartSaveStatements(m_engine->Spid(), m_code, m_wodates, Points(m_wh), Points(m_mhg),
                                                       Points(m_bw), login);
        // Empty statements mean nothing changed, and nothing is asked.
        if (!sql.isEmpty() && Mysql() && AskYesNo(TQuestion::ApplyChartChanges)) {
            // Declining the framework question clears m_closing and returns without closing, so
            // the window and its points stay.
            if (ItpIsFramework(m_engine->Spid(), m_engine->Mazid()) && !AskYesNo(TQuestion::OverwriteFramework)) {
                // the framework plan is kept: so are the moved points, on screen
                m_closing = false;
                return;
            }
            ItpChartSave(*Mysql(), sql);
        }
    }
    // The dialog closes whether the changes were written or not applied.
    QDialog::done(r);
}
