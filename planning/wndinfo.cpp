#include "wndinfo.h"

#include "chart.h"
#include "forms.h"
#include "inifile.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "laststufenzeile.h"
#include "teidlistbox.h"
#include "ui_wndinfo2.h"

#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Both companions are tool windows of their entry window: they stay above
// it, take input while it is modal, and go with it.
constexpr Qt::WindowFlags kCompanion = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The chart's first size: room for a year of weeks with their texts.
constexpr QSize kChartSize(640, 330);

// A companion that has never been placed goes beside its entry window, the
// chart at the top and the history under it, inside the screen.
void besideOwner(QWidget* companion, QWidget* owner, int slot)
{
    if (!owner || (IniFile() && IniFile()->ValueExists(companion->objectName(), QStringLiteral("Left"))))
        return;
    const QRect o = owner->frameGeometry();
    const QRect screen = owner->screen() ? owner->screen()->availableGeometry() : QRect(0, 0, 1600, 1000);
    int x = o.right() + 4;
    if (x + companion->width() > screen.right())
        x = qMax(screen.left(), screen.right() - companion->width());
    int y = o.top() + slot * (kChartSize.height() + 30);
    if (y + companion->height() > screen.bottom())
        y = qMax(screen.top(), screen.bottom() - companion->height());
    companion->move(x, y);
}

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
    ui->Kopf->FollowScrolling(ui->AWListe);
    connect(ui->AWListe, &QListWidget::itemDoubleClicked, this, &TFWndInfo2::AWListeDblClick);
    // wide enough for the columns in the font in use (a longer list of
    // steps scrolls), until the person sizes it himself
    const int frame = 2 * ui->AWListe->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    resize(qMax(width(), ui->AWListe->ColumnsWidth() + frame), height());
    RestoreFormPos(this, true);
}

void TFWndInfo2::showEvent(QShowEvent* e)
{
    if (!m_placed)
        besideOwner(this, m_owner, 1);
    m_placed = true;
    QWidget::showEvent(e);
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
    if (Mysql())
        ui->AWListe->addItems(ExerciseHistoryItems(*Mysql(), spid, ueb));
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
    resize(kChartSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_diagramm = new TKvrChart(this);
    m_diagramm->setObjectName(QStringLiteral("Chart"));
    m_diagramm->plotLayout()->setMargins(QMargins(5, 5, 5, 0));
    layout->addWidget(m_diagramm);
    RestoreFormPos(this, true);
}

void TFWndInfo::showEvent(QShowEvent* e)
{
    if (!m_placed)
        besideOwner(this, parentWidget(), 0);
    m_placed = true;
    QWidget::showEvent(e);
}

TFWndInfo::~TFWndInfo()
{
    SaveFormPos(this, true);
}

QCPAbstractPlottable* TFWndInfo::Serie(const QString& name) const
{
    for (int i = 0; i < m_diagramm->plottableCount(); ++i)
        if (m_diagramm->plottable(i)->name() == name)
            return m_diagramm->plottable(i);
    return nullptr;
}

void TFWndInfo::Info_Laden(const QString& wodate, const QString& spid, int ueb)
{
    m_ueb = ueb;
    if (!m_maz)
        m_maz = std::make_unique<TMazObj>(TSharedConnection{Mysql()});
    m_diagramm->setVisible(false);
    m_chart = LoadInfoChart(*m_maz, wodate, spid, ueb);
    m_plan = LoadInfoPlan(*m_maz, wodate, spid, ueb);
    setWindowTitle(m_chart.caption);
    Zeichnen();
    m_diagramm->setVisible(true);
}

void TFWndInfo::Plan_Einzeichnen(const QString& wodate, const QString& spid, int ueb)
{
    if (!m_maz || ueb != m_ueb)
        return;
    m_plan = LoadInfoPlan(*m_maz, wodate, spid, ueb);
    Zeichnen();
}

void TFWndInfo::Zeichnen()
{
    m_diagramm->Leeren();
    Wochenachse();
    // drawn in this order: volume, ITP lines, actual lines, label rows, plan
    Balken();
    Linie_ITP();
    Linie_Ist();
    Beschriftung();
    Plan();
    m_diagramm->replot();
}

namespace {

// A weekly series as the chart takes it: "<value>;<label>" per week, an
// empty entry where nothing is drawn.
QStringList werte(const QVector<double>& values, const QStringList& labels = {})
{
    QStringList out;
    for (int i = 0; i < values.size(); ++i)
        out << (std::isnan(values[i]) ? QString() : QString::number(values[i]) + QLatin1Char(';') + labels.value(i));
    return out;
}

QStringList marken(const QStringList& texts, int height)
{
    QStringList out;
    for (int i = 0; i < texts.size(); ++i)
        out << QString::number(i + 1) + QLatin1Char(';') + QString::number(height) + QLatin1Char(';') + texts[i];
    return out;
}

// Volume bars, actual and planned: the axis reaches at least 40.
TKvrSerieStil umfang()
{
    TKvrSerieStil stil;
    stil.MarkenSichtbar = false;
    stil.MindestMax = 40;
    // a share of a week rather than fixed pixels: a macrocycle of a year
    // would lay fixed bars over each other
    stil.BalkenPixel = 0;
    stil.BalkenAnteil = 0.6;
    return stil;
}

template <class T>
T* named(T* series, const QString& name)
{
    if (series)
        series->setName(name);
    return series;
}

}  // namespace

void TFWndInfo::Wochenachse()
{
    m_diagramm->Achse_Wochen(m_chart.weeks);
}

void TFWndInfo::Balken()
{
    named(m_diagramm->Serie_Balken(werte(m_chart.wh), TKvrChart::Palette(12), umfang()), QStringLiteral("Ist WH"));
}

void TFWndInfo::Linie_Ist()
{
    TKvrSerieStil stil;
    stil.MindestMax = 100;
    named(m_diagramm->Serie_Linie(werte(m_chart.mhg), Qt::DashLine, TKvrChart::Palette(1), stil), QStringLiteral("Ist MHG"));
    named(m_diagramm->Serie_Linie(werte(m_chart.bw, m_chart.bwLabels), Qt::SolidLine, TKvrChart::Palette(1), stil),
          QStringLiteral("Ist BW"));
}

void TFWndInfo::Linie_ITP()
{
    TKvrSerieStil stil;
    stil.MarkenSichtbar = false;
    stil.LinienBreite = 2;
    stil.PunktGroesse = 3;
    stil.MindestMax = 100;
    named(m_diagramm->Serie_Linie(werte(m_chart.itpMhg), Qt::DashLine, TKvrChart::Palette(3), stil), QStringLiteral("ITP MHG"));
    named(m_diagramm->Serie_Linie(werte(m_chart.itpBw), Qt::SolidLine, TKvrChart::Palette(3), stil), QStringLiteral("ITP BW"));
}

void TFWndInfo::Beschriftung()
{
    named(m_diagramm->Serie_Marken(marken(m_chart.bel, 2), true), QStringLiteral("Belastung"));
    named(m_diagramm->Serie_Marken(marken(m_chart.wklg, 92), false), QStringLiteral("WK/LG"));
}

void TFWndInfo::Plan()
{
    const QString x = QString::number(m_chart.weekIndex) + QLatin1Char(';');
    QStringList wh;
    for (int i = 1; i <= qMax(m_chart.weekIndex, 1); ++i)
        wh << (i == m_chart.weekIndex ? QString::number(m_plan.wh) : QString());
    // a plan above every actual week raises the volume axis, so it stays in sight
    named(m_diagramm->Serie_Balken(wh, Qt::black, umfang()), QStringLiteral("Plan WH"));
    TKvrSerieStil point;
    point.PunktGroesse = 6;
    named(m_diagramm->Serie_Punkte({x + QString::number(m_plan.mhg)}, Qt::NoPen, Qt::black, nullptr, point),
          QStringLiteral("Plan MHG"));
    named(m_diagramm->Serie_Punkte({x + QString::number(m_plan.bw) + QLatin1Char(';') + m_plan.bwLabel}, Qt::NoPen,
                              Qt::black, nullptr, point),
          QStringLiteral("Plan BW"));
}
