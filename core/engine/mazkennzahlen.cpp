// The analysis engine's key figures over the period and the comparison with
// a second engine. Every figure is one row of the table in figure(): how
// it is worked out from the entries, the load steps, the aggregates, the
// heaviest sets or the competitions of the load, as the server computes the
// statement it is defined as.

#include "mazobj.h"
#include "mazobj_p.h"
#include "statistik.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <array>

#include <map>
#include <set>
#include <tuple>

using namespace mazsql;

struct TMazObj::TFigureDef {
    TKeyFigure id;
    const char* name;
    TSqlNum (*value)(TMazObj&, const QString& param);
};

namespace {

// A weekly value of a regression: x = 1000 - nr, so that x grows by one from
// week to week.
struct TPoint {
    int x;
    TSqlNum y;
};

// The slope of the weekly values over x, weeks without a value left out;
// 0 with fewer than two.
TSqlNum slope(const std::vector<TPoint>& points)
{
    TStatistikObj stat;
    for (const TPoint& p : points)
        if (!p.y.IsNull())
            stat.AddPoint(p.x, p.y.Value());
    return TSqlNum::Real(stat.Slope(QStringLiteral("x"), QStringLiteral("y")));
}

// The largest weekly value read as an integer (a week without one counts
// -1); NULL below 1.
TSqlNum maxOfWeeks(const std::vector<TPoint>& points)
{
    int best = -1;
    for (const TPoint& p : points) {
        int i = -1;
        if (!p.y.IsNull()) {
            const QString v = p.y.Text();
            bool ok = false;
            i = v.toInt(&ok);
            if (!ok)
                i = int(std::trunc(TextToFloat(v)));  // a decimal reads as its integer part
        }
        best = std::max(best, i);
    }
    return best < 1 ? TSqlNum() : TSqlNum::Int(best);
}

}  // namespace

const TMazObj::TFigureDef& TMazObj::figure(TKeyFigure id)
{
    using E = TMazObj&;
    using P = const QString&;
    // the live entries of the athlete, data kind and period that pass
    static const auto countEntries = [](E e, const std::function<bool(int)>& pass, bool distinct) {
        std::set<int> exercises;
        qint64 n = 0;
        for (const TEntry& en : e.m_entries)
            if (!en.uebNull && pass(en.ueb)) {
                ++n;
                exercises.insert(en.ueb);
            }
        return TSqlNum::Int(distinct ? qint64(exercises.size()) : n);
    };
    static const auto perTrainingWeek = [](E e, const TSqlNum& v) { return v / TSqlNum::Int(e.k17()); };
    // the aggregates of the exercise, in week order
    static const auto rows = [](E e, P param) {
        std::vector<const TAgg*> out;
        const int p = firstField(param);
        for (auto it = e.m_agg.lower_bound(TAggKey(p, std::numeric_limits<int>::min()));
             it != e.m_agg.end() && it->first.first == p; ++it)
            out.push_back(it->second.get());
        return out;
    };
    // the aggregates of the exercise in the weeks of the load
    static const auto weekRows = [](E e, P param) {
        std::vector<std::pair<int, const TAgg*>> out;
        const int p = firstField(param);
        for (size_t i = 0; i < e.m_weeks.size(); ++i)
            if (const TAgg* row = e.aggregate(p, e.m_weeks[i]))
                out.emplace_back(1000 - e.dayNr(int(i)), row);
        return out;
    };
    static const auto scale = [](E e, P param) { return e.scaleOf(QString::number(firstField(param))); };
    // the weekly trend of a weight of the exercise, scaled, over the weeks it was lifted in
    static const auto scaledSlope = [](E e, P param, TSqlNum TMazObj::TAgg::*weight) {
        std::vector<TPoint> points;
        const TScale s = scale(e, param);
        for (const auto& [x, r] : weekRows(e, param))
            if (r->mhg.Compare() > 0)
                points.push_back({x, s.Apply(r->*weight)});
        return slope(points);
    };
    // the load steps of the exercise (of the heaviest sets with top)
    static const auto steps = [](E e, P param, bool top) {
        std::vector<const TStep*> out;
        const int p = firstField(param);
        for (const TStep& st : top ? e.m_top : e.m_steps)
            if (st.ueb == p)
                out.push_back(&st);
        return out;
    };
    static const auto meanSetSize = [](const std::vector<const TStep*>& list) {
        TSqlSum reps, sets;
        for (const TStep* st : list) {
            reps.Add(TSqlNum::Int(st->s.Reps()));
            sets.Add(TSqlNum::Int(st->s.anz));
        }
        return (reps.Sum() / sets.Sum()).Round(1);
    };
    static const auto top30 = [](E e) {
        if (!e.m_top30)
            e.BuildTopN(30, false);
    };
    // a group's rows in every week, weeks in order and exercises in order
    // within a week, as the server joins the aggregates to the weeks
    static const auto groupWeeks = [](E e, P param, const std::function<void(int x, const TAgg&)>& each) {
        const int code = firstField(param);
        for (size_t i = 0; i < e.m_weeks.size(); ++i) {
            auto it = e.m_byDay.find(e.m_weeks[i]);
            if (it == e.m_byDay.end())
                continue;
            for (const TAgg* row : it->second)
                if (InGroup(code, row->ueb))
                    each(1000 - e.dayNr(int(i)), *row);
        }
    };
    // a group's WH and tonnage per week
    static const auto groupSums = [](E e, P param) {
        std::vector<std::pair<int, std::pair<TSqlSum, TSqlSum>>> weeks;
        const int code = firstField(param);
        for (size_t i = 0; i < e.m_weeks.size(); ++i) {
            TSqlSum wh, t;
            auto it = e.m_byDay.find(e.m_weeks[i]);
            if (it != e.m_byDay.end())
                for (const TAgg* row : it->second)
                    if (InGroup(code, row->ueb)) {
                        wh.Add(row->wh);
                        t.Add(row->t);
                    }
            weeks.push_back({1000 - e.dayNr(int(i)), {wh, t}});
        }
        return weeks;
    };
    static const auto groupPoints = [](E e, P param, TSqlNum (*value)(const TSqlSum& wh, const TSqlSum& t)) {
        std::vector<TPoint> points;
        for (const auto& [x, sums] : groupSums(e, param))
            points.push_back({x, value(sums.first, sums.second)});
        return points;
    };
    static const auto groupPeriod = [](E e, P param, TSqlSum& wh, TSqlSum& t) {
        groupWeeks(e, param, [&](int, const TAgg& row) {
            wh.Add(row.wh);
            t.Add(row.t);
        });
    };
    // the group's share of K 1-5 or K 1-7 per cent: per week, and over the period
    static const auto shareWeeks = [](E e, P param, bool k15, bool rounded) {
        std::vector<TPoint> points;
        int i = 0;
        for (const TShare& w : e.shares(k15, firstField(param), false)) {
            const TSqlNum share = w.part.Sum() / w.whole.Sum() * TSqlNum::Int(100);
            points.push_back({1000 - e.dayNr(i++), rounded ? share.Round(0) : share});
        }
        return points;
    };
    static const auto sharePeriod = [](E e, P param, bool k15) {
        TSqlSum part, whole;
        for (const TShare& w : e.shares(k15, firstField(param), false)) {
            part.Add(w.part.Sum());
            whole.Add(w.whole.Sum());
        }
        return (part.Sum() / whole.Sum() * TSqlNum::Int(100)).Round(0);
    };
    // the competitions of the period: the best last attempt, the best total
    static const auto competition = [](E e, bool snatch) {
        TSqlMax m;
        for (const TCompetition& c : e.competitions()) {
            const auto& v = snatch ? c.rei : c.sto;
            const auto& n = snatch ? c.reiNull : c.stoNull;
            qint64 x = 0;
            for (int i = 2; i >= 0 && x == 0; --i)
                if (!n[i] && v[i] > 0)
                    x = v[i];
            m.Add(TSqlNum::Int(x));
        }
        const TSqlNum best = m.Max();
        return best.IsNull() || best.Value() == 0 ? TSqlNum() : best / TSqlNum::Int(10);
    };

    // a row's figure and the name it is known by
#define LOM_FIGURE(name) TKeyFigure::name, #name
    static constexpr std::array<TFigureDef, KeyFigureCount> table = {{
        // entry counts: all live entries of the athlete, data kind and period
        {LOM_FIGURE(anzte),
         [](E e, P) {
             // training units with an entry of the exercises 1 to 29, per training week
             std::set<std::tuple<int, int, int>> units;
             for (const TEntry& en : e.m_entries)
                 if (!en.uebNull && en.ueb > 0 && en.ueb < 30)
                     units.insert({en.day, en.tag, en.te});
             const int weeks = e.k17();
             return TSqlNum::Real(weeks == 0 ? 0.0 : double(units.size()) / double(weeks));
         }},
        {LOM_FIGURE(anzueb), [](E e, P) { return countEntries(e, [](int u) { return u >= 1 && u <= 29; }, true); }},
        {LOM_FIGURE(sumanw),
         [](E e, P p) {
             const int x = firstField(p);
             return countEntries(e, [x](int u) { return u == x; }, false);
         }},
        {LOM_FIGURE(avganw),
         [](E e, P p) {
             const int x = firstField(p);
             return perTrainingWeek(e, countEntries(e, [x](int u) { return u == x; }, false));
         }},
        {LOM_FIGURE(anzk_ueb),
         [](E e, P p) {
             const int code = firstField(p);
             return countEntries(e, [code](int u) { return InGroup(code, u); }, true);
         }},
        {LOM_FIGURE(sumk_anw),
         [](E e, P p) {
             const int code = firstField(p);
             return countEntries(e, [code](int u) { return InGroup(code, u); }, false);
         }},
        {LOM_FIGURE(avgk_anw),
         [](E e, P p) {
             const int code = firstField(p);
             return perTrainingWeek(e, countEntries(e, [code](int u) { return InGroup(code, u); }, false));
         }},

        // exercise figures
        {LOM_FIGURE(sumwh),
         [](E e, P p) {
             TSqlSum wh;
             for (const TAgg* r : rows(e, p))
                 wh.Add(r->wh);
             return wh.Sum();
         }},
        {LOM_FIGURE(avgwh),
         [](E e, P p) {
             TSqlSum wh;
             for (const auto& w : weekRows(e, p))
                 wh.Add(w.second->wh);
             return perTrainingWeek(e, wh.Sum()).Round(0);
         }},
        {LOM_FIGURE(regwh),
         [](E e, P p) {
             std::vector<TPoint> points;
             for (const auto& [x, r] : weekRows(e, p))
                 if (r->wh.Compare() > 0)
                     points.push_back({x, r->wh});
             return slope(points);
         }},
        {LOM_FIGURE(maxmhg),
         [](E e, P p) {
             // weeks with more than 10 repetitions (rows without WH too)
             TSqlMax m;
             for (const TAgg* r : rows(e, p))
                 if (r->wh.IsNull() || r->wh.Compare() > 10)
                     m.Add(r->mhg.Round(0));
             return scale(e, p).Apply(m.Max());
         }},
        {LOM_FIGURE(avgmhg),
         [](E e, P p) {
             TSqlSum t, wh;
             for (const TAgg* r : rows(e, p)) {
                 t.Add(r->t);
                 wh.Add(r->wh);
             }
             return scale(e, p).Apply(t.Sum() / wh.Sum());
         }},
        {LOM_FIGURE(regmhg), [](E e, P p) { return scaledSlope(e, p, &TMazObj::TAgg::mhg); }},
        {LOM_FIGURE(maxbw),
         [](E e, P p) {
             TSqlMax m;
             for (const TAgg* r : rows(e, p))
                 m.Add(r->bw);
             return scale(e, p).Apply(m.Max());
         }},
        {LOM_FIGURE(bwsg),
         [](E e, P p) {
             // the heaviest weight in a set of exactly n valid repetitions
             const int n = secondField(p);
             TSqlMax m;
             for (const TStep* st : steps(e, p, false))
                 if (st->s.sg - st->s.ug == n)
                     m.Add(TSqlNum::Int(st->s.kg) / TSqlNum::Int(10));
             return scale(e, p).Apply(m.Max());
         }},
        {LOM_FIGURE(maxbwsg),
         [](E e, P p) {
             // the set size of the heaviest weekly best set (the earliest of equals)
             const TAgg* best = nullptr;
             for (const TAgg* r : rows(e, p))
                 if (!best || (!r->bw.IsNull() && (best->bw.IsNull() || r->bw.Compare() > best->bw.Compare())))
                     best = r;
             return best ? best->bwsg : TSqlNum();
         }},
        {LOM_FIGURE(bw30),
         [](E e, P p) {
             top30(e);
             TSqlSum t, wh;
             const int x = firstField(p);
             for (auto it = e.m_topAgg.lower_bound(TAggKey(x, std::numeric_limits<int>::min()));
                  it != e.m_topAgg.end() && it->first.first == x; ++it) {
                 t.Add(it->second->t);
                 wh.Add(it->second->wh);
             }
             return scale(e, p).Apply(t.Sum() / wh.Sum());
         }},
        {LOM_FIGURE(avgbw),
         [](E e, P p) {
             TSqlSum bw;
             for (const TAgg* r : rows(e, p))
                 bw.Add(r->bw);
             return scale(e, p).Apply(bw.Average());
         }},
        {LOM_FIGURE(regbw), [](E e, P p) { return scaledSlope(e, p, &TMazObj::TAgg::bw); }},
        {LOM_FIGURE(sumsg),
         [](E e, P p) {
             const int kg = secondField(p);
             TSqlSum wh;
             for (const TStep* st : steps(e, p, false))
                 if (st->s.kg == kg)
                     wh.Add(TSqlNum::Int(st->s.ValidReps()));
             return wh.Sum();
         }},
        {LOM_FIGURE(maxsg),
         [](E e, P p) {
             const int kg = secondField(p);
             TSqlMax m;
             for (const TStep* st : steps(e, p, false))
                 if (st->s.kg == kg)
                     m.Add(TSqlNum::Int(st->s.sg));
             return m.Max();
         }},
        {LOM_FIGURE(avgsg), [](E e, P p) { return meanSetSize(steps(e, p, false)); }},
        {LOM_FIGURE(regsg),
         [](E e, P p) {
             // per week over the steps with repetitions
             std::map<int, std::pair<qint64, qint64>> weeks;  // day: SG x ANZ, ANZ
             for (const TStep* st : steps(e, p, false))
                 if (st->s.Reps() > 0) {
                     auto& w = weeks[st->day];
                     w.first += st->s.Reps();
                     w.second += st->s.anz;
                 }
             std::vector<TPoint> points;
             for (size_t i = 0; i < e.m_weeks.size(); ++i) {
                 auto it = weeks.find(e.m_weeks[i]);
                 if (it != weeks.end())
                     points.push_back({1000 - e.dayNr(int(i)),
                                       TSqlNum::Int(it->second.first) / TSqlNum::Int(it->second.second)});
             }
             return slope(points);
         }},
        {LOM_FIGURE(sg30),
         [](E e, P p) {
             top30(e);
             return meanSetSize(steps(e, p, true));
         }},
        {LOM_FIGURE(ug),
         [](E e, P p) {
             TSqlSum ug;
             for (const TStep* st : steps(e, p, false))
                 ug.Add(TSqlNum::Int(st->s.ug));
             return ug.Sum();
         }},

        // complex figures of a group (or one exercise)
        {LOM_FIGURE(sumk_wh),
         [](E e, P p) {
             // an ITP's own total row of the group wins
             if (e.ownRows(firstField(p))) {
                 TSqlSum wh;
                 for (const auto& w : weekRows(e, p))
                     wh.Add(w.second->wh);
                 return wh.Sum();
             }
             TSqlSum wh, t;
             groupPeriod(e, p, wh, t);
             return wh.Sum();
         }},
        {LOM_FIGURE(avgk_wh),
         [](E e, P p) {
             if (e.k17() == 0)
                 return TSqlNum::Int(0);
             TSqlSum wh, t;
             groupPeriod(e, p, wh, t);
             return perTrainingWeek(e, wh.Sum()).Round(0);
         }},
        {LOM_FIGURE(regk_wh),
         [](E e, P p) {
             return slope(groupPoints(e, p, [](const TSqlSum& wh, const TSqlSum&) { return wh.Sum(); }));
         }},
        {LOM_FIGURE(maxk_mhg),
         [](E e, P p) {
             return maxOfWeeks(groupPoints(e, p, [](const TSqlSum& wh, const TSqlSum& t) {
                 return (t.Sum() / wh.Sum()).Round(0);
             }));
         }},
        {LOM_FIGURE(avgk_mhg),
         [](E e, P p) {
             TSqlSum wh, t;
             groupPeriod(e, p, wh, t);
             return (t.Sum() / wh.Sum()).Round(0);
         }},
        {LOM_FIGURE(regk_mhg),
         [](E e, P p) {
             return slope(groupPoints(e, p, [](const TSqlSum& wh, const TSqlSum& t) { return t.Sum() / wh.Sum(); }));
         }},
        {LOM_FIGURE(sumk_t),
         [](E e, P p) {
             TSqlSum wh, t;
             groupPeriod(e, p, wh, t);
             return (t.Sum() / TSqlNum::Int(1000)).Round(1);
         }},
        {LOM_FIGURE(avgk_t),
         [](E e, P p) {
             if (e.k17() == 0)
                 return TSqlNum::Int(0);
             TSqlSum wh, t;
             groupPeriod(e, p, wh, t);
             return perTrainingWeek(e, t.Sum() / TSqlNum::Int(1000)).Round(1);
         }},
        {LOM_FIGURE(regk_t),
         [](E e, P p) {
             return slope(groupPoints(e, p, [](const TSqlSum&, const TSqlSum& t) { return t.Sum() / TSqlNum::Int(1000); }));
         }},
        {LOM_FIGURE(maxk_ant15), [](E e, P p) { return maxOfWeeks(shareWeeks(e, p, true, true)); }},
        {LOM_FIGURE(avgk_ant15), [](E e, P p) { return sharePeriod(e, p, true); }},
        {LOM_FIGURE(regk_ant15), [](E e, P p) { return slope(shareWeeks(e, p, true, false)); }},
        {LOM_FIGURE(maxk_ant17), [](E e, P p) { return maxOfWeeks(shareWeeks(e, p, false, true)); }},
        {LOM_FIGURE(avgk_ant17), [](E e, P p) { return sharePeriod(e, p, false); }},
        {LOM_FIGURE(regk_ant17), [](E e, P p) { return slope(shareWeeks(e, p, false, false)); }},

        // competition figures over all weeks of the period
        {LOM_FIGURE(wkrei), [](E e, P) { return competition(e, true); }},
        {LOM_FIGURE(wksto), [](E e, P) { return competition(e, false); }},
        {LOM_FIGURE(wkzk),
         [](E e, P) {
             TSqlMax m;
             for (const TCompetition& c : e.competitions())
                 if (!c.zkNull)
                     m.Add(TSqlNum::Int(c.zk) / TSqlNum::Int(10));
             return m.Max().Floor();
         }},
    }};
#undef LOM_FIGURE
    static_assert(InTableOrder(table), "every key figure has its row, in the order of TKeyFigure");
    return table[size_t(id)];
}

QVector<TKeyFigure> TMazObj::KeyFigures()
{
    return allOf<TKeyFigure>(KeyFigureCount);
}

QString TMazObj::Name(TKeyFigure f)
{
    return QString::fromLatin1(figure(f).name);
}

double TMazObj::KeyFigure(TKeyFigure f, const QString& param)
{
    return figure(f).value(*this, param).Value();
}

int TMazObj::KeyFigureInt(TKeyFigure f, const QString& param)
{
    const double v = KeyFigure(f, param);
    return std::isnan(v) ? 0 : int(RoundHalfEven(v));
}

QString TMazObj::KeyFigureText(TKeyFigure f, const QString& param, int decimals)
{
    const double v = KeyFigure(f, param);
    return std::isnan(v) ? QString() : FloatToDezText(decimals, v);
}

double TMazObj::KeyFigureDiff(TKeyFigure f, const QString& param)
{
    if (!vergleich)
        return NaN;
    const double c = vergleich->KeyFigure(f, param);
    const double v = KeyFigure(f, param);
    if (std::isnan(c) || std::isnan(v) || c * v == 0)
        return NaN;
    return v - c;
}

QString TMazObj::KeyFigureDiffHtml(TKeyFigure f, const QString& param, int decimals)
{
    return diffHtml(KeyFigureDiff(f, param), decimals);
}

// --- comparison --------------------------------------------------------------------------

void TMazObj::SetComparison(const QString& maz, const QString& dataKind)
{
    vergleich = m_program ? std::make_unique<TMazObj>(TSharedConnection{m_shared}) : std::make_unique<TMazObj>(db1);
    TMazObj& v = *vergleich;
    v.mazid = maz;
    v.spi = dataKind;
    v.spid = spid;
    v.bezug = bezug;
    if (dataKind != QLatin1String("R")) {
        v.OpenMaz(spid, QStringLiteral("99"), dataKind, maz, wkwo);
    } else {
        // the framework plan: its loads are per cent of the target and are
        // converted with this athlete's reference values
        v.OpenMaz(maz, QStringLiteral("99"), QStringLiteral("S"), maz, wkwo);
        v.ziel_rei = ziel_rei;
        v.ziel_sto = ziel_sto;
        v.wk_rei = wk_rei;
        v.wk_sto = wk_sto;
    }

    // equal length, aligned at the end
    const int g1 = WeekCount(TWeekCount::ges);
    const int g2 = v.WeekCount(TWeekCount::ges);
    TMazObj& longer = g1 > g2 ? *this : v;
    for (int i = std::abs(g1 - g2); i > 0; --i) {
        const QDate d = QDate::fromString(longer.datvon, QStringLiteral("yyyy-MM-dd"));
        longer.datvon = d.isValid() ? d.addDays(7).toString(Qt::ISODate) : longer.db1.NextWeek(longer.datvon);
        longer.wovon = TMysqlObj::SqlToWeek(longer.datvon);
    }

    Open(spid, QStringLiteral("0"), spi, wovon, wobis);
    // The comparison was loaded a moment ago within this call: the entries
    // it read still hold what it needs when its period only lost weeks.
    v.m_reuseEntries = true;
    v.Open(v.spid, QStringLiteral("0"), v.spi, v.wovon, v.wobis);
    v.m_reuseEntries = false;

    // equal data ends: both keep the same number of trailing weeks without data
    auto weekOfNr = [](const TMazObj& e, int nr) {
        const int i = int(e.m_weeks.size()) - nr;
        return i >= 0 && i < int(e.m_weeks.size()) ? QDate::fromJulianDay(e.m_weeks[size_t(i)]).toString(Qt::ISODate)
                                                    : QString();
    };
    const int b1 = WeekCount(TWeekCount::bis_wk);
    const int b2 = v.WeekCount(TWeekCount::bis_wk);
    if (b2 < b1) {
        const QString from = weekOfNr(v, b1);
        if (!from.isEmpty())
            v.RemoveWeeks(from, v.wobis);
    }
    const int b2n = v.WeekCount(TWeekCount::bis_wk);
    if (b1 < b2n) {
        const QString from = weekOfNr(*this, b2n);
        if (!from.isEmpty())
            RemoveWeeks(from, wobis);
    }
}
