/*
 * Loads the data for the chart windows: the weekly series of one or two macrocycle engines, and an
 * athlete's competition totals, body weights and norm totals read from the database. Each series
 * comes out as a list of strings, mostly "x;y;label" or a value doubled as its own label, for the
 * chart to plot. Points placed by date use DateKey seconds as their x value, while weekly marks
 * use running week numbers. The axis helpers round the loaded extremes to tens and widen them. Ids
 * and numbers that go into statements pass through TMysqlObj::Quote, zahl or sichererFilter.
 */
#include "grafikdaten.h"

#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "dates.h"
#include "numbers.h"
#include "lists.h"
#include "uebinfo.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

// The id under which the framework plan is stored; GrafikMazListe and athleteOf treat it apart
// from athletes' ids.
const QString FrameworkPlanId = QStringLiteral("RO");

double DateKey(const QDate& date)
{
    // Uses midnight UTC so that a date's key does not depend on the local time zone; for example,
    // 1970-01-02 gives 86400.
    return double(QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

namespace {

QString xText(const QDate& date)
{
    // Whole seconds as text, used as the x position of a point.
    return QString::number(qint64(DateKey(date)));
}

// A number read from the server pasted back into a statement: parsed first,
// so only digits and a point can get there.
QString zahl(const QString& text)
{
    // The text is always written with a point and four decimals, whatever form it was read in.
    return QString::number(TextToFloat(text), 'f', 4);
}

int ganz(double v)
{
    // Truncates toward zero, so -3.7 gives -3 and 3.7 gives 3.
    return int(std::trunc(v));
}

}  // namespace

// --- weekly series -----------------------------------------------------------------

QList<TGrafikMaz> GrafikMazListe(TMysqlObj& db, const QString& spid)
{
    QList<TGrafikMaz> liste;
    // An empty id returns an empty list without running a query.
    if (spid.isEmpty())
        return liste;
    // both statements give bis, bez and sex in the columns 2, 3 and 4 or 5
    int sexSpalte = 5;
    // For the framework plan, the list holds the macrocycles that have exercises of kind "S"
    // joined to them; for an athlete, the macrocycles joined through maz_sp.
    if (spid == FrameworkPlanId) {
        sexSpalte = 4;
        db.Query(QStringLiteral("SELECT DISTINCT von,bis,bez,sex,maz.id,spid FROM maz LEFT JOIN ueb ON "
                                "(maz.id=ueb.spid AND spi=\"S\" AND maz.del=\"N\" AND ueb.del=\"N\") "
                                "WHERE spid IS NOT NULL ORDER BY bis DESC "));
    } else {
        db.Query(QStringLiteral("SELECT von,bis,bez,kbez,sex,maz.id FROM maz LEFT JOIN maz_sp ON "
                                "(maz.id=maz_sp.mazid AND maz_sp.del=\"N\") WHERE spid=")
                 + TMysqlObj::Quote(spid) + QStringLiteral(" ORDER BY bis DESC"));
    }
    if (!db.LastError().isEmpty())
        return liste;
    // Columns are counted from 1, and the id follows sex in both statements: it is column 5 for
    // the framework plan and column 6 otherwise.
    const int idSpalte = sexSpalte + 1;
    while (db.Next())
        liste.append({TMysqlObj::SqlToWeek(db.Field(2)) + QLatin1Char(' ') + db.Field(3) + QLatin1Char(' ')
                          + SexNames.value(StrToIntDef(db.Field(sexSpalte), -1)),
                      db.Field(idSpalte)});
    return liste;
}

QStringList UmfangItems()
{
    // Indexed by TGrafikDatensatz::umfang: 0 is none, 1 is repetitions per exercise, 2 to 8 are
    // single complexes, and 9 and 10 are combined complexes.
    return {QString(),
            QStringLiteral("Wh pro TÜ"),
            QStringLiteral("Komplex 1"),
            QStringLiteral("Komplex 2"),
            QStringLiteral("Komplex 3"),
            QStringLiteral("Komplex 4"),
            QStringLiteral("Komplex 5"),
            QStringLiteral("Komplex 6"),
            QStringLiteral("Komplex 7"),
            QStringLiteral("Komplex 1-5"),
            QStringLiteral("Komplex 1-7")};
}

TLegendenTraeger LegendenTraeger(bool mhg, bool bw)
{
    // The volume series carries the legend only when neither mhg nor bw is chosen; when both are
    // chosen, mhg wins.
    if (!mhg && !bw)
        return TLegendenTraeger::Umfang;
    return mhg ? TLegendenTraeger::Mhg : TLegendenTraeger::Bw;
}

TAchsenBereich IntensitaetsBereich(double lo, double hi)
{
    // integer division truncates toward zero, as the rule expects
    return {double((int(RoundHalfEven(lo)) / 10 - 1) * 10), double(ganz(hi) + 10)};
}

namespace {

QString athleteOf(const TGrafikDatensatz& d)
{
    // the framework plan is stored under the macrocycle's id
    return d.spid == FrameworkPlanId ? d.mazid : d.spid;
}

QString exerciseOf(const TGrafikDatensatz& d)
{
    // the complexes need every exercise of the period
    return d.umfang > 1 ? QStringLiteral("0") : d.ueb;
}

// Drops the first weeks of an engine's period.
void startLater(TMazObj& e, int weeks)
{
    // The engine is reopened with the same athlete, exercise, kind and end date, and the start
    // moved on by whole weeks.
    const QString athlete = e.Spid(), exercise = e.Ueb(), kind = e.Spi(), last = e.Datbis();
    const QDate first = QDate::fromString(e.Datvon(), Qt::ISODate).addDays(7 * weeks);
    e.Open(athlete, exercise, kind, first.toString(Qt::ISODate), last);
}

QString legende(TMazObj& e, const TGrafikDatensatz& d, const TGrafikParameter& p, bool first)
{
    // a framework plan has no athlete's name to lead with
    QString t = (e.FullName() + QLatin1Char(' ') + e.MazTitle()).trimmed();
    // The exercise number is named when the chart shows mhg, bw or repetitions of one exercise.
    if (p.mhg || p.bw || d.umfang == 1)
        t += QStringLiteral(" TÜ ") + d.ueb;
    if (d.umfang > 1)
        t += QLatin1Char(' ') + UmfangItems().value(d.umfang);
    if (d.spi == QLatin1String("I"))
        t += QStringLiteral(" IST");
    else if (d.spi == QLatin1String("P"))
        t += QStringLiteral(" PLAN");
    else
        t += e.Spid() == e.Mazid() ? QStringLiteral(" RO") : QStringLiteral(" ITP");
    // The reference mark goes only into the first dataset's legend, because both engines share one
    // reference.
    if (first) {
        if (p.bezug == QLatin1String("ziel"))
            t += QStringLiteral(" MAZ-Ziel");
        else if (p.bezug == QLatin1String("wk"))
            t += QStringLiteral(" MAZ-WK");
    }
    return t;
}

// One entry per week; with labels the value is its own label.
QStringList werte(TMazObj& e, TSeries key, const QString& param, bool labels)
{
    QStringList out;
    while (e.NextValue(key, param)) {
        const QString v = e.ValueText(0);
        // With labels, "12" becomes "12;12"; empty weeks stay empty, so the chart has no point
        // there.
        out << (labels && !v.isEmpty() ? v + QLatin1Char(';') + v : v);
    }
    return out;
}

QStringList texte(TMazObj& e, TSeries key, const QString& param)
{
    return werte(e, key, param, false);
}

void umfangSerie(TMazObj& e, const TGrafikDatensatz& d, bool labels, TGrafikSerie& s)
{
    if (d.umfang <= 0)
        return;
    if (d.umfang == 1) {
        s.umfang = werte(e, TSeries::wh, d.ueb, labels);
        return;
    }
    // Komplex 1 to 7 are the groups 101 to 107, then K1-5 and K1-7
    static const int codes[] = {101, 102, 103, 104, 105, 106, 107, 115, 117};
    // umfang 2 gives code 101 and 8 gives 107, while 9 and 10 give 115 and 117; values above 10
    // give no volume series.
    const int i = d.umfang - 2;
    if (i < int(sizeof(codes) / sizeof(codes[0])))
        s.umfang = werte(e, TSeries::k_wh, QString::number(codes[i]), labels);
}

// The best load of every week, labelled with the value and, on a second
// line, how it was lifted.
QStringList bwMitSaetzen(TMazObj& e, const QString& ueb)
{
    const QStringList bw = texte(e, TSeries::bw, ueb);
    const QStringList saetze = texte(e, TSeries::bwsg_anz_ug, ueb);
    QStringList out;
    for (int i = 0; i < bw.size(); ++i) {
        const QString v = bw.at(i);
        if (v.isEmpty()) {
            out << QString();
            continue;
        }
        const QString s = saetze.value(i);
        // Fields 1 to 3 of the semicolon-separated set text go into the set label below the value.
        const QString wie = s.isEmpty() ? QString()
                                        : InfoSetLabel(SepFieldInt(QLatin1Char(';'), s, 1),
                                                       SepFieldInt(QLatin1Char(';'), s, 2),
                                                       SepFieldInt(QLatin1Char(';'), s, 3));
        // Each week becomes "value;value", followed by a line break and the set label when there
        // is one.
        out << v + QLatin1Char(';') + v + (wie.isEmpty() ? QString() : QLatin1Char('\n') + wie);
    }
    return out;
}

}  // namespace

TGrafikSerien GrafikSerienLaden(TMazObj& eins, TMazObj& zwei, const TGrafikParameter& p)
{
    TGrafikSerien s;
    // Nothing is loaded until a first dataset has been chosen.
    if (!p.eins.Gewaehlt())
        return s;
    // Both engines get the same reference, set before they are opened.
    eins.SetBezug(p.bezug);
    eins.OpenMaz(athleteOf(p.eins), exerciseOf(p.eins), p.eins.spi, p.eins.mazid, true);
    s.mitVergleich = p.vergleich && p.zwei.Gewaehlt();
    if (s.mitVergleich) {
        zwei.SetBezug(p.bezug);
        zwei.OpenMaz(athleteOf(p.zwei), exerciseOf(p.zwei), p.zwei.spi, p.zwei.mazid, true);
        // both periods end on their last week
        const int n1 = eins.WeekCount(TWeekCount::ges);
        const int n2 = zwei.WeekCount(TWeekCount::ges);
        // For example, with 20 and 16 weeks the first engine starts 4 weeks later, so both cover
        // 16 weeks ending on their last week.
        if (n1 > n2)
            startLater(eins, n1 - n2);
        else if (n2 > n1)
            startLater(zwei, n2 - n1);
    }

    // The week labels come from the first engine only; the second engine is aligned to it by its
    // week count.
    s.wochen = texte(eins, TSeries::wo, QString());
    s.eins.legende = legende(eins, p.eins, p, true);
    umfangSerie(eins, p.eins, true, s.eins);
    if (p.mhg)
        s.eins.mhg = werte(eins, TSeries::mhg, p.eins.ueb, true);
    if (p.bw)
        s.eins.bw = bwMitSaetzen(eins, p.eins.ueb);
    int n = 0;
    // Load codes are placed at height 0 and competition marks at height 100; n counts the weeks
    // from 1, so these marks are positioned by week number, not by DateKey.
    for (const QString& code : texte(eins, TSeries::bel, QString()))
        s.belastung << QString::number(++n) + QStringLiteral(";0;") + code;
    n = 0;
    for (const QString& mark : texte(eins, TSeries::wklg, QString()))
        s.wettkampf << QString::number(++n) + QStringLiteral(";100;") + mark;

    if (s.mitVergleich) {
        s.zwei.legende = legende(zwei, p.zwei, p, false);
        umfangSerie(zwei, p.zwei, false, s.zwei);
        if (p.mhg)
            s.zwei.mhg = werte(zwei, TSeries::mhg, p.zwei.ueb, false);
        if (p.bw)
            s.zwei.bw = werte(zwei, TSeries::bw, p.zwei.ueb, false);
    }
    return s;
}

// --- competitions and norms ---------------------------------------------------------

QString WkArtFilter(const QList<bool>& ticked)
{
    // the boxes in the order NT, DM, IT, BL, EM, WM, OS are the codes 0 to 6
    QStringList codes;
    // Entries after the seventh are ignored; ticking DM and WM gives " AND wkart IN (1,5) ".
    for (int i = 0; i < ticked.size() && i < 7; ++i)
        if (ticked.at(i))
            codes << QString::number(i);
    // With nothing ticked there is no filter, so competitions of every kind count.
    if (codes.isEmpty())
        return QString();
    return QStringLiteral(" AND wkart IN (") + codes.join(QLatin1Char(',')) + QStringLiteral(") ");
}

namespace {

QString jahrBedingung(int von, int bis)
{
    // Covers whole calendar years, from 1 January of von to 31 December of bis.
    return QStringLiteral(" AND datum>=\"") + QString::number(von) + QStringLiteral("-01-01\" AND datum<=\"")
        + QString::number(bis) + QStringLiteral("-12-31\" ");
}

QString sportler(const QString& spid)
{
    return QStringLiteral("spid=") + TMysqlObj::Quote(spid);
}

// The filter is built by WkArtFilter from check boxes; anything else that
// reaches here is dropped rather than pasted into a statement.
QString sichererFilter(const QString& filter)
{
    static const QString kopf = QStringLiteral(" AND wkart IN (");
    // Only the exact shape that WkArtFilter builds is accepted: " AND wkart IN (1,5) " passes,
    // while any other character inside the brackets gives no filter at all.
    if (filter.isEmpty() || !filter.startsWith(kopf) || !filter.endsWith(QLatin1String(") ")))
        return QString();
    const QString codes = filter.mid(kopf.size(), filter.size() - kopf.size() - 2);
    for (const QChar c : codes)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('6')) && c != QLatin1Char(','))
            return QString();
    return filter;
}

}  // namespace

TWkSerien WettkampfSerienLaden(TMysqlObj& db, const TWkParameter& p)
{
    TWkSerien s;
    if (!p.Gueltig())
        return s;
    // Within each year or half year the best total comes first, which the skipping in the loop
    // below relies on.
    const QString order = p.auswahl == TWkAuswahl::Jaehrlich ? QStringLiteral("ORDER BY jahr,zk DESC ")
                                                              : QStringLiteral("ORDER BY jahr,halbjahr,zk DESC ");
    // The server formats the date, the weight (stored in hundredths) with two decimals and the
    // total (stored in tenths) with one; the half year is 1 for months before July and 2
    // otherwise.
    db.Query(QStringLiteral("SELECT DATE_FORMAT(datum,\"%d.%m.%y\") as date, FORMAT(gew/100,2) as gew, "
                            "FORMAT(zk/10,1) as zk,CASE WHEN wkart=0 THEN \"NT\" WHEN wkart=1 THEN \"DM\" "
                            "WHEN wkart=2 THEN \"IT\" WHEN wkart=3 THEN \"BL\" WHEN wkart=4 THEN \"EM\" "
                            "WHEN wkart=5 THEN \"WM\" WHEN wkart=6 THEN \"OS\" ELSE \"\" END as wkart,"
                            "DATE_FORMAT(datum,\"%y\") as jahr, IF (DATE_FORMAT(datum,\"%m\")<7,1,2) as halbjahr "
                            "FROM wk WHERE ")
             + sportler(p.spid) + QStringLiteral(" AND del=\"N\" AND zk>0") + jahrBedingung(p.von, p.bis)
             + sichererFilter(p.filter) + order);
    if (!db.LastError().isEmpty())
        return s;
    QString periode;
    bool erste = true;
    int arten = 0;
    while (db.Next()) {
        const QString jahr = db.FieldByName(QStringLiteral("jahr"));
        const QString diese = p.auswahl == TWkAuswahl::Jaehrlich
            ? jahr
            : jahr + QLatin1Char('/') + db.FieldByName(QStringLiteral("halbjahr"));
        // ordered by the best total first within each period
        if (p.auswahl != TWkAuswahl::Alle && !erste && diese == periode)
            continue;
        erste = false;
        periode = diese;
        const QString x = xText(StrToDate(db.FieldByName(QStringLiteral("date"))));
        const QString zk = db.FieldByName(QStringLiteral("zk"));
        s.zk << x + QLatin1Char(';') + zk + QLatin1Char(';') + zk;
        const QString gew = db.FieldByName(QStringLiteral("gew"));
        s.gew << x + QLatin1Char(';') + gew + QLatin1Char(';') + gew;
        const QString art = db.FieldByName(QStringLiteral("wkart"));
        // neighbouring kinds alternate in height so their texts do not overlap
        if (!art.isEmpty())
            s.arten << x + (arten++ % 2 == 0 ? QStringLiteral(";4;") : QStringLiteral(";1;")) + art;
    }
    // The athlete's name is looked up only when there is at least one total to show.
    if (!s.zk.isEmpty())
        s.name = db.QueryValue(QStringLiteral("SELECT CONCAT(name,\", \",vorname) FROM sp WHERE ") + sportler(p.spid));
    return s;
}

TNormErgebnis NormForYear(TMysqlObj& db, const QString& spid, int year, const QString& kindFilter)
{
    TNormErgebnis r;
    const QString filter = sichererFilter(kindFilter);
    const int geb = StrToIntDef(
        db.QueryValue(QStringLiteral("SELECT DATE_FORMAT(geb,\"%Y\") FROM sp WHERE ") + sportler(spid)), 0);
    // The result stays empty without a birth year after 1950 or with an age of 13 or less; for
    // example, born 2005 and year 2018 gives 13, so nothing is loaded.
    if (!(geb > 1950 && year - geb > 13))
        return r;
    const int alter = year - geb;
    r.alter = QString::number(alter);
    // every age above 23 shares the class 24
    const int akl = alter > 23 ? 24 : alter;
    const QString sex = db.QueryValue(QStringLiteral("SELECT sex FROM sp WHERE ") + sportler(spid));
    const QString jahr = jahrBedingung(year, year);
    const QString wkDesJahres = QStringLiteral(" FROM wk WHERE ") + sportler(spid) + QStringLiteral(" AND del=\"N\"");
    QString gewMin, gewMax;
    // The lightest and heaviest body weights among the year's competitions that have a total.
    db.Query(QStringLiteral("SELECT MIN(gew/100) as gew_min,MAX(gew/100) as gew_max") + wkDesJahres
             + QStringLiteral(" AND zk>0") + jahr + filter);
    if (db.LastError().isEmpty() && db.Next()) {
        gewMin = db.Field(1);
        gewMax = db.Field(2);
    }
    if (gewMin.isEmpty() || gewMax.isEmpty() || sex.isEmpty())
        return r;

    struct TKlasse {
        QString label, norm, limit;
    };
    // Finds the lightest weight class of the athlete's sex and age class whose limit is at or
    // above the given weight.
    const auto klasseAb = [&](const QString& gewicht) {
        TKlasse k;
        db.Query(QStringLiteral("SELECT gklbez,zk,gkl FROM normen WHERE sex=") + QString::number(StrToIntDef(sex, 0))
                 + QStringLiteral(" AND akl=") + QString::number(akl) + QStringLiteral(" AND gkl>=") + zahl(gewicht)
                 + QStringLiteral(" ORDER BY gkl"));
        if (db.LastError().isEmpty() && db.Next())
            k = {db.Field(1), db.Field(2), db.Field(3)};
        return k;
    };
    // The second class comes from the lightest weight and the first class from the heaviest.
    TKlasse zweite = klasseAb(gewMin);
    const TKlasse erste = klasseAb(gewMax);
    // all competitions of the year fall into one class
    if (!erste.limit.isEmpty() && erste.limit == zweite.limit) {
        // A limit of "0" marks that there is no second class: its best total is not looked up
        // below and its norm is cleared.
        zweite.limit = QStringLiteral("0");
        zweite.label.clear();
    }

    const auto bestes = [&](const QString& gewichtBedingung, TNormKlasse& k) {
        // The best total within the weight range, and as its weight the lowest body weight at
        // which that total was lifted in the year.
        const QString max = db.QueryValue(QStringLiteral("SELECT MAX(zk)") + wkDesJahres
                                          + QStringLiteral(" AND zk>0 AND ") + gewichtBedingung + jahr + filter);
        if (max.isEmpty())
            return;
        const int zk = StrToIntDef(max, 0);
        k.gewicht = db.QueryValue(QStringLiteral("SELECT FORMAT(MIN(gew/100),1)") + wkDesJahres
                                  + QStringLiteral(" AND zk=") + QString::number(zk) + jahr + filter);
        // Totals are stored in tenths, so 2450 becomes "245".
        k.best = FloatToDezText(0, zk / 10.0);
    };
    r.klasse[0].label = erste.label;
    r.klasse[0].norm = erste.norm;
    r.klasse[1].label = zweite.label;
    r.klasse[1].norm = zweite.norm;
    // Competitions above the lighter class's limit count for the heavier class and the rest for
    // the lighter one; with a limit of 73, a body weight of 74.5 counts for the heavier class.
    const QString grenze = zweite.limit.isEmpty() ? QStringLiteral("0") : zahl(zweite.limit);
    if (!erste.limit.isEmpty())
        bestes(QStringLiteral("gew/100>") + grenze, r.klasse[0]);
    if (!zweite.limit.isEmpty() && zweite.limit != QLatin1String("0"))
        bestes(QStringLiteral("gew/100<=") + grenze, r.klasse[1]);
    else
        r.klasse[1].norm.clear();
    // The class with the higher best total is always placed first.
    if (!r.klasse[0].best.isEmpty() && !r.klasse[1].best.isEmpty()
        && TextToInt(r.klasse[0].best) < TextToInt(r.klasse[1].best))
        std::swap(r.klasse[0], r.klasse[1]);
    return r;
}

namespace {

QString vorzeichen(double neu, double alt)
{
    return neu > alt ? QStringLiteral("+") : QString();
}

}  // namespace

TNormDaten NormDatenLaden(TMysqlObj& db, const TWkParameter& p)
{
    TNormDaten d;
    if (!p.Gueltig())
        return d;
    int vorigesBestes = 0;
    double vorigesGewicht = 0;
    for (int jahr = p.von; jahr <= p.bis; ++jahr) {
        // The x position of each year is 1 July, the middle of the year.
        const QString x = xText(QDate(jahr, 7, 1));
        const TNormErgebnis r = NormForYear(db, p.spid, jahr, p.filter);
        // a class without a norm total widens nothing
        for (int i = 0; i < 2; ++i) {
            if (r.klasse[i].norm.isEmpty())
                continue;
            const int norm = TextToInt(r.klasse[i].norm);
            // The first class always lowers niedrigste, the second class only with a norm above
            // zero, and only the first class raises hoechste.
            if (i == 0 || norm > 0)
                d.niedrigste = std::min(d.niedrigste, norm);
            if (i == 0)
                d.hoechste = std::max(d.hoechste, norm);
        }
        const TNormKlasse& k1 = r.klasse[0];
        // The progress text uses the first class only and shows the difference to the previous
        // year's first class; for example, 245 after 240 gives "+5kg".
        if (!k1.best.isEmpty() && !k1.gewicht.isEmpty()) {
            const int best = TextToInt(k1.best);
            const double gew = TextToFloat(k1.gewicht);
            QString text;
            if (vorigesBestes > 0)
                text = QStringLiteral("ZK: ") + k1.best + QStringLiteral("kg/") + vorzeichen(best, vorigesBestes)
                    + QString::number(best - vorigesBestes) + QStringLiteral("kg Gew: ") + k1.gewicht
                    + QStringLiteral("kg/") + vorzeichen(gew, vorigesGewicht)
                    + FloatToDezText(1, gew - vorigesGewicht) + QStringLiteral("kg");
            else
                text = QStringLiteral("ZK: ") + k1.best + QStringLiteral("kg Gew: ") + k1.gewicht + QStringLiteral("kg");
            d.fortschritt << x + QStringLiteral(";100;") + text;
        }
        for (int i = 0; i < 2; ++i) {
            const TNormKlasse& k = r.klasse[i];
            if (k.best.isEmpty())
                continue;
            if (i == 0) {
                // The previous-year values come from the first class only; a year without a best
                // total keeps the earlier values.
                vorigesBestes = TextToInt(k.best);
                vorigesGewicht = TextToFloat(k.gewicht);
            }
            if (k.norm.isEmpty())
                continue;
            const int norm = TextToInt(k.norm);
            const int diff = TextToInt(k.best) - norm;
            // Each norm mark is placed at the norm's height; the difference gets a "+" only when
            // it is at least 1.
            d.normMarken << x + QLatin1Char(';') + QString::number(norm) + QStringLiteral(";AK") + r.alter
                    + QLatin1Char(' ') + k.label + QStringLiteral("kg ") + k.best + QStringLiteral("kg/")
                    + (diff >= 1 ? QStringLiteral("+") : QString()) + QString::number(diff) + QStringLiteral("kg");
            // The norm line spans the whole year and is flagged when the best total reached the
            // norm.
            d.linien.append({QDate(jahr, 1, 1), QDate(jahr, 12, 31), norm, TextToInt(k.best) >= norm});
        }
    }
    return d;
}

TAchsenBereich ZweikampfBereich(double lo, double hi)
{
    // For lo 187 and hi 242, the range is 180 to 260; its span of 80 is under 100, so the top
    // becomes 280.
    TAchsenBereich b{double(ganz(lo) / 10 * 10), double(ganz(hi) / 10 * 10 + 20)};
    if (b.max - b.min < 100)
        b.max = b.min + 100;
    return b;
}

TAchsenBereich KoerpergewichtBereich(double lo, double hi)
{
    // For lo 71.3 and hi 76.8, the range is 60 to 80; its span of 20 is under 50, so the bottom
    // becomes 30.
    TAchsenBereich b{double(ganz(lo) / 10 * 10 - 10), double(ganz(hi) / 10 * 10 + 10)};
    if (b.max - b.min < 50)
        b.min = b.max - 50;
    if (b.min < 0)
        b.min = 0;
    return b;
}

TAchsenBereich NormBereich(TAchsenBereich b, int niedrigste, int hoechste)
{
    // For a range of 180 to 280 with a lowest norm of 165, the bottom becomes 150; with a highest
    // norm of 275 (above 260), the top becomes 300.
    if (niedrigste < b.min)
        b.min = niedrigste / 10 * 10 - 10;
    if (hoechste > b.max - 20)
        b.max = hoechste / 10 * 10 + 30;
    return b;
}

TJahrBereich WettkampfJahre(TMysqlObj& db)
{
    TJahrBereich b;
    // The range always reaches at least the current year.
    b.bis = std::max(b.bis, QDate::currentDate().year());
    db.Query(QStringLiteral("SELECT MIN(YEAR(datum)),MAX(YEAR(datum)) FROM wk WHERE del=\"N\" AND zk>0"));
    if (db.LastError().isEmpty() && db.Next()) {
        const int von = StrToIntDef(db.Field(1), 0);
        const int bis = StrToIntDef(db.Field(2), 0);
        // A zero year, which is what an empty table gives, keeps the default bounds.
        if (von > 0)
            b.von = std::min(b.von, von);
        if (bis > 0)
            b.bis = std::max(b.bis, bis);
    }
    return b;
}
