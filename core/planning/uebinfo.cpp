/*
 * Prepares the exercise information shown for one athlete and exercise: a text list of the latest
 * logged entries, the weekly chart series and the planned values of one week. History items come
 * straight from te_ueb rows and their decoded load steps. The chart and plan loaders share one
 * TMazObj, which they reopen for different kinds and periods and whose athlete and cycle ids stay
 * set for later calls. LoadInfoChart must read its "I" series before reopening the engine on "S".
 */
#include "uebinfo.h"

#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"
#include "laststufen.h"

#include <QDate>

#include <cmath>

QString ExerciseHistoryItem(const QString& wodate, int tag, const QString& lststbem)
{
    const QVector<TLoadStep> steps = DecodeLoadSteps(lststbem);
    const TLoadStepSummary s = LoadStepSummary(steps, TSummaryVariant::History);
    QStringList shown, ids;
    for (const TLoadStep& st : steps) {
        // Step kg is held in tenths and shown rounded half to even: 1025 becomes 102, 1035 becomes
        // 104.
        const QString step = QString::number(qint64(RoundHalfEven(st.kg / 10.0))) + QLatin1Char('/')
            + QString::number(st.sg) + QLatin1Char('/') + QString::number(st.anz);
        shown << step;
        // shown and ids hold the same step texts and differ only in their separator.
        ids << step;
    }
    // without repetitions there is no mean to show
    const QString mhg = s.wh < 1 ? QString() : FloatToDezText(0, s.mhg);
    return QStringLiteral("#L") + TMysqlObj::SqlToWeek(wodate) + QStringLiteral("#Z") + WeekdayAbbr.value(tag - 1)
        + QStringLiteral("#Z") + FloatToDezText(0, s.bw) + QStringLiteral("#Z") + mhg + QStringLiteral("#Z")
        + QString::number(s.wh) + QStringLiteral("#L#L") + shown.join(QLatin1Char(' ')) + QStringLiteral("#I")
        + ids.join(QLatin1Char(';'));
}

QStringList ExerciseHistoryItems(TMysqlObj& db, const QString& spid, int ueb)
{
    QStringList items;
    // the athlete's own id only: an id is no pattern
    db.Query(QStringLiteral("SELECT wodate,tag,lststbem FROM te_ueb WHERE spid=") + TMysqlObj::Quote(spid)
             + QStringLiteral(" AND spi=\"I\" AND art=0 AND ueb=") + QString::number(ueb)
             + QStringLiteral(" AND del=\"N\" ORDER BY wodate DESC,tag DESC LIMIT ") + QString::number(HistoryLength));
    while (db.Next())
        items << ExerciseHistoryItem(db.Field(1), db.FieldInt(2), db.Field(3));
    return items;
}

QString InfoSetLabel(int sg, int anz, int ug)
{
    QString t;
    // sg is dropped only when it is at most 1 with a single set: (3,1,0) gives "3", (1,1,0) gives
    // "", (1,3,0) gives "1/3", (5,2,2) gives "5/2-2".
    if (!(sg <= 1 && anz < 2))
        t = QString::number(sg);
    if (anz > 1)
        t += QLatin1Char('/') + QString::number(anz);
    if (ug > 0)
        t += QLatin1Char('-') + QString::number(ug);
    return t;
}

namespace {

// The engine's weekly series of a key, as numbers (NaN for none or 0 and below).
QVector<double> positiveSeries(TMazObj& maz, TSeries key, const QString& param)
{
    QVector<double> out;
    while (maz.NextValue(key, param))
        out << (maz.Value() > 0 ? maz.Value() : NaN);
    return out;
}

QStringList textSeries(TMazObj& maz, TSeries key, const QString& param)
{
    QStringList out;
    while (maz.NextValue(key, param))
        out << maz.ValueText(0);
    return out;
}

void openPeriod(TMazObj& maz, const QString& spid, const QString& ueb, const QString& kind, const QString& wodate)
{
    // A known cycle is opened whole; otherwise the 70 days before the given Monday up to that
    // Monday are read.
    if (!maz.Mazid().isEmpty()) {
        maz.OpenMaz(spid, ueb, kind, maz.Mazid(), true);
        return;
    }
    const QDate monday = QDate::fromString(wodate, QStringLiteral("yyyy-MM-dd"));
    maz.Open(spid, ueb, kind, monday.addDays(-70).toString(QStringLiteral("yyyy-MM-dd")), wodate);
}

QString setLabel(const QString& sgAnzUg)
{
    if (sgAnzUg.isEmpty())
        return QString();
    // Fields 1 to 3 become sg, anz and ug of InfoSetLabel; an empty text gives no label.
    return InfoSetLabel(SepFieldInt(QLatin1Char(';'), sgAnzUg, 1), SepFieldInt(QLatin1Char(';'), sgAnzUg, 2),
                        SepFieldInt(QLatin1Char(';'), sgAnzUg, 3));
}

}  // namespace

TInfoChart LoadInfoChart(TMazObj& maz, const QString& wodate, const QString& spid, int ueb)
{
    TInfoChart c;
    const QString nr = QString::number(ueb);
    c.caption = QStringLiteral("TÜ ") + nr;
    // The athlete and, when unknown, the cycle containing wodate are set on the shared engine and
    // remain set after the call.
    maz.SetSpid(spid);
    if (maz.Mazid().isEmpty())
        maz.SetMazid(maz.MazAt(wodate));
    openPeriod(maz, spid, nr, QStringLiteral("I"), wodate);
    c.wodates = textSeries(maz, TSeries::wodate, nr);
    c.weeks = textSeries(maz, TSeries::wo, nr);
    c.weekIndex = 1;
    // Week dates are yyyy-MM-dd texts, so text order is date order; three weeks starting before
    // wodate give index 4.
    for (const QString& d : c.wodates)
        if (d < wodate)
            ++c.weekIndex;
    c.wh = positiveSeries(maz, TSeries::wh, nr);
    c.mhg = positiveSeries(maz, TSeries::mhg, nr);
    c.bw = positiveSeries(maz, TSeries::bw, nr);
    const QStringList sets = textSeries(maz, TSeries::bwsg_anz_ug, nr);
    for (int i = 0; i < c.bw.size(); ++i)
        c.bwLabels << (std::isnan(c.bw[i]) ? QString() : setLabel(sets.value(i)));
    c.bel = textSeries(maz, TSeries::bel, nr);
    c.wklg = textSeries(maz, TSeries::wklg, nr);

    // Reopening on kind "S" replaces the "I" data, so every "I" series must be read before this
    // line.
    openPeriod(maz, spid, nr, QStringLiteral("S"), wodate);
    c.itpMhg = positiveSeries(maz, TSeries::mhg, nr);
    c.itpBw = positiveSeries(maz, TSeries::bw, nr);
    return c;
}

TInfoPlan LoadInfoPlan(TMazObj& maz, const QString& wodate, const QString& spid, int ueb)
{
    const QString nr = QString::number(ueb);
    const QString maz0 = maz.Mazid();
    // Only the single week wodate is read with kind "P"; the cycle id is then restored so the
    // engine keeps the one it had.
    maz.Open(spid, nr, QStringLiteral("P"), wodate, wodate);
    maz.SetMazid(maz0);
    TInfoPlan p;
    const auto first = [&maz, &nr](TSeries key) {
        const double v = TextToFloat(maz.FirstValue(key, nr, 1));
        // Missing or non-numeric values count as 0.
        return std::isnan(v) ? 0.0 : v;
    };
    p.wh = first(TSeries::wh);
    p.mhg = first(TSeries::mhg);
    p.bw = first(TSeries::bw);
    // A set label only for a week with a positive bw.
    if (p.bw > 0)
        p.bwLabel = setLabel(maz.FirstValue(TSeries::bwsg_anz_ug, nr, 0));
    return p;
}
