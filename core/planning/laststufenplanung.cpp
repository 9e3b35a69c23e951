/*
 * Keeps the load-level grid of one exercise as plain texts, applies its rules, and moves it
 * between the grid and the te_ueb rows of the cycle. The window feeds edits through Eingabe, which
 * refreshes the totals at once and marks the row open. ZeileAbschliessen then applies the WH/SG
 * cell rules to that row, while Pruefen applies them to every row. LaststufenLaden rebuilds the
 * table from an engine, optionally from a scaled, end-aligned template. LaststufenSichern turns
 * each week and level back into delete and insert statements run as one write, with the header's
 * layout constants tying all of them to the same cell positions.
 */
#include "laststufenplanung.h"

#include "inifile.h"
#include "intent.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"
#include "laststufen.h"
#include "terows.h"

#include <cmath>
#include <memory>

namespace {

QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

// The number a cell holds; NaN when it is empty or no number.
double zahl(const QString& text)
{
    // Blank or whitespace-only cells count as no number, and a decimal comma is accepted, so "2,5"
    // reads as 2.5.
    if (text.trimmed().isEmpty())
        return NaN;
    bool ok = false;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : NaN;
}

QString ganz(double v)
{
    return FloatToDezText(0, v);
}

}  // namespace

QString LaststufenPlatzhalter(int kg)
{
    // The kg is passed in tenths with zero sets and repetitions, which marks the level as present
    // in a week without load.
    return LoadStepText({kg * 10, 0, 0, 0});
}

QString LaststufenSteps(int kg, int wh, int sg)
{
    // A zero or negative value in any of the three gives no steps, which also keeps the division
    // and remainder by sg below away from zero.
    if (kg <= 0 || wh <= 0 || sg <= 0)
        return QString();
    // Whole sets come first, then one set with the leftover repetitions: kg 100, WH 17, SG 5 give
    // three sets of 5 and one set of 2, both at 1000 tenths.
    QString text = LoadStepText({kg * 10, sg, wh / sg, 0});
    if (wh % sg > 0)
        text += QLatin1Char(';') + LoadStepText({kg * 10, wh % sg, 1, 0});
    return text;
}

// --- the table -----------------------------------------------------------------------------

void TLaststufenTabelle::Init(int weeks)
{
    // m_weeks is set before the rows are rebuilt because ColCount, and so the width of every new
    // row, depends on it; clearing first makes all rows take the new width.
    m_weeks = qMax(0, weeks);
    m_offen = -1;
    m_cells.clear();
    SetRowCount(LsHeaderRows + 1);
}

QString TLaststufenTabelle::Cell(int col, int row) const
{
    // Out-of-range positions read as empty, so the rules and sums may probe neighbouring cells
    // without checks of their own.
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= ColCount())
        return QString();
    return m_cells.at(row).at(col);
}

void TLaststufenTabelle::SetCell(int col, int row, const QString& text)
{
    // Writes outside the grid are dropped; LaststufenLaden relies on this when an engine series
    // yields more weeks than the table has.
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= ColCount())
        return;
    m_cells[row][col] = text;
}

void TLaststufenTabelle::SetRowCount(int rows)
{
    // Never fewer than the header plus one level row; shrinking drops rows from the end and
    // growing appends empty rows of the current width.
    rows = qMax(rows, LsHeaderRows + 1);
    while (m_cells.size() > rows)
        m_cells.removeLast();
    while (m_cells.size() < rows) {
        QStringList row;
        for (int c = 0; c < ColCount(); ++c)
            row << QString();
        m_cells << row;
    }
}

QString TLaststufenTabelle::zellregel(int w, int r)
{
    const int cw = ColWh(w), cs = cw + 1;
    const QString vorher = Cell(cw, r);
    // First rule: a WH without an SG is cleared.
    if (!vorher.isEmpty() && Cell(cs, r).isEmpty())
        SetCell(cw, r, QString());
    const double sg = zahl(Cell(cs, r)), wh = zahl(Cell(cw, r));
    // Second rule: a numeric SG raises a missing or smaller WH to the SG text, so WH 3 with SG 5
    // becomes 5; a non-numeric SG leaves WH alone.
    if (!std::isnan(sg) && (std::isnan(wh) || wh < sg))
        SetCell(cw, r, Cell(cs, r));
    const QString nachher = Cell(cw, r);
    // Compared as texts, so only a real change of the cell yields a message.
    if (nachher == vorher)
        return QString();
    // the week as its header names it ("05." -> "Woche 05")
    QString woche = Cell(cw, 0);
    woche.remove(QLatin1Char('.'));
    if (woche.trimmed().isEmpty())
        woche = QString::number(w);
    woche = QStringLiteral("Woche ") + woche.trimmed() + QStringLiteral(": ");
    if (nachher.isEmpty())
        return woche + QStringLiteral("WH ") + vorher + QStringLiteral(" ohne SG gelöscht");
    if (vorher.isEmpty())
        return woche + QStringLiteral("WH auf SG ") + nachher + QStringLiteral(" gesetzt");
    return woche + QStringLiteral("WH ") + vorher + QStringLiteral(" auf SG ") + nachher + QStringLiteral(" erhöht");
}

QString TLaststufenTabelle::ZeileAbschliessen(int row)
{
    // The open mark is cleared even for a row outside the level range, so no stale mark survives a
    // close.
    if (row == m_offen)
        m_offen = -1;
    if (row < LsHeaderRows || row >= RowCount())
        return QString();
    QStringList geaendert;
    for (int w = 1; w <= m_weeks; ++w) {
        const QString was = zellregel(w, row);
        if (!was.isEmpty())
            geaendert << was;
    }
    if (geaendert.isEmpty())
        return QString();
    // Summen runs only when a rule changed something, since Eingabe already refreshed the totals
    // for the typed values.
    Summen();
    const QString kg = Cell(LsColKg, row);
    // Lines are separated by carriage returns, the first naming the level's kg when it has one,
    // e.g. "Laststufe 80 kg:" followed by "Woche 05: WH 3 auf SG 5 erhöht".
    return (kg.isEmpty() ? QStringLiteral("Laststufe:") : QStringLiteral("Laststufe ") + kg + QStringLiteral(" kg:"))
        + QLatin1Char('\r') + geaendert.join(QLatin1Char('\r'));
}

void TLaststufenTabelle::Pruefen()
{
    // 1. the cell rules of every week pair
    for (int r = LsHeaderRows; r < RowCount(); ++r)
        for (int w = 1; w <= m_weeks; ++w)
            zellregel(w, r);
    m_offen = -1;
    Summen();
}

void TLaststufenTabelle::Summen()
{
    const int rows = RowCount();
    // 2. per cents and totals from the heaviest level down
    double kumuliert = 0, band = 0;
    int lastKgRow = -1;
    for (int r = LsHeaderRows; r < rows; ++r) {
        const double kg = zahl(Cell(LsColKg, r));
        // A row without a numeric kg is cleared from the per-cent column on, its week cells
        // included, and takes no part in the totals or bands.
        if (std::isnan(kg)) {
            for (int c = LsColProzent; c < ColCount(); ++c)
                SetCell(c, r, QString());
            continue;
        }
        // With no positive target every per cent is 0.
        const double p = Ziellast > 0 ? kg / Ziellast * 100 : 0;
        const QString pText = ganz(p);
        SetCell(LsColProzent, r, pText);
        // The band is the shown per cent cut down to a multiple of 5, so 87 and 85 share band 85
        // while 84 falls into 80.
        const int bandOf = TextToInt(pText) / 5 * 5;
        double summe = 0;
        for (int w = 1; w <= m_weeks; ++w) {
            const double wh = zahl(Cell(ColWh(w), r));
            if (!std::isnan(wh))
                summe += wh;
        }
        // The cumulative total runs in row order, so it reads from the heaviest down only while
        // heavier levels stand above lighter ones.
        kumuliert += summe;
        SetCell(ColSumme(), r, ganz(summe));
        SetCell(ColKumuliert(), r, ganz(kumuliert));
        SetCell(ColBand(), r, QString());
        const QString oben = r - 1 >= LsHeaderRows ? Cell(LsColProzent, r - 1) : QString();
        // A row joins the running band when the row above has no per cent or lies in the same or a
        // lower band; otherwise the band closes on row r-1. Example: 90 % with WH 10, 88 % with 6,
        // 84 % with 4 give totals 10, 6 and 4 on their own rows, while 87 % and 86 % with 6 and 4
        // give 10 on the second row only.
        if (oben.isEmpty() || TextToInt(oben) / 5 * 5 <= bandOf) {
            band += summe;
        } else {
            SetCell(ColBand(), r - 1, ganz(band));
            band = summe;
        }
        lastKgRow = r;
    }
    // the last band closes on its last level
    if (lastKgRow >= 0)
        SetCell(ColBand(), lastKgRow, ganz(band));
}

void TLaststufenTabelle::InsertBelow(int row)
{
    if (row < LsHeaderRows || row >= RowCount())
        return;
    // The new row is appended at the end and everything from row+1 down is shifted one row towards
    // it, the arrow columns 0 and 1 excepted.
    SetRowCount(RowCount() + 1);
    if (m_offen > row)
        ++m_offen;
    for (int r = RowCount() - 1; r > row + 1; --r)
        for (int c = LsColKg; c < ColCount(); ++c)
            m_cells[r][c] = m_cells[r - 1][c];
    for (int c = LsColKg; c < ColCount(); ++c)
        m_cells[row + 1][c].clear();
    const double kg = zahl(Cell(LsColKg, row));
    // Inserting below 80 kg proposes 79 kg; a row without a numeric kg gives the new row no kg.
    if (!std::isnan(kg))
        SetCell(LsColKg, row + 1, ganz(kg - 1));
}

void TLaststufenTabelle::InsertAbove(int row)
{
    if (row < LsHeaderRows || row >= RowCount())
        return;
    SetRowCount(RowCount() + 1);
    // Here the row itself moves down too, hence >= where InsertBelow uses >.
    if (m_offen >= row)
        ++m_offen;
    for (int r = RowCount() - 1; r > row; --r)
        for (int c = LsColKg; c < ColCount(); ++c)
            m_cells[r][c] = m_cells[r - 1][c];
    for (int c = LsColKg; c < ColCount(); ++c)
        m_cells[row][c].clear();
    // The level that was at row now sits at row+1, so the new kg is one more than it: 80 kg gives
    // 81 above.
    const double kg = zahl(Cell(LsColKg, row + 1));
    if (!std::isnan(kg))
        SetCell(LsColKg, row, ganz(kg + 1));
}

void TLaststufenTabelle::Leeren()
{
    m_offen = -1;
    // Header rows and the arrow columns keep their texts, so the loaded week labels survive.
    for (int r = LsHeaderRows; r < RowCount(); ++r)
        for (int c = LsColKg; c < ColCount(); ++c)
            m_cells[r][c].clear();
}

bool TLaststufenTabelle::Eingabe(int col, int row, const QString& text)
{
    // Only level rows and the columns from kg to the last week's SG accept input; totals and bands
    // are computed, never typed.
    if (row < LsHeaderRows || row >= RowCount() || col < LsColKg || col >= ColSumme())
        return false;
    const QString t = text.trimmed();
    const double v = zahl(t);
    // An empty text is accepted and clears the cell; otherwise non-numbers and values that
    // RoundHalfEven brings below 0 are refused.
    if (!t.isEmpty() && (std::isnan(v) || RoundHalfEven(v) < 0))
        return false;
    if (t == Cell(col, row))
        return false;
    SetCell(col, row, t);
    // A typed per cent becomes kg of the target, e.g. 85 with Ziellast 120 gives 102. Summen then
    // recomputes the per cent from that kg text, so the shown per cent may differ a little from
    // the typed one; a cleared per cent is refilled from kg.
    if (col == LsColProzent && !t.isEmpty())
        SetCell(LsColKg, row, ganz(v * Ziellast / 100));
    // Week edits only mark the row open; the WH/SG rules wait for ZeileAbschliessen, so typing WH
    // before SG is not undone halfway.
    if (IsWeekCol(col))
        m_offen = row;
    Summen();
    return true;
}

// --- loading and saving ----------------------------------------------------------------------

TLaststufenKopf LaststufenLaden(TMazObj& maz, TMysqlObj& db, const QString& spid, const QString& mazid,
                                const QString& uebText, TLaststufenTabelle& tabelle, const TItpVorlageWahl* vorlage)
{
    // only a number reaches the engine's statements
    const QString ueb = uebText.trimmed().isEmpty() ? QString() : QString::number(TextToInt(uebText));
    TLaststufenKopf kopf;
    // Exercise "99" of kind "S" is opened only to learn the cycle's weeks, labels and target
    // before the exercise itself is read.
    maz.OpenMaz(spid, QStringLiteral("99"), QStringLiteral("S"), mazid, true);
    maz.SetBezug(QStringLiteral("ziel"));
    const int n = maz.WeekCount(TWeekCount::ges);

    // the template: its weeks end with the own weeks
    std::unique_ptr<TMazObj> vor;
    QString vSpid;
    int versatz = 0;
    if (vorlage && vorlage->Gewaehlt()) {
        vor = std::make_unique<TMazObj>(db);
        vor->OpenMaz(vorlage->spid, QStringLiteral("99"), QStringLiteral("S"), vorlage->mazid, true);
        // A framework-plan template is stored under the cycle id, so that id serves as the athlete
        // id when its exercise is read below.
        vSpid = vorlage->spid == ItpVorlageRahmen ? vorlage->mazid : vorlage->spid;
        // versatz is how many weeks later the template starts; 10 own weeks and 8 template weeks
        // give 2, so template week 1 lands in own week 3, and it is negative when the template is
        // longer.
        versatz = n - vor->WeekCount(TWeekCount::ges);
        db.Query(QStringLiteral("SELECT wk_rei,wk_sto FROM maz_sp WHERE spid=") + q(vorlage->spid)
                 + QStringLiteral(" AND mazid=") + q(vorlage->mazid));
        // The template refers to its competition only when its cycle row exists with both wk_rei
        // and wk_sto above 0; otherwise it refers to its target.
        const bool wk = db.Next() && db.FieldInt(1) > 0 && db.FieldInt(2) > 0;
        vor->SetBezug(wk ? QStringLiteral("wk") : QStringLiteral("ziel"));
    }

    const QString tText = maz.TargetText(ueb);
    // A target text "kg" counts as 100.
    tabelle.Ziellast = tText == QLatin1String("kg") ? 100 : TextToInt(tText);
    kopf.Titel = spid == mazid
        ? QStringLiteral("Rahmenorientierung Laststufen ") + maz.MazTitle()
        : QStringLiteral("ITP-Planung Laststufen ") + maz.FullName() + QLatin1Char(' ') + maz.MazTitle()
            + QStringLiteral(" Ziellast: ") + tText + QStringLiteral("kg");

    tabelle.Init(n);
    tabelle.SetCell(LsColKg, 3, QStringLiteral("kg"));
    tabelle.SetCell(LsColProzent, 0, QStringLiteral("Woche"));
    tabelle.SetCell(LsColProzent, 1, QStringLiteral("WK/LG"));
    tabelle.SetCell(LsColProzent, 2, QStringLiteral("Bel."));
    tabelle.SetCell(LsColProzent, 3, QStringLiteral("%"));
    int w = 1;
    // Row 0 of each WH column receives the week label that zellregel later quotes; values beyond n
    // weeks are dropped by SetCell.
    while (maz.NextValue(TSeries::wo, QString()))
        tabelle.SetCell(tabelle.ColWh(w++), 0, maz.ValueText(0));
    w = 1;
    while (maz.NextValue(TSeries::wklg, QString()))
        tabelle.SetCell(tabelle.ColWh(w++) + 1, 1, maz.ValueText(0));
    w = 1;
    while (maz.NextValue(TSeries::bel, QString()))
        tabelle.SetCell(tabelle.ColWh(w++) + 1, 2, maz.ValueText(0));
    for (w = 1; w <= n; ++w) {
        tabelle.SetCell(tabelle.ColWh(w), 3, QStringLiteral("WH"));
        tabelle.SetCell(tabelle.ColWh(w) + 1, 0, QStringLiteral("Wo"));
        tabelle.SetCell(tabelle.ColWh(w) + 1, 3, QStringLiteral("SG"));
    }

    if (!ueb.isEmpty()) {
        double r = 1;
        // With a template, the own engine is reopened on the template's athlete and cycle, kind
        // "I" when it refers to its competition; the own stored levels of this exercise are then
        // not read.
        if (vor) {
            maz.OpenMaz(vSpid, ueb, vor->Bezug() == QLatin1String("wk") ? QStringLiteral("I") : QStringLiteral("S"),
                        vorlage->mazid, true);
            const QString fText = vor->TargetText(ueb);
            const double f = fText == QLatin1String("kg") ? 100 : TextToInt(fText);
            // Own target 120 over template target 100 gives ratio 1.2; a template without a
            // positive target leaves the levels unscaled.
            r = f > 0 ? tabelle.Ziellast / f : 1;
        } else {
            maz.OpenMaz(spid, ueb, QStringLiteral("S"), mazid, true);
        }
        QStringList gewichte;
        maz.DistinctWeights(gewichte, ueb);
        tabelle.SetRowCount(LsHeaderRows + gewichte.size());
        for (int i = 0; i < gewichte.size(); ++i) {
            const int row = LsHeaderRows + i;
            // The weight is scaled, rounded half to even and divided by 10: 800 with ratio 1.2
            // gives 960 and 96 kg.
            tabelle.SetCell(LsColKg, row, ganz(RoundHalfEven(TextToInt(gewichte.at(i)) * r) / 10));
            // Starts at the WH column of own week versatz+1 and moves two columns per template
            // week.
            int c = 2 * versatz + 4;
            while (maz.NextValue(TSeries::kg_wh_sg, ueb + QLatin1Char(';') + gewichte.at(i))) {
                const QString v = maz.ValueText(0);
                // Only values landing in week columns are kept, so a negative versatz skips the
                // template's leading weeks; a value needs at least two slashes, fields 1 and 2
                // being WH and SG, each written only when above 0.
                if (c > 3 && c < tabelle.ColSumme() && SepCount(QLatin1Char('/'), v) >= 2) {
                    const QString wh = SepField(QLatin1Char('/'), v, 1), sg = SepField(QLatin1Char('/'), v, 2);
                    if (TextToInt(wh) > 0)
                        tabelle.SetCell(c, row, wh);
                    if (TextToInt(sg) > 0)
                        tabelle.SetCell(c + 1, row, sg);
                }
                c += 2;
            }
        }
    }
    // Applies the cell rules to the loaded values and computes the totals; its messages are not
    // shown.
    tabelle.Pruefen();
    return kopf;
}

bool LaststufenSichern(TMazObj& maz, TMysqlObj& db, const QString& spid, const QString& mazid, const QString& ueb,
                       const TLaststufenTabelle& tabelle)
{
    if (spid == mazid
        && !AskYesNo(TQuestion::OverwriteFramework))
        return false;
    const int nr = TextToInt(ueb);
    // ueb must be a positive exercise number, or nothing is written.
    if (nr <= 0)
        return false;
    maz.OpenMaz(spid, ueb, QStringLiteral("S"), mazid, true);
    QStringList wochen;
    // The own cycle's week dates key the rows; table weeks without a date, or dates beyond the
    // table, are not written.
    while (maz.NextValue(TSeries::wodate, QString()))
        wochen << maz.ValueText(0);
    const QString login = db.User();
    const QString u = QString::number(nr);
    // every week of the table as one write (intent): a crash leaves the
    // levels as they were or as they were typed
    QStringList writes;
    for (int w = 1; w <= wochen.size() && w <= tabelle.Weeks(); ++w) {
        const int c = tabelle.ColWh(w);
        const TWeekKey woche{spid, wochen.at(w - 1), QStringLiteral("S")};
        // Each week's existing entries of this exercise are first marked deleted, so levels
        // removed from the table vanish in the same write.
        writes << ExerciseEntriesDeletedStatement(woche, nr, login);
        for (int r = LsHeaderRows; r < tabelle.RowCount(); ++r) {
            const double kg = zahl(tabelle.Cell(LsColKg, r));
            if (std::isnan(kg))
                continue;
            // kg is stored in whole kg, rounded half to even.
            const int k = int(RoundHalfEven(kg));
            const double wh = zahl(tabelle.Cell(c, r)), sg = zahl(tabelle.Cell(c + 1, r));
            QString text = LaststufenPlatzhalter(k);
            // A level without lifting that week still gets the placeholder, so it exists in every
            // week; steps replace it only when WH and SG are numbers whose product with kg is
            // positive.
            if (!std::isnan(wh) && !std::isnan(sg) && kg * 10 * wh * sg > 0) {
                const QString steps = LaststufenSteps(k, int(RoundHalfEven(wh)), int(RoundHalfEven(sg)));
                if (!steps.isEmpty())
                    text = steps;
            }
            // a load level is kept as an entry of the target kind: the
            // column of its week as the day, its row as the unit and the
            // exercise as the position
            TTeUebRow row;
            // The grid row and the WH column form the key, so moving a level to another row
            // changes its key.
            row.key = TUnitKey{spid, woche.wodate, woche.spi, c, r};
            row.pos = nr;
            row.user = login;
            row.ueb = u;
            row.lststbem = text;
            row.art = QStringLiteral("0");
            row.kombi = QStringLiteral("0");
            writes << TeUebStatement(row);
        }
    }
    return RunAsOne(db, TWrite::LoadLevels, writes);
}
