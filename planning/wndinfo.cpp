#include "wndinfo.h"

#include "kvr_forms.h"
#include "kvr_mazobj.h"
#include "kvr_mysqlobj.h"
#include "laststufenzeile.h"
#include "teidlistbox.h"
#include "ui_wndinfo2.h"

#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

namespace {

// Both companions are tool windows of their entry window: they stay above
// it, take input while it is modal, and go with it.
constexpr Qt::WindowFlags kCompanion = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Colours of the chart: actual figures, ITP targets, the week's plan, the
// volume bars.
const QColor kIst(180, 0, 0);
const QColor kItp(0, 128, 0);
const QColor kPlan(Qt::black);
const QColor kBalken(70, 110, 190);

}  // namespace

// --- history ----------------------------------------------------------------------

TFWndInfo2::TFWndInfo2(TLaststufenFenster* owner) : QWidget(owner, kCompanion), ui(new Ui::TFWndInfo2), m_owner(owner)
{
    ui->setupUi(this);
    // shown beside the entry, which keeps the keyboard
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QString tabs = QStringLiteral("8;6;4;6;4;2;50");
    ui->AWListe->SetTabStops(tabs);
    ui->Kopf->SetTabStops(tabs);
    ui->Kopf->addItem(QStringLiteral("#LWoche#ZTag#ZBW#ZMHG#ZWh#L#LLaststufen"));
    ui->Kopf->setFixedHeight(ui->Kopf->sizeHintForRow(0) + 2 * ui->Kopf->frameWidth() + 2);
    QPalette p = ui->Kopf->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    ui->Kopf->setPalette(p);
    connect(ui->AWListe, &QListWidget::itemDoubleClicked, this, &TFWndInfo2::AWListeDblClick);
    RestoreFormPos(this, true);
}

TFWndInfo2::~TFWndInfo2()
{
    SaveFormPos(this, true);
    delete ui;
}

TTeIDListBox* TFWndInfo2::AWListe() const
{
    return ui->AWListe;
}

void TFWndInfo2::Historie_Laden(const QString& spid, int ueb, int aufrufer)
{
    m_aufrufer = aufrufer;
    m_ueb = ueb;
    setWindowTitle(QStringLiteral("Anwendung TÜ ") + QString::number(ueb) + QStringLiteral(" (Ist)"));
    ui->AWListe->clear();
    if (Mysql)
        ui->AWListe->addItems(ExerciseHistoryItems(*Mysql, spid, ueb));
}

void TFWndInfo2::AWListeDblClick()
{
    // a double click beside every item chooses nothing, and takes nothing over
    if (!ui->AWListe->currentItem())
        return;
    ui->AWListe->setEnabled(false);
    m_owner->Laststufen_Uebernehmen(ui->AWListe->SelectedID());
    ui->AWListe->setEnabled(true);
}

// --- chart ------------------------------------------------------------------------

TFWndInfo::TFWndInfo(TLaststufenFenster* owner) : QWidget(owner, kCompanion)
{
    setObjectName(QStringLiteral("FWndInfo"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Infofenster"));
    resize(435, 268);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Chart = new QCustomPlot(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->legend->setVisible(false);
    Chart->setInteractions({});
    Chart->plotLayout()->setMargins(QMargins(5, 5, 5, 0));
    layout->addWidget(Chart);
    RestoreFormPos(this, true);
}

TFWndInfo::~TFWndInfo()
{
    SaveFormPos(this, true);
}

void TFWndInfo::Info_Laden(const QString& wodate, const QString& spid, int ueb)
{
    m_ueb = ueb;
    if (!m_maz)
        m_maz = std::make_unique<TMazObj>();
    Chart->setVisible(false);
    Chart->clearPlottables();
    Chart->clearItems();
    m_chart = LoadInfoChart(*m_maz, wodate, spid, ueb);
    setWindowTitle(m_chart.caption);
    Wochenachse();
    // drawn in this order: volume, ITP lines, actual lines, label rows
    Balken();
    Linie_ITP();
    Linie_Ist();
    Beschriftung();
    // the week's plan, filled by Plan_Einzeichnen
    auto* planBars = new QCPBars(Chart->xAxis, Chart->yAxis2);
    planBars->setName(QStringLiteral("Plan WH"));
    planBars->setWidthType(QCPBars::wtAbsolute);
    planBars->setWidth(15);
    planBars->setPen(QPen(kPlan));
    planBars->setBrush(QColor(0, 0, 0, 90));
    for (const QString& name : {QStringLiteral("Plan MHG"), QStringLiteral("Plan BW")}) {
        QCPGraph* g = Chart->addGraph(Chart->xAxis, Chart->yAxis);
        g->setName(name);
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kPlan, kPlan, 7));
    }
    Plan_Einzeichnen(wodate, spid, ueb);
    Chart->setVisible(true);
}

void TFWndInfo::Wochenachse()
{
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (int i = 0; i < m_chart.weeks.size(); ++i)
        ticker->addTick(i + 1, m_chart.weeks[i]);
    Chart->xAxis->setTicker(ticker);
    Chart->xAxis->setLabel(QStringLiteral("Woche"));
    Chart->xAxis->setRange(0, m_chart.weeks.size() + 1);
    Chart->xAxis->grid()->setVisible(true);
}

void TFWndInfo::Balken()
{
    auto* bars = new QCPBars(Chart->xAxis, Chart->yAxis2);
    bars->setName(QStringLiteral("Ist WH"));
    bars->setWidthType(QCPBars::wtAbsolute);
    bars->setWidth(15);
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, kBalken.lighter(160));
    g.setColorAt(1, kBalken);
    bars->setBrush(QBrush(g));
    bars->setPen(QPen(kBalken.darker(130)));
    for (int i = 0; i < m_chart.wh.size(); ++i)
        if (m_chart.wh[i] > 0)
            bars->addData(i + 1, m_chart.wh[i]);
    Chart->yAxis2->setVisible(true);
    Chart->yAxis2->setTickLabels(true);
    Chart->yAxis2->setLabel(QStringLiteral("Umfang [Wh]"));
    Chart->yAxis2->grid()->setVisible(false);
    Chart->yAxis2->setRange(m_chart.volumeAxis.lower, m_chart.volumeAxis.upper);
}

namespace {

QCPGraph* line(QCustomPlot* chart, const QString& name, const QVector<double>& values, const QColor& colour,
               Qt::PenStyle style, int width, int pointer)
{
    QCPGraph* g = chart->addGraph(chart->xAxis, chart->yAxis);
    g->setName(name);
    g->setPen(QPen(colour, width, style));
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(colour), QBrush(colour), pointer));
    for (int i = 0; i < values.size(); ++i)
        if (values[i] > 0)
            g->addData(i + 1, values[i]);
    return g;
}

// A text on the chart: at a load over a week, or at a height of the
// label rows (0 bottom .. 100 top) over a week.
QCPItemText* text(QCustomPlot* chart, double x, double y, bool labelRow, const QString& t, bool opaque)
{
    auto* item = new QCPItemText(chart);
    item->position->setAxes(chart->xAxis, chart->yAxis);
    item->position->setTypeX(QCPItemPosition::ptPlotCoords);
    if (labelRow) {
        item->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        item->position->setCoords(x, 1.0 - y / 100.0);
        item->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    } else {
        item->position->setTypeY(QCPItemPosition::ptPlotCoords);
        item->position->setCoords(x, y);
        item->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }
    item->setText(t);
    QFont f = item->font();
    f.setPointSize(qMax(6, f.pointSize() - 1));
    item->setFont(f);
    item->setPadding(QMargins(2, 0, 2, 0));
    if (opaque) {
        item->setBrush(QColor(255, 255, 225));
        item->setPen(QPen(Qt::gray));
    }
    return item;
}

}  // namespace

void TFWndInfo::Linie_Ist()
{
    line(Chart, QStringLiteral("Ist MHG"), m_chart.mhg, kIst, Qt::DashLine, 3, 4);
    line(Chart, QStringLiteral("Ist BW"), m_chart.bw, kIst, Qt::SolidLine, 3, 4);
    for (int i = 0; i < m_chart.bw.size(); ++i)
        if (m_chart.bw[i] > 0 && !m_chart.bwLabels.value(i).isEmpty())
            text(Chart, i + 1, m_chart.bw[i], false, m_chart.bwLabels[i], false)->setObjectName(QStringLiteral("BW"));
    Chart->yAxis->setLabel(QStringLiteral("Intensität [kg]"));
    Chart->yAxis->grid()->setVisible(true);
    Chart->yAxis->setRange(m_chart.loadAxis.lower, m_chart.loadAxis.upper);
}

void TFWndInfo::Linie_ITP()
{
    line(Chart, QStringLiteral("ITP MHG"), m_chart.itpMhg, kItp, Qt::DashLine, 2, 3);
    line(Chart, QStringLiteral("ITP BW"), m_chart.itpBw, kItp, Qt::SolidLine, 2, 3);
}

void TFWndInfo::Beschriftung()
{
    for (int i = 0; i < m_chart.bel.size(); ++i)
        if (!m_chart.bel[i].isEmpty())
            text(Chart, i + 1, 2, true, m_chart.bel[i], false)->setObjectName(QStringLiteral("bel"));
    for (int i = 0; i < m_chart.wklg.size(); ++i)
        if (!m_chart.wklg[i].isEmpty())
            text(Chart, i + 1, 92, true, m_chart.wklg[i], true)->setObjectName(QStringLiteral("wklg"));
}

void TFWndInfo::Plan_Einzeichnen(const QString& wodate, const QString& spid, int ueb)
{
    if (!m_maz || Chart->plottableCount() < 3)
        return;
    const TInfoPlan plan = LoadInfoPlan(*m_maz, wodate, spid, ueb);
    const int n = Chart->plottableCount();
    auto* bars = qobject_cast<QCPBars*>(Chart->plottable(n - 3));
    QCPGraph* mhg = qobject_cast<QCPGraph*>(Chart->plottable(n - 2));
    QCPGraph* bw = qobject_cast<QCPGraph*>(Chart->plottable(n - 1));
    if (!bars || !mhg || !bw)
        return;
    const double x = m_chart.weekIndex;
    bars->data()->clear();
    mhg->data()->clear();
    bw->data()->clear();
    bars->addData(x, plan.wh);
    mhg->addData(x, plan.mhg);
    bw->addData(x, plan.bw);
    for (int i = Chart->itemCount() - 1; i >= 0; --i)
        if (Chart->item(i)->objectName() == QLatin1String("Plan"))
            Chart->removeItem(i);
    if (!plan.bwLabel.isEmpty())
        text(Chart, x, plan.bw, false, plan.bwLabel, false)->setObjectName(QStringLiteral("Plan"));
    // a plan above every actual week would otherwise leave the chart
    if (plan.wh + 10 > Chart->yAxis2->range().upper)
        Chart->yAxis2->setRangeUpper(plan.wh + 10);
    Chart->replot();
}
