// The ITP chart editor: the figures under the chart and the writes of its
// dragged and added points.

#include "itpplanung.h"
#include "itpplanung_p.h"

#include "intent.h"
#include "numbers.h"
#include "statistik.h"

#include <cmath>

using namespace itpimpl;

// --- the chart editor's figures and writes ----------------------------------------------

bool TItpChartPoint::Changed() const
{
    // A point counts as changed when nothing was loaded for it (loaded is NaN) or when its value
    // and the loaded one round to different whole numbers. A drag from 12 to 12,4 rounds back to
    // 12 and is no change; a drag to 12,6 gives 13 and is one.
    return std::isnan(loaded) || RoundHalfEven(y) != RoundHalfEven(loaded);
}

namespace {

// Feeds each point to the statistics object as an (x, y) pair and returns the slope it gives for
// "y" over "x".
double slopeOf(const TItpChartSeries& s)
{
    TStatistikObj st;
    for (const TItpChartPoint& p : s)
        st.AddPoint(p.x, p.y);
    return st.Slope(QStringLiteral("x"), QStringLiteral("y"));
}

double largest(const TItpChartSeries& s)
{
    // Starting at 0 makes an empty series, or one with no positive value, give 0.
    double m = 0;
    for (const TItpChartPoint& p : s)
        m = qMax(m, p.y);
    return m;
}

}  // namespace

// Gives "total / mean / slope" of the load bars. The total adds rounded values, so 10,4, 20,5 and
// 30 give 10 + 20 + 30 = 60 and a mean of 60 / 3 = 20.
QString ItpWhFigures(const TItpChartSeries& wh)
{
    if (wh.isEmpty())
        return QString();
    double total = 0;
    for (const TItpChartPoint& p : wh)
        total += RoundHalfEven(p.y);
    return FloatToDezText(0, total) + QStringLiteral(" / ") + FloatToDezText(0, total / wh.size())
        + QStringLiteral(" / ") + FloatToDezText(1, slopeOf(wh));
}

// Gives "mean / best / slope": the mean comes from the statistics object with no decimals, and the
// best is the largest value.
QString ItpBwFigures(const TItpChartSeries& bw)
{
    if (bw.isEmpty())
        return QString();
    TStatistikObj st;
    for (const TItpChartPoint& p : bw)
        st.Add(QStringLiteral("y"), p.y);
    return st.MeanText(QStringLiteral("y"), 0) + QStringLiteral(" / ") + intText(largest(bw)) + QStringLiteral(" / ")
        + FloatToDezText(1, slopeOf(bw));
}

QString ItpMhgFigures(const TItpChartSeries& mhg, const TItpChartSeries& wh, const TItpChartSeries& bw)
{
    const double bestBw = RoundHalfEven(largest(bw));
    // A best load that rounds to 0 or less leaves the figures empty, which also keeps the
    // percentage below from dividing by zero.
    if (mhg.isEmpty() || bestBw <= 0)
        return QString();
    double sum = 0, weight = 0;
    // Each MHG point is weighted by the load bar of the same rounded week, or by 1 where that bar
    // is missing or not positive. MHG 80 in week 1 with a bar of 10 and MHG 90 in week 2 without
    // one give (800 + 90) / 11, about 80,9.
    for (const TItpChartPoint& p : mhg) {
        double bar = 0;
        // Where several bars share a week, the last one found is used.
        for (const TItpChartPoint& w : wh)
            if (RoundHalfEven(w.x) == RoundHalfEven(p.x))
                bar = RoundHalfEven(w.y);
        if (bar > 0) {
            sum += bar * RoundHalfEven(p.y);
            weight += bar;
        } else {
            sum += RoundHalfEven(p.y);
            weight += 1;
        }
    }
    // The best MHG is also shown as a share of the best load: 90 against 120 gives 75 %.
    const double best = RoundHalfEven(largest(mhg));
    return intText(sum / weight) + QStringLiteral(" / ") + intText(best) + QStringLiteral(" (")
        + FloatToDezText(0, best / bestBw * 100) + QStringLiteral(" %) / ") + FloatToDezText(1, slopeOf(mhg));
}

bool ItpChartSave(TMysqlObj& db, const QStringList& statements)
{
    return RunAsOne(db, TWrite::ItpChart, statements);
}

// Each changed point with a positive rounded value and a known week becomes an UPDATE of the
// target row for that week, spid and code. A point dragged to 0, or left unchanged, writes
// nothing.
QStringList ItpChartSaveStatements(const QString& spid, int code, const QStringList& wodates,
                                   const TItpChartSeries& wh, const TItpChartSeries& mhg,
                                   const TItpChartSeries& bw, const QString& login)
{
    QStringList rows, values;
    const QString ueb = QString::number(code);
    // x is the 1-based week number, so x 1 reads wodates[0]. A week outside the list gives the
    // empty text and the point is skipped.
    auto week = [&wodates](const TItpChartPoint& p) { return wodates.value(int(RoundHalfEven(p.x)) - 1); };
    auto where = [&](const QString& w) {
        return QStringLiteral(" WHERE spid=") + q(spid) + QStringLiteral(" AND wodate=") + q(w)
            + QStringLiteral(" AND ueb=") + ueb + QStringLiteral(" AND spi=\"S\"");
    };
    QStringList weeksWritten;
    // Emits one INSERT per week, however many series touch that week.
    auto use = [&](const QString& w) {
        if (!weeksWritten.contains(w)) {
            weeksWritten << w;
            // a week without a target row gets one, deleted until a value comes
            rows << QStringLiteral("INSERT IGNORE ueb SET spid=") + q(spid) + QStringLiteral(",wodate=") + q(w)
                    + QStringLiteral(",ueb=") + ueb + QStringLiteral(",spi=\"S\",") + stamps(login)
                    + QStringLiteral(",del=\"Y\"");
        }
    };
    const QString set = QStringLiteral("UPDATE ueb SET ") + stamps(login) + QStringLiteral(",del=\"N\",");
    for (const TItpChartPoint& p : wh) {
        const QString w = week(p);
        if (w.isEmpty() || !p.Changed() || RoundHalfEven(p.y) <= 0)
            continue;
        use(w);
        values << set + QStringLiteral("wh=") + intText(p.y) + where(w);
    }
    for (const TItpChartPoint& p : mhg) {
        const QString w = week(p);
        if (w.isEmpty() || !p.Changed() || RoundHalfEven(p.y) <= 0)
            continue;
        use(w);
        // MHG and load are stored tenfold: 8,4 rounds to 8 and is written as 80.
        values << set + QStringLiteral("mhg=") + intText(RoundHalfEven(p.y) * 10) + where(w);
    }
    for (const TItpChartPoint& p : bw) {
        const QString w = week(p);
        if (w.isEmpty() || !p.Changed() || RoundHalfEven(p.y) <= 0)
            continue;
        use(w);
        const QString v = intText(RoundHalfEven(p.y) * 10);
        // The first update also sets one set of one repetition, but only where the row has no
        // repetition count yet.
        values << set + QStringLiteral("bw=") + v + QStringLiteral(",bwsg=1,bwsganz=1") + where(w)
                + QStringLiteral(" AND bwsganz IS NULL");
        values << set + QStringLiteral("bw=") + v + where(w);
    }
    // The inserts come first so that every update finds its row.
    return rows + values;
}
