/*
 * Sets up the ITP grid's companion chart window: the constructor makes it a tool window that stays
 * on top and restores its saved place, the destructor saves that place, and Diagramm_Zeigen
 * rebuilds the whole chart from one list of strings per week each time it is called.
 */
#include "wndinfo_itp.h"

#include "chart.h"
#include "forms.h"
#include "ui_wndinfo_itp.h"

TFWndInfo_ITP::TFWndInfo_ITP(QWidget* parent) : QWidget(parent), ui(new Ui::TFWndInfo_ITP)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    ui->Chart->plotLayout()->setMargins(QMargins(5, 5, 5, 0));
    RestoreFormPos(this, true);
}

TFWndInfo_ITP::~TFWndInfo_ITP()
{
    SaveFormPos(this, true);
    delete ui;
}

TKvrChart* TFWndInfo_ITP::Chart() const
{
    return ui->Chart;
}

void TFWndInfo_ITP::Diagramm_Zeigen(const QString& caption, const QStringList& wochen, const QStringList& wh,
                                    const QStringList& mhg, const QStringList& bw,
                                    const QStringList& belastung, const QStringList& wklg)
{
    TKvrChart* c = ui->Chart;
    setWindowTitle(caption);
    // The chart is hidden while Leeren drops the previous series and the axis and new series are
    // added, and shown again before the single replot, so no half-built chart is painted.
    c->setVisible(false);
    c->Leeren();
    c->Achse_Wochen(wochen);
    TKvrSerieStil balken;
    balken.MindestMax = 40;
    balken.MarkenSichtbar = false;
    TKvrSerieStil linie;
    linie.MindestMax = 100;
    c->Serie_Balken(wh, TKvrChart::Palette(2), balken);
    // MHG and BW share one palette colour and style and are told apart only by dashed against
    // solid line.
    c->Serie_Linie(mhg, Qt::DashLine, TKvrChart::Palette(1), linie);
    c->Serie_Linie(bw, Qt::SolidLine, TKvrChart::Palette(1), linie);
    c->Serie_Marken(belastung, true);
    c->Serie_Marken(wklg, false);
    c->setVisible(true);
    c->replot();
}
