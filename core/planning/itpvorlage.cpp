/*
 * Builds an athlete's target plan for one macrocycle from a chosen template plan. The choice
 * travels through the ini section FITP_Vorlage: WriteItpVorlage stores it, and TakeItpVorlage
 * reads it once and erases it. ItpAusVorlage reads the target lifts and the template's reference
 * lifts from maz_sp and aligns both periods at their ends. It then asks, part by part, whether to
 * take the week loads, the complex volumes and each exercise, scaling exercise weights by the
 * ratio of the lifts. It gathers every soft deletion and REPLACE in one list and runs that list as
 * a single write at the end.
 */
#include "itpvorlage.h"

#include "inifile.h"
#include "intent.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "settings.h"
#include "numbers.h"
#include "lists.h"

#include <QHash>

#include <cmath>

const QString ItpVorlageSection = QStringLiteral("FITP_Vorlage");
// A template with this spid is the framework orientation. Its plan is then read with the
// macrocycle id as spid, at 1000 for both lifts.
const QString ItpVorlageRahmen = QStringLiteral("RO");

namespace {

QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

// A value for a VALUES list: bare NULL for a missing one (-1), else quoted.
QString zahl(int v)
{
    // Any negative value becomes NULL; other values are quoted, so 1025 becomes "1025".
    return v < 0 ? QStringLiteral("NULL") : QLatin1Char('"') + QString::number(v) + QLatin1Char('"');
}

// The texts of one weekly series, one per week of the engine's period.
QStringList serie(TMazObj& maz, TSeries key, const QString& param)
{
    // Reads values until the engine reports no more, so the list follows the engine's week order.
    // A shorter list makes value(i) empty for the later weeks.
    QStringList werte;
    while (maz.NextValue(key, param))
        werte << maz.ValueText(0);
    return werte;
}

// The raw numbers of one weekly series (NaN where a week has none).
QVector<double> zahlen(TMazObj& maz, TSeries key, const QString& param)
{
    QVector<double> werte;
    while (maz.NextValue(key, param))
        werte << maz.Value();
    return werte;
}

int liftOf(TMysqlObj& db, const QString& column, const QString& spid, const QString& mazid)
{
    // The column name is concatenated without quoting, so callers pass only fixed column names.
    return db.QueryInt(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM maz_sp WHERE spid=") + q(spid)
                       + QStringLiteral(" AND mazid=") + q(mazid));
}

// Makes one server query per week; 0 weeks returns monday unchanged.
QString weeksLater(TMysqlObj& db, QString monday, int weeks)
{
    // the server's calendar moves the week, as everywhere else
    for (int i = 0; i < weeks; ++i)
        monday = db.QueryValue(QStringLiteral("SELECT DATE_ADD(") + q(monday) + QStringLiteral(",INTERVAL 7 DAY)"));
    return monday;
}

double parsed(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : NaN;
}

}  // namespace

// --- section FITP_Vorlage ----------------------------------------------------------------

void WriteItpVorlage(TIniFile* ini, const TItpVorlageWahl& wahl)
{
    // Without an ini file nothing is stored.
    if (!ini)
        return;
    ini->WriteString(ItpVorlageSection, QStringLiteral("spid_vorlage"), wahl.spid);
    ini->WriteString(ItpVorlageSection, QStringLiteral("mazid_vorlage"), wahl.mazid);
}

TItpVorlageWahl TakeItpVorlage(TIniFile* ini)
{
    TItpVorlageWahl wahl;
    if (!ini)
        return wahl;
    wahl.spid = ini->ReadString(ItpVorlageSection, QStringLiteral("spid_vorlage"), QString());
    wahl.mazid = ini->ReadString(ItpVorlageSection, QStringLiteral("mazid_vorlage"), QString());
    // Erasing after reading means a template choice is taken only once.
    ini->EraseSection(ItpVorlageSection);
    return wahl;
}

// --- rules ---------------------------------------------------------------------------------

int ItpWeightStepTenths()
{
    // A weight step above 1,5 kg means steps of 25 tenths (2,5 kg); otherwise steps of 10 tenths
    // (1 kg).
    return WeightStep() > 1.5 ? 25 : 10;
}

TWeekShift AlignAtEnd(int zielWochen, int vorlageWochen)
{
    TWeekShift s;
    // The longer period skips its first weeks. With a target of 10 weeks and a template of 12, the
    // template skips 2. With 14 against 12, the target's first 2 weeks are skipped and not
    // written.
    if (zielWochen < vorlageWochen)
        s.vorlage = vorlageWochen - zielWochen;
    else if (zielWochen > vorlageWochen)
        s.ziel = zielWochen - vorlageWochen;
    return s;
}

bool ItpSnatchScaled(int uebung)
{
    // These exercise numbers are scaled by the ziel_rei/wk_rei ratio; all others use the sto
    // ratio.
    static const QList<int> reissen = {1, 2, 6, 7, 8, 13, 15, 18, 22, 23};
    return reissen.contains(uebung);
}

int ItpComplexVolume(int code, double wh)
{
    // The volume is floored, then cut down to a multiple of 10 for codes 115 and 117 or of 5
    // otherwise. A WH of 47,8 gives 40 for code 117 and 45 for code 101. A WH of 3 on code 101
    // gives 0, which is written as "0" and not NULL.
    if (std::isnan(wh) || wh < 1)
        return -1;
    const int schritt = (code == 115 || code == 117) ? 10 : 5;
    return int(std::floor(wh)) / schritt * schritt;
}

int ItpScaledMhg(double mhg, double ratio)
{
    if (std::isnan(mhg))
        return -1;
    // The weight is rounded half-even to whole kilograms and then turned into tenths: 80 with
    // ratio 1,05 gives 84, stored as 840.
    const int v = int(RoundHalfEven(mhg * ratio)) * 10;
    return v < 1 ? -1 : v;
}

int ItpScaledBw(double bw, double ratio, int stepTenths)
{
    if (std::isnan(bw) || stepTenths <= 0)
        return -1;
    // The weight is rounded half-even to the weight step in tenths. For 100 kg at ratio 1,03,
    // 1030/25 = 41,2 rounds to 41, giving 1025 with step 25, or 1030 with step 10.
    const int v = int(RoundHalfEven(bw * 10 * ratio / stepTenths)) * stepTenths;
    return v < 1 ? -1 : v;
}

// --- building ------------------------------------------------------------------------------

TItpVorlageErgebnis ItpAusVorlage(TMysqlObj& db, const QString& spid, const QString& mazid,
                                  const TItpVorlageWahl& vorlage)
{
    if (!vorlage.Gewaehlt() || spid.isEmpty() || mazid.isEmpty())
        return TItpVorlageErgebnis::NichtsGewaehlt;

    // 1. the target's lifts; a framework plan counts 100 % as 1000
    const bool zielRahmen = spid == mazid;
    // A framework target (spid equal to mazid) counts both lifts as 1000. A value below 100 for
    // either lift stops the build with a message.
    const int zielRei = zielRahmen ? 1000 : liftOf(db, QStringLiteral("ziel_rei"), spid, mazid);
    const int zielSto = zielRahmen ? 1000 : liftOf(db, QStringLiteral("ziel_sto"), spid, mazid);
    if (zielRei < 100 || zielSto < 100) {
        ShowMsg(QStringLiteral("Keine MAZ-Zielleistung gefunden!"));
        return TItpVorlageErgebnis::KeineZielleistung;
    }

    // 2. the template's reference: its competition lifts with its actual
    // training, else its targets with its plan
    QString vSpid = vorlage.spid;
    int refRei = liftOf(db, QStringLiteral("wk_rei"), vSpid, vorlage.mazid);
    int refSto = liftOf(db, QStringLiteral("wk_sto"), vSpid, vorlage.mazid);
    QString quelle = QStringLiteral("I");
    // Competition lifts above 100 mean the template's actual values ("I") are used. Otherwise its
    // plan ("S") is used with its targets.
    if (!(refRei > 100 && refSto > 100)) {
        quelle = QStringLiteral("S");
        if (vSpid == ItpVorlageRahmen) {
            vSpid = vorlage.mazid;
            refRei = refSto = 1000;
        } else {
            refRei = liftOf(db, QStringLiteral("ziel_rei"), vSpid, vorlage.mazid);
            refSto = liftOf(db, QStringLiteral("ziel_sto"), vSpid, vorlage.mazid);
        }
    }
    if (refRei < 100 || refSto < 100) {
        ShowMsg(QStringLiteral("Keine MAZ-WK- bzw. Zielleistung für Vorlage gefunden!"));
        return TItpVorlageErgebnis::KeineVorlageleistung;
    }

    // 3./4. both periods, aligned at their ends
    TMazObj ziel(db);
    TMazObj quell(db);
    // Both plans are first opened over their whole macrocycles to count weeks. The target is then
    // reopened on its aligned period, and the template on its own aligned period further down.
    ziel.OpenMaz(spid, QStringLiteral("99"), QStringLiteral("S"), mazid, true);
    quell.OpenMaz(vSpid, QStringLiteral("99"), QStringLiteral("S"), vorlage.mazid, true);
    const TWeekShift shift = AlignAtEnd(ziel.WeekCount(TWeekCount::ges), quell.WeekCount(TWeekCount::ges));
    const QString zielVon = weeksLater(db, ziel.Datvon(), shift.ziel), zielBis = ziel.Datbis();
    const QString quellVon = weeksLater(db, quell.Datvon(), shift.vorlage), quellBis = quell.Datbis();
    ziel.Open(spid, QStringLiteral("99"), QStringLiteral("S"), zielVon, zielBis);

    // 5. the source
    if (quelle == QLatin1String("S"))
        ShowMsg(QStringLiteral("ITP wird entsprechend der Rahmenorientierung bzw. ITP-Vorlage erstellt!"));
    else
        ShowMsg(QStringLiteral("ITP wird auf der Grundlage von Ist-Werten erstellt!"));
    quell.Open(vSpid, QStringLiteral("0"), quelle, quellVon, quellBis);

    // 6. the weeks paired in order
    const QStringList zielWochen = serie(ziel, TSeries::wodate, QString());
    // Week i of the target is paired with week i of the template. Target weeks beyond n get no new
    // rows.
    const int n = qMin(zielWochen.size(), quell.WeekCount(TWeekCount::ges));
    const QString login = q(db.User());
    const QString sp = q(spid);
    const QString zeitraum = QStringLiteral(" WHERE spid=") + sp + QStringLiteral(" AND wodate>=") + q(zielVon)
        + QStringLiteral(" AND wodate<=") + q(zielBis);
    // The tail of every soft delete: the stamps followed by the target period's WHERE clause.
    const QString loeschen = QStringLiteral(",korrektur=NOW(),korrektur2=NOW(),user=") + login + zeitraum;
    // Every part the user takes is written at the end, as one write
    // (intent): a crash leaves the plan as it was or made from the template,
    // never some weeks deleted and not yet written.
    QStringList writes;

    // 7. week loads and competition marks
    if (AskYesNo(TQuestion::TakeWeekLoads)) {
        // The week record also holds the injury flag and the three remarks,
        // which the template has nothing to say about: they are kept for the
        // weeks that had a live record.
        struct TBehalten {
            QString verletzt, soll, plan, ist;
        };
        QHash<QString, TBehalten> behalten;
        // Only live records give their injury flag and remarks to the new rows; other weeks get
        // NULL.
        db.Query(QStringLiteral("SELECT wodate,verletzt,bem_soll,bem_plan,bem_ist FROM wo") + zeitraum
                 + QStringLiteral(" AND del=\"N\""));
        while (db.Next())
            behalten.insert(db.Field(1), {db.Field(2), db.Field(3), db.Field(4), db.Field(5)});
        // The soft delete is listed before the REPLACEs, so the rewritten weeks stay live. Weeks
        // of the period beyond n stay deleted.
        writes << QStringLiteral("UPDATE wo SET del=\"Y\"") + loeschen;
        const QStringList belWklg = serie(quell, TSeries::bel_wklg, QString());
        for (int i = 0; i < n; ++i) {
            const QString v = belWklg.value(i);
            const QString bel = ListField(v, 1), wklg = ListField(v, 2);
            const TBehalten b = behalten.value(zielWochen.at(i));
            auto textOderNull = [](const QString& t) { return t.isEmpty() ? QStringLiteral("NULL") : q(t); };
            // a week without load stays without: 0 would read as "gesenkt"
            writes << QStringLiteral("REPLACE wo VALUES (") + sp + QLatin1Char(',') + q(zielWochen.at(i))
                    + QStringLiteral(",\"N\",NOW(),NOW(),") + login + QLatin1Char(',')
                    + (bel.isEmpty() ? QStringLiteral("NULL") : QString::number(TextToInt(bel))) + QLatin1Char(',')
                    + q(wklg) + QLatin1Char(',')
                    + (b.verletzt.isEmpty() ? QStringLiteral("NULL") : QString::number(TextToInt(b.verletzt)))
                    + QLatin1Char(',') + textOderNull(b.soll) + QLatin1Char(',') + textOderNull(b.plan)
                    + QLatin1Char(',') + textOderNull(b.ist) + QLatin1Char(')');
        }
    }

    // 8. complex volumes, never scaled
    if (AskYesNo(TQuestion::TakeComplexTargets)) {
        // All nine codes are written for every paired week. A week the template has no value for
        // gets a live row with a NULL WH.
        writes << QStringLiteral("UPDATE ueb SET del=\"Y\"") + loeschen + QStringLiteral(" AND ueb>100");
        for (const int code : {101, 102, 103, 104, 105, 106, 107, 115, 117}) {
            const QVector<double> wh = zahlen(quell, TSeries::k_wh, QString::number(code));
            for (int i = 0; i < n; ++i)
                writes << QStringLiteral("REPLACE ueb VALUES (") + sp + QLatin1Char(',') + q(zielWochen.at(i))
                        + QLatin1Char(',') + QString::number(code) + QStringLiteral(",\"S\",\"N\",NOW(),NOW(),")
                        + login + QLatin1Char(',') + zahl(ItpComplexVolume(code, wh.value(i, NaN)))
                        + QStringLiteral(",NULL,NULL,NULL,NULL)");
        }
    }

    // 9. each exercise of the template, scaled by its lift's ratio
    const int step = ItpWeightStepTenths();
    QList<int> nummern;
    // Only numbers from 1 to 99 are kept, each once and in ascending order. An exercise the user
    // declines keeps the target's rows.
    for (const QString& u : quell.Uebliste())
        if (TextToInt(u) > 0 && TextToInt(u) < 100 && !nummern.contains(TextToInt(u)))
            nummern << TextToInt(u);
    std::sort(nummern.begin(), nummern.end());
    for (const int nr : nummern) {
        if (!AskYesNo(TQuestion::TakeExerciseTargets, {QString::number(nr)}))
            continue;
        writes << QStringLiteral("UPDATE ueb SET del=\"Y\"") + loeschen + QStringLiteral(" AND ueb=")
                + QString::number(nr);
        // The ratio is the target lift divided by the reference lift, so a target of 110 over a
        // reference of 100 scales weights by 1,1.
        const double ratio = ItpSnatchScaled(nr) ? double(zielRei) / refRei : double(zielSto) / refSto;
        const QStringList werte = serie(quell, TSeries::wh_mhg_bw_sg, QString::number(nr));
        for (int i = 0; i < n; ++i) {
            const QString v = werte.value(i);
            const double wh = parsed(ListField(v, 1));
            // WH is truncated to a whole number; NaN or anything below 1 becomes NULL.
            const int whOut = (std::isnan(wh) || wh < 1) ? -1 : int(wh);
            const QString bwsg = ListField(v, 4), anz = ListField(v, 5);
            writes << QStringLiteral("REPLACE ueb VALUES (") + sp + QLatin1Char(',') + q(zielWochen.at(i))
                    + QLatin1Char(',') + QString::number(nr) + QStringLiteral(",\"S\",\"N\",NOW(),NOW(),") + login
                    + QLatin1Char(',') + zahl(whOut) + QLatin1Char(',')
                    + zahl(ItpScaledMhg(parsed(ListField(v, 2)), ratio)) + QLatin1Char(',')
                    + zahl(ItpScaledBw(parsed(ListField(v, 3)), ratio, step)) + QLatin1Char(',')
                    + (bwsg.isEmpty() ? QStringLiteral("NULL") : zahl(TextToInt(bwsg))) + QLatin1Char(',')
                    + (anz.isEmpty() ? QStringLiteral("NULL") : zahl(TextToInt(anz))) + QLatin1Char(')');
        }
    }
    // Nothing is written before this point. Erstellt is returned once the checks have passed, also
    // when every question was declined.
    RunAsOne(db, TWrite::ItpTemplate, writes);
    return TItpVorlageErgebnis::Erstellt;
}
