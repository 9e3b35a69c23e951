/*
 * Edits every entry of one exercise in one week of an athlete. Each row chooses a day and a unit
 * and holds load steps, and it writes itself through Mysql2 when its key or steps change.
 * FormActivate loads, once, the load steps stored under 'S' for this exercise, which are shown as
 * the ITP's, and then the week's own entries. After each row save, Wochenwerte_Zeigen reopens Maz
 * to show the week's totals beside the ITP's in colour, and Laststufen_ITP_Zeigen lists the ITP
 * steps as HTML. Closing writes nothing except pending removals.
 */
#include "eueb.h"

#include "htmlviewer.h"
#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "numbers.h"
#include "lists.h"
#include "files.h"
#include "teclickedit.h"
#include "teidcombobox.h"
#include "ui_eueb.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>

namespace {

const QColor kRot(255, 0, 0);
const QColor kGruen(0, 0x80, 0);

void faerben(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Red while the week's value stays below the ITP's; green when it reaches it
// or the ITP has none.
QColor vergleichsFarbe(const QString& woche, const QString& itp)
{
    // Otherwise both values are compared as integers: a week value of 40 against an ITP value of
    // 48 shows red.
    if (itp.isEmpty())
        return kGruen;
    return TextToInt(woche) < TextToInt(itp) ? kRot : kGruen;
}

QColor satzFarbe(const QString& woche, const QString& itp)
{
    if (itp.isEmpty())
        return kGruen;
    // Compares fields 1 and 2 of the '/'-separated texts, each on its own; a week value below the
    // ITP in either field shows red.
    const bool below = SepFieldInt(QLatin1Char('/'), woche, 1) < SepFieldInt(QLatin1Char('/'), itp, 1)
        || SepFieldInt(QLatin1Char('/'), woche, 2) < SepFieldInt(QLatin1Char('/'), itp, 2);
    return below ? kRot : kGruen;
}

}  // namespace

// --- the row --------------------------------------------------------------------------

TUebEintragObj::TUebEintragObj(TFEUeb* owner, QWidget* container)
    : TLaststufenZeile(owner, container, 80, true, 30, 50), m_ueb(owner)
{
    ETag = new TTeIDComboBox(Panel);
    ETag->setObjectName(QStringLiteral("ETag"));
    ETag->setGeometry(5, 5, 99, 23);  // "Donnerstag" whole in the font in use
    for (int d = 1; d <= 7; ++d)
        ETag->AddItem(WeekdayNames.value(d - 1), QString::number(d));
    // Day and unit start unselected, so a new row is not written until both are chosen.
    ETag->setCurrentIndex(-1);
    ETE = new TTeIDComboBox(Panel);
    ETE->setObjectName(QStringLiteral("ETE"));
    ETE->setGeometry(106, 5, 62, 23);
    for (int u = 1; u <= 3; ++u)
        ETE->AddItem(QString::number(u) + QStringLiteral(". TE"), QString::number(u));
    ETE->setCurrentIndex(-1);
    // Choosing a day or a unit counts as an edit of the row, like a step change.
    for (TTeIDComboBox* c : {ETag, ETE})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { Aenderung(c); });
    Stufe_Einfuegen(99);
}

void TUebEintragObj::Sichern(bool schreiben)
{
    const int tag = ETag->GetID().toInt();
    const int te = ETE->GetID().toInt();
    if (tag < 1 || te < 1)
        return;  // a row without day or unit is never written
    const QString text = Kodieren();
    const TLoadStepSummary s = LoadStepSummary(text, TSummaryVariant::EntryRow);

    // Written only when day, unit or steps differ from what this row last wrote or loaded (STag,
    // STe, SText).
    if (schreiben && Mysql2() && (tag != STag || te != STe || text != SText)) {
        // A row keeps its position while its day and unit stay the same; when it moves to another
        // unit, or has no position yet (SPos < 1), it gets a free position there.
        const int pos = (SPos < 1 || tag != STag || te != STe) ? m_ueb->FreiePosition(tag, te, this) : SPos;
        TTeUebRow row;
        row.key = m_ueb->UnitKey(tag, te);
        row.pos = pos;
        row.user = TLaststufenFenster::LoginName();
        row.ueb = QString::number(m_ueb->InfoUebung());
        row.lststbem = text;
        row.art = row.kombi = QStringLiteral("0");
        // The old key and position go along with the new row, so RewriteTeUeb can find what this
        // row held before.
        RewriteTeUeb(*Mysql2(), m_ueb->UnitKey(STag, STe), SPos, row);
        // The saved key, position and text become the reference for the next comparison.
        STag = tag;
        STe = te;
        SPos = pos;
        SText = text;
    }

    KennwertZeigen(LWH, s.whText);
    KennwertZeigen(LMHG, s.mhgText);
    KennwertZeigen(LBW, s.bwText);
    KennwertZeigen(LSGAnz, s.setText);
    // The week's figures depend on every row, so they are refreshed after each save, writing or
    // not.
    m_ueb->Wochenwerte_Zeigen();
    if (schreiben)
        m_ueb->Zeile_Gesichert();
}

// --- the window -----------------------------------------------------------------------

TFEUeb::TFEUeb(QWidget* owner) : TLaststufenFenster(owner), ui(new Ui::FEUeb)
{
    ui->setupUi(this);
    ApplyFormFX(this);
    connect(ui->BChart, &QPushButton::clicked, this, &TLaststufenFenster::BChartClick);
    connect(ui->BInfo, &QPushButton::clicked, this, &TLaststufenFenster::BInfoClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TFEUeb::BCloseClick);
    connect(ui->Bueb_neu, &QPushButton::clicked, this, &TFEUeb::Bueb_neuClick);
    connect(ui->BKopieren, &QPushButton::clicked, this, &TFEUeb::BKopierenClick);
}

void TFEUeb::SetExercise(const TWeekKey& week, int exercise)
{
    spid = week.spid;
    wodate = week.wodate;
    spi = week.spi;
    ueb = exercise;
}

TFEUeb::~TFEUeb() = default;

QList<TLaststufenZeile*> TFEUeb::Zeilen() const
{
    return ZeilenListe(m_eintraege);
}

TUebEintragObj* TFEUeb::Zeile_Neu()
{
    auto* r = new TUebEintragObj(this, ui->Zeilen);
    m_eintraege << r;
    Zeilen_Anordnen();
    return r;
}

void TFEUeb::Zeilen_Anordnen()
{
    // as wide as the view at the designed size, so no scroll bar appears
    const int w = qMax(ui->Scroll->viewport()->width(), 890);
    const int y = ZeilenStapeln(ui->Zeilen, w);
    // The week panel sits below the last row, right-aligned but never past x 739: at width 890
    // with a 140-pixel panel, min(739, 745) = 739.
    ui->Panel_KZWo->move(qMin(739, w - 5 - ui->Panel_KZWo->width()), y);
    // Hidden while there are no rows.
    ui->Panel_KZWo->setVisible(!m_eintraege.isEmpty());
    ui->Zeilen->resize(w, y + ui->Panel_KZWo->height() + 5);
}

int TFEUeb::FreiePosition(int tag, int te, const TUebEintragObj* row) const
{
    // Positions start at 99 at the least, or one past the highest stored entry of the unit: a
    // stored maximum of 120 gives 121, and 50 gives 99.
    int pos = 99;
    const int max = MaxEntryPosition(*Mysql2(), UnitKey(tag, te));
    if (max > 0)
        pos = qMax(pos, max + 1);
    // a row of this window may hold a key there that carries no entry yet
    for (const TUebEintragObj* r : m_eintraege)
        if (r != row && r->STag == tag && r->STe == te)
            pos = qMax(pos, r->SPos + 1);
    return pos;
}

void TFEUeb::FormActivate()
{
    if (!ErsteAktivierung)
        return;
    setWindowTitle(QStringLiteral("Erfassung TÜ: ") + QString::number(ueb) + QStringLiteral("  WO: ")
                   + TMysqlObj::SqlToWeek(wodate) + QStringLiteral(" (")
                   + (PlanMode() ? QStringLiteral("Plan") : QStringLiteral("Ist")) + QLatin1Char(')'));
    Aenderungen = false;
    ChartAktualisieren = false;

    QStringList levels;
    // All texts are joined and split on ';', so each step decodes on its own; empty parts are
    // skipped.
    for (const TTeUebRow& e : ReadWeekEntries(*Mysql(), {spid, wodate, QStringLiteral("S")}, ueb, true))
        levels << e.lststbem;
    ITPStufen.clear();
    for (const QString& step : levels.join(QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ITPStufen << DecodeLoadSteps(step);

    // One row for each of this week's entries, with its stored day, unit, position and text as the
    // reference for later saves.
    for (const TTeUebRow& e : ReadWeekEntries(*Mysql(), {spid, wodate, spi}, ueb)) {
        TUebEintragObj* r = Zeile_Neu();
        r->STag = e.key.tag;
        r->STe = e.key.te;
        r->SPos = e.pos;
        r->SText = e.lststbem;
        r->ETag->SelectID(QString::number(r->STag));
        r->ETE->SelectID(QString::number(r->STe));
        r->Stufen_Laden(r->SText);
        // shows the figures; loading writes nothing
        r->Sichern(false);
    }
    Zeilen_Anordnen();
    ChartAktualisieren = true;
    Aenderungen = true;
    ErsteAktivierung = false;
    ui->BClose->setFocus();
}

void TFEUeb::Wochenwerte_Zeigen()
{
    const QString nr = QString::number(ueb);
    Maz->Open(spid, nr, spi, wodate, wodate);
    ui->LWoWh->setText(Maz->FirstValue(TSeries::wh, nr, 0));
    ui->LWoMHG->setText(Maz->FirstValue(TSeries::mhg, nr, 0));
    ui->LWoBW->setText(Maz->FirstValue(TSeries::bw, nr, -1));
    ui->LWoSGAnz->setText(Maz->FirstValue(TSeries::bwsg_anz, nr, 0));

    Maz->Open(spid, nr, QStringLiteral("S"), wodate, wodate);
    // The ITP values are looked up only when the week has a repetition value; otherwise the ITP
    // labels keep what they showed.
    if (!ui->LWoWh->text().isEmpty()) {
        struct {
            QLabel* woche;
            QLabel* itp;
            TSeries key;
            int decimals;
        } const pairs[] = {{ui->LWoWh, ui->LITPWoWH, TSeries::wh, 0},
                           {ui->LWoMHG, ui->LITPWoMHG, TSeries::mhg, 0},
                           {ui->LWoBW, ui->LITPWoBW, TSeries::bw, -1}};
        for (const auto& p : pairs) {
            p.itp->setText(Maz->FirstValue(p.key, nr, p.decimals));
            // Green once the week reaches the ITP's value.
            faerben(p.itp, vergleichsFarbe(p.woche->text(), p.itp->text()));
        }
        ui->LITPWoSGAnz->setText(Maz->FirstValue(TSeries::bwsg_anz, nr, 0));
        faerben(ui->LITPWoSGAnz, satzFarbe(ui->LWoSGAnz->text(), ui->LITPWoSGAnz->text()));
    }
    Laststufen_ITP_Zeigen();
}

void TFEUeb::Laststufen_ITP_Zeigen()
{
    QStringList page;
    page << QStringLiteral("<HTML><HEAD><TITLE>Recherche</TITLE>")
         << QStringLiteral("<STYLE type=\"text/css\">")
         << QStringLiteral(".minus {color: #FF0000} .plus {color: #008000}")
         << QStringLiteral(".g_minus {color: #FF0000; font-size: 8pt} .g_plus {color: #008000; font-size: 8pt}")
         << QStringLiteral(".n {font-size: 9pt} .n_fett {font-size: 9pt; font-weight: bold}")
         << QStringLiteral(".g {font-size: 8pt} .g_fett {font-size: 8pt; font-weight: bold}")
         << QStringLiteral(".rand_l {border-left: 1px solid #000000} .rand_r {border-right: 1px solid #000000}")
         << QStringLiteral(".rand_o {border-top: 1px solid #000000} .rand_u {border-bottom: 1px solid #000000}")
         << QStringLiteral(".left {text-align: left} .center {text-align: center} .right {text-align: right}")
         << QStringLiteral(".fett {font-weight: bold} .gr9 {font-size: 9pt} .gr10 {font-size: 10pt}")
         << QStringLiteral("</STYLE></HEAD><BODY style=\"font-family: Arial\">")
         << QStringLiteral("<BR>")
         << QStringLiteral("<FONT class=\"gr9 left\">&nbsp;&nbsp;&nbsp;Laststufen ITP:<BR></FONT>");
    for (const TLoadStep& s : ITPStufen) {
        if (s.Reps() <= 0)
            continue;  // a level's placeholder carries no sets
        QString t = QString::number(s.kg / 10) + QLatin1Char('/') + QString::number(s.sg);
        // The count field is appended only when it is above 1.
        if (s.anz > 1)
            t += QLatin1Char('/') + QString::number(s.anz);
        page << QStringLiteral("<FONT class=\"gr10 fett left\">&nbsp;&nbsp;&nbsp;") + t + QStringLiteral("</FONT>");
    }
    page << QStringLiteral("</BODY></HTML>");
    ui->VHtml->LoadLines(page, WorkDir());
}

void TFEUeb::Bueb_neuClick()
{
    TUebEintragObj* r = Zeile_Neu();
    ui->Scroll->ensureWidgetVisible(r->Panel);
}

void TFEUeb::BKopierenClick()
{
    // Copies the current row's steps into a new row; without a current row nothing happens.
    TLaststufenZeile* src = AktuelleZeile();
    if (!src)
        return;
    // UG is not copied; a half kilogram stays a half kilogram in the copy
    QStringList steps;
    for (const TLoadStep& s : DecodeLoadSteps(src->Kodieren()))
        steps << LaststufenGewichtText(s.kg / 10.0, 0) + QLatin1Char('/') + QString::number(s.sg) + QLatin1Char('/')
                + QString::number(s.anz);
    TUebEintragObj* r = Zeile_Neu();
    // The new row becomes current, so Laststufen_Uebernehmen fills that row.
    AktZeile = int(m_eintraege.size()) - 1;
    Laststufen_Uebernehmen(steps.join(QLatin1Char(';')));
    ui->Scroll->ensureWidgetVisible(r->Panel);
}

void TFEUeb::BCloseClick()
{
    close();
}

void TFEUeb::done(int result)
{
    // closing writes nothing of its own; a removal still pending is done
    AusstehendeLoeschungen();
    TLaststufenFenster::done(result);
}
