/*
 * Draws and prints the chart window. The constructor wires the controls of the week tabs and of
 * the competition tab to a rebuild, and FormActivate fills the choosers once and then sets the
 * ready flag. AktualisierenClick picks wochenGrafik or wettkampfGrafik by the visible tab. Each
 * builder reads its controls into a parameter struct, loads series through the grafikdaten
 * functions, clears the chart and the norm line list, then draws the series and names each by role
 * so Serie can find it. m_bereit is false during a rebuild and while a macrocycle list refills, so
 * change signals that fire then return at once.
 */
#include "individualgrafik.h"

#include "fillathletes.h"
#include "htmlviewer.h"
#include "chart.h"
#include "forms.h"
#include "grafikdaten.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "printer.h"
#include "teunit.h"
#include "files.h"
#include "ui_individualgrafik.h"

#include <QDir>
#include <QKeyEvent>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>

namespace {

// The picture on paper: 260 mm wide, 5 mm from the left and 20 mm from the
// top of the printable area.
constexpr double kBildBreiteMm = 260;
constexpr double kBildLinksMm = 5;
constexpr double kBildObenMm = 20;
// Rich text lengths are pixels of 1/96 inch, scaled to the printer.
double mmPx(double mm)
{
    // Millimetres to inches, then times 96: 260 mm gives about 982.7, which callers round to 983;
    // 5 mm gives 19 and 20 mm gives 76.
    return mm / 25.4 * 96.0;
}

void benennen(QCPAbstractPlottable* serie, const QString& rolle)
{
    // A null series (nothing drawn) is skipped, so callers can pass a builder's result straight
    // in.
    if (serie)
        serie->setObjectName(rolle);
}

}  // namespace

TFIndividualgrafik::TFIndividualgrafik(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint),
      ui(new Ui::FIndividualgrafik)
{
    ui->setupUi(this);
    ApplyFormFX(this);
    // the printing goes through a page of its own, never shown
    auto* vhtml = new THtmlViewer(ui->Chart);
    // BDruckenClick finds this viewer by that object name, so both must stay the same.
    vhtml->setObjectName(QStringLiteral("VHtml"));
    vhtml->hide();

    // 1024 wide, at most 768 high, in the middle of the work area; a saved
    // place wins from the second opening on
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    // Example: a 1920 by 1040 work area gives h = 768, x = left + 448 and y = top + 136; an area
    // narrower than 1024 gives a negative left offset.
    const int h = qMin(area.height(), 768);
    setGeometry(area.left() + (area.width() - 1024) / 2, area.top() + (area.height() - h) / 2, 1024, h);
    RestoreFormPos(this, true);
    // One maz object per data set, each on the Mysql() connection; wochenGrafik hands both to
    // GrafikSerienLaden.
    m_maz1 = std::make_unique<TMazObj>(TSharedConnection{Mysql()});
    m_maz2 = std::make_unique<TMazObj>(TSharedConnection{Mysql()});

    for (const QString& item : UmfangItems())
        ui->umfang_2->AddItem(item, QString::number(ui->umfang_2->count()));
    ui->umfang_2->setCurrentIndex(0);

    // Closing only rejects; the destructor saves the window's place.
    connect(ui->BSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BDrucken, &QPushButton::clicked, this, &TFIndividualgrafik::BDruckenClick);
    connect(ui->spid_1, &QComboBox::currentIndexChanged, this, &TFIndividualgrafik::spid_1Change);
    connect(ui->spid_2, &QComboBox::currentIndexChanged, this, &TFIndividualgrafik::spid_2Change);
    connect(ui->ueb_1, &QLineEdit::textChanged, this, &TFIndividualgrafik::ueb_1Change);
    const auto rebuild = [this] { AktualisierenClick(); };
    // Only the button that became checked rebuilds; the one unticked in the same change passes
    // false and is ignored.
    const auto onTick = [this](bool on) {
        if (on)
            AktualisierenClick();
    };
    // The casts give the initializer list a single element type.
    for (QComboBox* c : {static_cast<QComboBox*>(ui->mazid_1), ui->umfang_1, static_cast<QComboBox*>(ui->mazid_2),
                         static_cast<QComboBox*>(ui->umfang_2)})
        connect(c, &QComboBox::currentIndexChanged, this, rebuild);
    // ueb_1 is not in this list: ueb_1Change copies its text into ueb_2 and rebuilds once itself.
    connect(ui->ueb_2, &QLineEdit::textChanged, this, rebuild);
    for (QCheckBox* c : {ui->mhg, ui->bw, ui->regression, ui->anzeigen_2})
        connect(c, &QCheckBox::toggled, this, rebuild);
    // a radio change unticks one button and ticks another: one rebuild
    for (QRadioButton* r : {ui->ist_1, ui->plan_1, ui->itp_1, ui->absolut, ui->mazziel, ui->mazwk, ui->ist_2,
                            ui->plan_2, ui->itp_2})
        connect(r, &QRadioButton::toggled, this, onTick);
    // the competition tab
    const auto wk = [this] { spid_wkChange(); };
    // The competition controls go through spid_wkChange, which drops years still being typed.
    connect(ui->spid_wk, &QComboBox::currentIndexChanged, this, wk);
    connect(ui->von, &QLineEdit::textChanged, this, wk);
    connect(ui->bis, &QLineEdit::textChanged, this, wk);
    for (QCheckBox* c : {ui->ChWerte, ui->ChNT, ui->ChDM, ui->ChIT, ui->ChEM, ui->ChWM, ui->ChOS, ui->ChBL,
                         ui->wk_regression, ui->ChNorm})
        connect(c, &QCheckBox::toggled, this, wk);
    for (QRadioButton* r : ui->bestes_resultat->Buttons())
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                spid_wkChange();
        });
    // the chart shows what the visible tab chooses
    connect(ui->PageControl, &QTabWidget::currentChanged, this, rebuild);

    // Stepping these lists with the keyboard would rebuild the chart at every
    // step; their pop-ups (F4, Alt+Down, Space) still choose by keyboard.
    for (QWidget* w : {static_cast<QWidget*>(ui->spid_1), static_cast<QWidget*>(ui->mazid_1),
                       static_cast<QWidget*>(ui->umfang_1), static_cast<QWidget*>(ui->spid_2),
                       static_cast<QWidget*>(ui->mazid_2), static_cast<QWidget*>(ui->umfang_2)})
        w->installEventFilter(this);
}

TFIndividualgrafik::~TFIndividualgrafik()
{
    // Pairs with RestoreFormPos in the constructor.
    SaveFormPos(this, true);
}

bool TFIndividualgrafik::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool passes = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_F4
            || k->key() == Qt::Key_Space || (k->modifiers() & Qt::AltModifier);
        // Every other key press, such as the arrows, Home or a letter, is swallowed by returning
        // true, so the list never steps.
        if (!passes)
            return true;  // KeyDownNull
    }
    return QDialog::eventFilter(watched, event);
}

void TFIndividualgrafik::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at every show; FormActivate's own guard makes every show after the first filling a
    // no-op.
    FormActivate();
}

void TFIndividualgrafik::FormActivate()
{
    // the choosers are filled once; a second activation would list every
    // athlete twice
    if (m_gefuellt || !Mysql())
        return;
    m_gefuellt = true;
    // The framework plan is the first entry of the two week-data choosers only; the competition
    // chooser lists athletes alone.
    ui->spid_1->AddItem(QStringLiteral("Rahmenorientierung"), FrameworkPlanId);
    ui->spid_2->AddItem(QStringLiteral("Rahmenorientierung"), FrameworkPlanId);
    FillAthletes(ui->spid_1, *Mysql());
    FillAthletes(ui->spid_2, *Mysql());
    FillAthletes(ui->spid_wk, *Mysql());
    // the years the competitions cover, not a fixed span
    const TJahrBereich jahre = WettkampfJahre(*Mysql());
    for (TTeClickEdit* e : {ui->von, ui->bis}) {
        e->SetMinimum(jahre.von);
        e->SetMaximum(jahre.bis);
    }
    // Change signals fired by the filling above found m_bereit false and did nothing; from here on
    // they rebuild.
    m_bereit = true;
}

TKvrChart* TFIndividualgrafik::Chart() const
{
    return ui->Chart;
}

QCPAbstractPlottable* TFIndividualgrafik::Serie(const QString& rolle) const
{
    // Linear search that returns the first plottable whose object name equals the role.
    for (int i = 0; i < ui->Chart->plottableCount(); ++i)
        if (ui->Chart->plottable(i)->objectName() == rolle)
            return ui->Chart->plottable(i);
    return nullptr;
}

QString TFIndividualgrafik::BildDatei()
{
    // The same path BDruckenClick writes with savePng.
    return WorkDir() + QStringLiteral("grafik/dia1.png");
}

// --- choosers ----------------------------------------------------------------------

bool TFIndividualgrafik::mazFuellen(TTeIDComboBox* spid, TTeIDComboBox* maz, QRadioButton* itp)
{
    const QString id = spid->GetID();
    // Returns false without touching the list, so the caller starts no rebuild.
    if (!m_bereit || id.isEmpty() || !Mysql())
        return false;
    // the kind and the list change without a rebuild of their own
    m_bereit = false;
    if (id == FrameworkPlanId)
        itp->setChecked(true);
    {
        // Also keeps the chooser's own index signal silent while it is cleared and refilled.
        const QSignalBlocker block(maz);
        maz->ClearItems();
        for (const TGrafikMaz& m : GrafikMazListe(*Mysql(), id))
            maz->AddItem(m.caption, m.id);
        // The first macrocycle is chosen, or none (-1) when the athlete has none.
        maz->setCurrentIndex(maz->count() > 0 ? 0 : -1);
    }
    m_bereit = true;
    return true;
}

void TFIndividualgrafik::spid_1Change()
{
    if (mazFuellen(ui->spid_1, ui->mazid_1, ui->itp_1))
        AktualisierenClick();
}

void TFIndividualgrafik::spid_2Change()
{
    // The second set only redraws the chart when the comparison is shown.
    if (mazFuellen(ui->spid_2, ui->mazid_2, ui->itp_2) && ui->anzeigen_2->isChecked())
        AktualisierenClick();
}

void TFIndividualgrafik::ueb_1Change()
{
    {
        const QSignalBlocker block(ui->ueb_2);
        // The blocker keeps ueb_2's own rebuild connection from firing, so one edit of ueb_1
        // rebuilds once.
        ui->ueb_2->setText(ui->ueb_1->text());
    }
    AktualisierenClick();
}

void TFIndividualgrafik::spid_wkChange()
{
    if (!m_bereit || ui->spid_wk->GetID().isEmpty())
        return;
    const int von = ui->von->IntValue(), bis = ui->bis->IntValue();
    // A missing or reversed span, e.g. von 2010 and bis 2005, returns without a rebuild.
    if (von <= 0 || bis <= 0 || bis < von)
        return;
    // a year still being typed ("2", "20") is no year yet: a rebuild over
    // two thousand years would ask for the norms of each of them
    if (von < ui->von->Minimum() || bis > ui->bis->Maximum())
        return;
    AktualisierenClick();
}

// --- the chart ---------------------------------------------------------------------

void TFIndividualgrafik::AktualisierenClick()
{
    if (!m_bereit)
        return;
    m_bereit = false;
    if (ui->PageControl->currentWidget() == ui->TabWettkampf)
        wettkampfGrafik();
    else
        wochenGrafik();
    // Reached on every path, because the builders' early returns stay inside them.
    m_bereit = true;
}

namespace {

QString datenArt(const QRadioButton* ist, const QRadioButton* plan)
{
    if (ist->isChecked())
        return QStringLiteral("I");
    // Any state other than Ist or Plan, including ITP or no button checked, yields "S".
    return plan->isChecked() ? QStringLiteral("P") : QStringLiteral("S");
}

}  // namespace

void TFIndividualgrafik::wochenGrafik()
{
    TGrafikParameter p;
    p.eins.spid = ui->spid_1->GetID();
    p.eins.mazid = ui->mazid_1->GetID();
    p.eins.ueb = ui->ueb_1->text();
    p.eins.umfang = ui->umfang_1->currentIndex();
    p.eins.spi = datenArt(ui->ist_1, ui->plan_1);
    p.zwei.spid = ui->spid_2->GetID();
    p.zwei.mazid = ui->mazid_2->GetID();
    p.zwei.ueb = ui->ueb_2->text();
    p.zwei.umfang = ui->umfang_2->currentIndex();
    p.zwei.spi = datenArt(ui->ist_2, ui->plan_2);
    p.vergleich = ui->anzeigen_2->isChecked();
    p.mhg = ui->mhg->isChecked();
    p.bw = ui->bw->isChecked();
    // Absolute gives an empty reference, which later gives the axis label in kg.
    p.bezug = ui->mazziel->isChecked() ? QStringLiteral("ziel")
                                       : (ui->mazwk->isChecked() ? QStringLiteral("wk") : QString());
    // Returns before clearing, so the previous chart stays when the first set is not chosen.
    if (!p.eins.Gewaehlt())
        return;
    const TGrafikSerien s = GrafikSerienLaden(*m_maz1, *m_maz2, p);

    TKvrChart* c = ui->Chart;
    c->Leeren();
    // The list is emptied with the chart, so it never holds lines of an earlier chart.
    m_normLinien.clear();
    c->Achse_Wochen(s.wochen);
    // an axis shows only when a series hangs on it
    c->yAxis->setVisible(false);
    c->yAxis2->setVisible(false);
    const bool trend = ui->regression->isChecked();
    // When either intensity line is wanted, the bars switch to their second palette index.
    const bool linien = p.mhg || p.bw;
    const TLegendenTraeger traeger = LegendenTraeger(p.mhg, p.bw);
    // The trend takes its series' colour and is named after the series, so it must run after
    // benennen; bar trends get a solid pen.
    const auto mitTrend = [c, trend](QCPAbstractPlottable* serie) {
        if (!serie || !trend)
            return;
        QCPGraph* t = c->Serie_Trend(serie);
        if (!t)
            return;
        QPen pen = t->pen();
        pen.setColor(TKvrChart::SerienFarbe(serie));
        if (qobject_cast<QCPBars*>(serie))
            pen.setStyle(Qt::SolidLine);
        t->setPen(pen);
        t->setObjectName(QStringLiteral("Trend ") + serie->objectName());
    };

    // volume bars, the comparison first
    struct TSatz {
        // Per data set: its series, the role suffix, and palette indices for bars alone, bars
        // beside lines, and lines. Example: the comparison uses 8, 2 and 8, the first set 6, 0 and
        // 6.
        const TGrafikSerie* serie;
        QString nr;
        int balken, balkenMitLinien, linie;
    };
    QList<TSatz> saetze;
    // Appended first, so the comparison's bars and lines are drawn before those of the first set.
    if (s.mitVergleich)
        saetze.append({&s.zwei, QStringLiteral("2"), 8, 2, 8});
    saetze.append({&s.eins, QStringLiteral("1"), 6, 0, 6});
    for (const TSatz& d : saetze) {
        TKvrSerieStil stil;
        stil.MarkenSichtbar = false;
        stil.BalkenPixel = 0;
        stil.BalkenAnteil = 0.5;
        stil.Nebeneinander = true;
        // Only the series kind that LegendenTraeger picks carries the set's title, so each set
        // appears once in the legend.
        if (traeger == TLegendenTraeger::Umfang)
            stil.Titel = d.serie->legende;
        const QColor farbe = TKvrChart::Palette(linien ? d.balkenMitLinien : d.balken);
        QCPBars* bars = c->Serie_Balken(d.serie->umfang, farbe, stil);
        benennen(bars, QStringLiteral("Umfang ") + d.nr);
        mitTrend(bars);
    }
    // intensity lines: comparison MHG and BW, then those of the first set
    for (const TSatz& d : saetze) {
        const QColor farbe = TKvrChart::Palette(d.linie);
        TKvrSerieStil stil;
        if (traeger == TLegendenTraeger::Mhg)
            stil.Titel = d.serie->legende;
        QCPGraph* mhg = c->Serie_Linie(d.serie->mhg, Qt::DashLine, farbe, stil);
        benennen(mhg, QStringLiteral("MHG ") + d.nr);
        mitTrend(mhg);
        // stil is reused from the MHG line, so the title is reset unless BW carries the legend.
        stil.Titel = traeger == TLegendenTraeger::Bw ? d.serie->legende : QString();
        QCPGraph* bw = c->Serie_Linie(d.serie->bw, Qt::SolidLine, farbe, stil);
        benennen(bw, QStringLiteral("BW ") + d.nr);
        mitTrend(bw);
    }
    if (linien)
        c->yAxis->setLabel(p.bezug.isEmpty() ? QStringLiteral("Intensität [kg]") : QStringLiteral("Intensität [%]"));
    // Drawn after the bars and lines, each named after drawing.
    benennen(c->Serie_Marken(s.belastung, true, 2), QStringLiteral("Belastung"));
    benennen(c->Serie_Marken(s.wettkampf, false, -20), QStringLiteral("WK/LG"));
    c->Legende_Oben_Links();
    c->replot();
}

void TFIndividualgrafik::wettkampfGrafik()
{
    TWkParameter p;
    p.spid = ui->spid_wk->GetID();
    p.von = ui->von->IntValue();
    p.bis = ui->bis->IntValue();
    // No radio checked (-1) is clamped to the first choice.
    p.auswahl = TWkAuswahl(qMax(0, ui->bestes_resultat->ItemIndex()));
    // the boxes in the order of the kind codes
    p.filter = WkArtFilter({ui->ChNT->isChecked(), ui->ChDM->isChecked(), ui->ChIT->isChecked(), ui->ChBL->isChecked(),
                            ui->ChEM->isChecked(), ui->ChWM->isChecked(), ui->ChOS->isChecked()});
    // Mysql() loads the results and Mysql2() the norms; an invalid span or a missing connection
    // leaves the old chart.
    if (!p.Gueltig() || !Mysql() || !Mysql2())
        return;

    TKvrChart* c = ui->Chart;
    c->Leeren();
    m_normLinien.clear();
    c->Achse_Jahre(p.von, p.bis);
    c->yAxis->setVisible(false);
    // The right axis shows whenever norms are wanted, even without any result.
    c->yAxis2->setVisible(ui->ChNorm->isChecked());
    const TWkSerien s = WettkampfSerienLaden(*Mysql(), p);
    const bool trend = ui->wk_regression->isChecked();
    const auto gelberTrend = [c, trend](QCPGraph* serie) {
        if (!serie || !trend)
            return;
        if (QCPGraph* t = c->Serie_Trend(serie)) {
            // Competition trends are yellow with width 1 whatever their series' colour, and are
            // named after the series, so this runs after benennen.
            t->setPen(QPen(Qt::yellow, 1));
            t->setObjectName(QStringLiteral("Trend ") + serie->objectName());
        }
    };
    // Without results there are no result, body weight or kind series; the norms below can still
    // be drawn.
    if (!s.zk.isEmpty()) {
        TKvrSerieStil zk;
        zk.Titel = QStringLiteral("Zweikampfentwicklung ") + s.name;
        zk.MarkenSichtbar = ui->ChWerte->isChecked();
        zk.FlaechenFarbe = QColor(255, 128, 128);
        // Results hang on the right axis and body weight on the left.
        QCPGraph* total = c->Serie_Punkte(s.zk, Qt::SolidLine, Qt::red, c->yAxis2, zk, true);
        benennen(total, QStringLiteral("Zweikampf"));
        c->yAxis2->setVisible(true);
        c->yAxis2->setLabel(QStringLiteral("Zweikampf [kg]"));
        c->yAxis2->grid()->setVisible(true);
        double lo = 0, hi = 0;
        // The range is set only when DatenBereich finds data and fills lo and hi.
        if (c->DatenBereich(c->yAxis2, lo, hi)) {
            const TAchsenBereich b = ZweikampfBereich(lo, hi);
            c->yAxis2->setRange(b.min, b.max);
        }
        gelberTrend(total);

        TKvrSerieStil gew;
        gew.Titel = QStringLiteral("Körpergewicht");
        gew.MarkenSichtbar = ui->ChWerte->isChecked();
        QCPGraph* koerper = c->Serie_Punkte(s.gew, Qt::SolidLine, TKvrChart::Palette(8), c->yAxis, gew);
        benennen(koerper, QStringLiteral("Körpergewicht"));
        c->yAxis->setVisible(true);
        c->yAxis->setLabel(QStringLiteral("Körpergewicht [kg]"));
        c->yAxis->grid()->setVisible(true);
        if (c->DatenBereich(c->yAxis, lo, hi)) {
            const TAchsenBereich b = KoerpergewichtBereich(lo, hi);
            c->yAxis->setRange(b.min, b.max);
        }
        gelberTrend(koerper);
        benennen(c->Serie_Marken(s.arten, false, 0), QStringLiteral("Wettkampfart"));
    }
    if (ui->ChNorm->isChecked()) {
        // computed here, once per rebuild, not at every drawing
        const TNormDaten n = NormDatenLaden(*Mysql2(), p);
        benennen(c->Serie_Marken(n.normMarken, false, 5, c->yAxis2), QStringLiteral("Normen"));
        benennen(c->Serie_Marken(n.fortschritt, false, -20), QStringLiteral("Fortschritt"));
        // Starts from the right axis' current range, which comes from the results when they are
        // drawn, and widens it by the lowest and highest norm.
        const TAchsenBereich b =
            NormBereich({c->yAxis2->range().lower, c->yAxis2->range().upper}, n.niedrigste, n.hoechste);
        c->yAxis2->setRange(b.min, b.max);
        // Each line runs from its start date to its end date at the norm's height: green when
        // reached, red otherwise, width 2, kept for NormLinien.
        for (const TNormLinie& l : n.linien)
            m_normLinien << c->Strecke(c->yAxis2, DateKey(l.von), l.norm, DateKey(l.bis), l.norm,
                                       QPen(l.erreicht ? QColor(0, 128, 0) : QColor(Qt::red), 2));
    }
    c->Legende_Oben_Links();
    c->replot();
}

// --- printing ----------------------------------------------------------------------

void TFIndividualgrafik::BDruckenClick()
{
    QPrinter* printer = Printer();
    ApplyPrintSettings(printer);
    // Landscape is set after ApplyPrintSettings, so it overrides the stored orientation.
    printer->setPageOrientation(QPageLayout::Landscape);
    // the bottom margin is left to the picture
    QMarginsF rand = printer->pageLayout().margins(QPageLayout::Millimeter);
    rand.setBottom(0);
    // If the printer refuses a zero bottom margin, the layout's smallest bottom margin is used
    // instead.
    if (!printer->setPageMargins(rand, QPageLayout::Millimeter)) {
        QPageLayout layout = printer->pageLayout();
        rand.setBottom(layout.minimumMargins().bottom());
        printer->setPageMargins(rand, QPageLayout::Millimeter);
    }

    // the picture keeps the chart's width and is cut in height to the page
    const QRectF seite = printer->pageLayout().paintRect(QPageLayout::Millimeter);
    // The picture is at least 800 by 400 pixels.
    const int breite = qMax(ui->Chart->width(), 800);
    int hoehe = qMax(ui->Chart->height(), 400);
    // Page height below the 20 mm top offset, less 1 mm, in pixels at the ratio of 260 mm printed
    // to breite pixels. Example: a page 190 mm high and breite 1000 give (190 - 20 - 1) / 260 *
    // 1000 = 650, so a chart 700 high is cut to 650.
    const double platz = (seite.height() - kBildObenMm - 1) / kBildBreiteMm * breite;
    if (platz > 0 && hoehe > platz)
        hoehe = int(platz);
    // Creates the folder when it is absent, so savePng can write into it.
    QDir(WorkDir()).mkpath(QStringLiteral("grafik"));
    // Written at scale 2.0, so the file has twice the pixels of breite by hoehe.
    if (!ui->Chart->savePng(BildDatei(), breite, hoehe, 2.0)) {
        ShowMsg(QStringLiteral("Die Grafik konnte nicht gespeichert werden:\r") + BildDatei());
        return;
    }

    auto* vhtml = ui->Chart->findChild<THtmlViewer*>(QStringLiteral("VHtml"));
    // The div offsets the picture 19 px left and 76 px down, and the image is 983 px wide; its
    // height follows from the picture's aspect.
    vhtml->LoadLines({QStringLiteral("<html>"), QStringLiteral("<head>"),
                      QStringLiteral("<title>Druck Diagramm</title>"), QStringLiteral("</head>"),
                      QStringLiteral("<body>"),
                      QStringLiteral("<div style=\"margin-left:%1px;margin-top:%2px;\">")
                          .arg(qRound(mmPx(kBildLinksMm)))
                          .arg(qRound(mmPx(kBildObenMm))),
                      QStringLiteral("<img src=\"") + GrafikUrl() + QStringLiteral("dia1.png\" width=")
                          + QString::number(qRound(mmPx(kBildBreiteMm))) + QLatin1Char('>'),
                      QStringLiteral("</div>"), QStringLiteral("</body>"), QStringLiteral("</html>")},
                     WorkDir());
    // The viewer's lines, the working directory, the viewer's default font family and an empty
    // fourth field are handed to PrintDocument.
    PrintDocument(this, {vhtml->Lines(), WorkDir(), vhtml->document()->defaultFont().family(), QString()},
                  QStringLiteral("Grafik"));
}
