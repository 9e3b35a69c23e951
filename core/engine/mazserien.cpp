// The analysis engine's weekly series: one value per week of the load, in
// week order, each the text the server gave for the statement it is
// defined as (the week records and competitions joined to the weeks, an
// exercise's aggregates, a group's sums). Every series is one row of the
// table in seriesDef().

#include "mazobj.h"
#include "mazobj_p.h"

#include "dates.h"
#include "konst.h"

#include <QDate>
#include <QHash>

using namespace mazsql;

// Returns an empty text for NaN, so a week without a difference prints nothing. Otherwise it
// formats the number with the given decimals and wraps it in a FONT tag of class minus below zero
// or plus above zero; exactly zero is left bare.
QString mazsql::diffHtml(double d, int decimals)
{
    if (std::isnan(d))
        return QString();
    const QString t = FloatToDezText(decimals, d);
    if (d < 0)
        return QStringLiteral("<FONT class=minus>") + t + QStringLiteral("</FONT>");
    if (d > 0)
        return QStringLiteral("<FONT class=plus>") + t + QStringLiteral("</FONT>");
    return t;
}

namespace {

// How the value of a week is read.
enum class TValue {
    // Number parses the text into wert with TextToFloat, and an empty text gives NaN. Text, Week
    // and LoadCode leave wert NaN and set werttext instead, as NextValue shows.
    Number,
    Text,
    Week,      // "ww." of the week text
    LoadCode,  // the week-load letter of bel
};

// The last attempt above 0 of a competition (CASE WHEN x3>0 THEN x3 WHEN
// x2>0 ... ELSE 0 END), numeric so that the best of a week compares numbers.
qint64 lastAttempt(const qint64 (&v)[3], const bool (&isNull)[3])
{
    // Walks the attempts from the third down to the first and returns the first that is not NULL
    // and is above 0, in the same order as the CASE. For {1000, 1050, 0} the third is skipped and
    // 1050 is returned; if every attempt is NULL or at most 0, the result is 0.
    for (int i = 2; i >= 0; --i)
        if (!isNull[i] && v[i] > 0)
            return v[i];
    return 0;
}

}  // namespace

struct TMazObj::TSeriesDef {
    TSeries id;
    const char* name;  // the key
    TValue value;
    // NextValue calls this once at the start of a pass, with the object and the caller's param. It
    // must return one text per entry of m_weeks, in week order.
    QStringList (*values)(TMazObj&, const QString& param);
};

// An ITP may carry a group's total as a row of its own (an exercise number
// above 100): the group's figures then come from that row when its WH over
// the weeks is a number other than 0.
bool TMazObj::ownRows(int c) const
{
    // Only an ITP whose spi is "S", asked about a code above 100, can use own rows; anything else
    // is answered false without reading the data.
    if (spi != QLatin1String("S") || c <= 100)
        return false;
    TSqlSum wh;
    for (int day : m_weeks)
        if (const TAgg* row = aggregate(c, day))
            wh.Add(row->wh);
    // TSqlSum skips NULL figures, and weeks without a row add nothing. So a code with no row sums
    // to NULL and gives false, as does a sum of exactly 0; weeks of 120, NULL and 0 sum to 120 and
    // give true.
    return !wh.Sum().IsNull() && wh.Sum().Value() != 0;
}

std::vector<TMazObj::TShare> TMazObj::shares(bool k15, int code, bool withOwnRows) const
{
    std::vector<TShare> weeks;
    const bool own = withOwnRows && ownRows(code);
    // Rows whose exercise number lies outside 1 to top count in neither the whole nor the part.
    const int top = k15 ? 21 : 29;
    for (int day : m_weeks) {
        TShare s;
        if (own) {
            // With own rows, the part is the code's own row and the whole is row 115 or 117, read
            // for the same day.
            if (const TAgg* row = aggregate(code, day))
                s.part.Add(row->wh);
            if (const TAgg* row = aggregate(k15 ? 115 : 117, day))
                s.whole.Add(row->wh);
        } else {
            auto it = m_byDay.find(day);
            if (it != m_byDay.end())
                for (const TAgg* row : it->second) {
                    if (row->ueb < 1 || row->ueb > top)
                        continue;
                    s.whole.Add(row->wh);
                    if (InGroup(code, row->ueb))
                        s.part.Add(row->wh);
                }
        }
        // A week without rows still gets its TShare, holding NULL sums, so the list keeps one
        // entry per week.
        weeks.push_back(s);
    }
    return weeks;
}

// The table is a function-local static, indexed by the numeric value of id. The helpers below are
// static, so the captureless row lambdas can call them and still convert to plain function
// pointers.
const TMazObj::TSeriesDef& TMazObj::seriesDef(TSeries id)
{
    using E = TMazObj&;
    using P = const QString&;
    // a value per week of the load
    static const auto perWeek = [](E e, const std::function<QString(int day, int index)>& value) {
        // Calls value with each week's day and its position, so every series built through perWeek
        // has exactly one text per week.
        QStringList values;
        for (size_t i = 0; i < e.m_weeks.size(); ++i)
            values << value(e.m_weeks[i], int(i));
        return values;
    };
    // the week record of every week
    static const auto records = [](E e, QString (*value)(const TWeekRecord*)) {
        // weekRecord may return null for a week without a record; each value function below checks
        // for that.
        return perWeek(e, [&](int day, int) { return value(e.weekRecord(day)); });
    };
    // the competitions of every week
    static const auto comps = [](E e, QString (*value)(const std::vector<const TCompetition*>&)) {
        // A competition belongs to the week whose start day it falls on, or to one of the six days
        // after it. A week starting at day 2460000 takes days 2460000 to 2460006.
        const std::vector<TCompetition>& all = e.competitions();
        return perWeek(e, [&](int day, int) {
            std::vector<const TCompetition*> week;
            for (const TCompetition& c : all)
                if (c.day >= day && c.day < day + 7)
                    week.push_back(&c);
            return value(week);
        });
    };
    // the best last attempt of the week in snatch (rei) or clean and jerk
    static const auto best = [](const std::vector<const TCompetition*>& week, bool snatch) {
        // A competition with no valid attempt still adds 0, so only a week without competitions
        // gives NULL.
        TSqlMax m;
        for (const TCompetition* c : week)
            m.Add(TSqlNum::Int(snatch ? lastAttempt(c->rei, c->reiNull) : lastAttempt(c->sto, c->stoNull)));
        return m.Max();
    };
    static const auto bestResult = [](const std::vector<const TCompetition*>& week, bool snatch) {
        const TSqlNum m = best(week, snatch);
        // NULL or 0 prints nothing. Otherwise the exact division by the integer 10 prints four
        // decimals, so 1025 becomes 102.5000.
        return m.IsNull() || m.Value() == 0 ? QString() : (m / TSqlNum::Int(10)).Text();
    };
    // the aggregates of the exercise in every week
    static const auto aggregates = [](E e, P param, QString (*value)(const TAgg&, const TScale&)) {
        // The param's first field names the exercise, and its scale is looked up once for all
        // weeks. A week without an aggregate row is passed a default TAgg, so it still gets a
        // text.
        const int p = firstField(param);
        const TScale scale = e.scaleOf(QString::number(p));
        return perWeek(e, [&](int day, int) {
            const TAgg* row = e.aggregate(p, day);
            return row ? value(*row, scale) : value(TAgg(), scale);
        });
    };
    // the load steps of the exercise in every week
    static const auto steps = [](E e, P param, QString (*value)(const std::vector<const TStep*>&, int kg)) {
        // The param's first field is the exercise and its second field the weight. A week's steps
        // are those of that exact day and exercise, in the order of m_steps.
        const int p = firstField(param), kg = secondField(param);
        return perWeek(e, [&](int day, int) {
            std::vector<const TStep*> week;
            for (const TStep& st : e.m_steps)
                if (st.day == day && st.ueb == p)
                    week.push_back(&st);
            return value(week, kg);
        });
    };
    // the sums of a group's aggregates in every week
    static const auto group = [](E e, P param, QString (*value)(const TSqlSum& wh, const TSqlSum& t)) {
        // Unlike shares, this counts every row in the group, with no bound on the exercise number.
        const int code = firstField(param);
        return perWeek(e, [&](int day, int) {
            TSqlSum wh, t;
            auto it = e.m_byDay.find(day);
            if (it != e.m_byDay.end())
                for (const TAgg* row : it->second)
                    if (InGroup(code, row->ueb)) {
                        wh.Add(row->wh);
                        t.Add(row->t);
                    }
            return value(wh, t);
        });
    };
    static const auto shareTexts = [](const std::vector<TShare>& weeks) {
        QStringList values;
        for (const TShare& w : weeks)
            values << (w.part.Sum() / w.whole.Sum() * TSqlNum::Int(100)).Round(0).Text();
        return values;
    };
    static const auto dayMonth = [](int day, int offset) {
        // Prints the day plus offset as day and month; wodatumsa uses the day five days after the
        // week's start.
        return QDate::fromJulianDay(day + offset).toString(QStringLiteral("dd.MM."));
    };
    // a row's series and the key it is known by
#define LOM_SERIES(name) TSeries::name, #name
    // The rows must stand in the order of TSeries. LOM_SERIES gives each row both its enum value
    // and its name as the key.
    static constexpr std::array<TSeriesDef, SeriesCount> table = {{
        // the weeks and their records
        {LOM_SERIES(wo), TValue::Week,
         [](E e, P) { return perWeek(e, [](int day, int) { return WeekOfDate(QDate::fromJulianDay(day)); }); }},
        {LOM_SERIES(wodate), TValue::Text,
         [](E e, P) {
             return perWeek(e, [](int day, int) { return QDate::fromJulianDay(day).toString(Qt::ISODate); });
         }},
        {LOM_SERIES(wodatum), TValue::Text, [](E e, P) { return perWeek(e, [](int day, int) { return dayMonth(day, 0); }); }},
        {LOM_SERIES(wodatumsa), TValue::Text,
         [](E e, P) { return perWeek(e, [](int day, int) { return dayMonth(day, 5); }); }},
        {LOM_SERIES(wonr), TValue::Number,
         [](E e, P) { return perWeek(e, [&e](int, int i) { return QString::number(e.dayNr(i)); }); }},
        {LOM_SERIES(wklg), TValue::Text,
         [](E e, P) {
             return records(e, [](const TWeekRecord* w) {
                 if (!w)
                     return QString();
                 // A verletzt value of 1 wins over any wklg text and gives "v".
                 if (!w->verletztNull && w->verletzt == 1)
                     return QStringLiteral("v");
                 return w->wklgNull ? QString() : w->wklg;
             });
         }},
        {LOM_SERIES(bel), TValue::LoadCode,
         [](E e, P) {
             return records(e, [](const TWeekRecord* w) {
                 return w && !w->belNull ? QString::number(w->bel) : QString();
             });
         }},
        {LOM_SERIES(bel_wklg), TValue::Text,
         [](E e, P) {
             return records(e, [](const TWeekRecord* w) {
                 // The two halves are always joined with ';', so a week without a record still
                 // gives ";".
                 return (w && !w->belNull ? QString::number(w->bel) : QString()) + QLatin1Char(';')
                     + (w && !w->wklgNull ? w->wklg : QString());
             });
         }},

        // competitions
        {LOM_SERIES(wkrei), TValue::Number,
         [](E e, P) { return comps(e, [](const std::vector<const TCompetition*>& w) { return bestResult(w, true); }); }},
        {LOM_SERIES(wksto), TValue::Number,
         [](E e, P) {
             return comps(e, [](const std::vector<const TCompetition*>& w) { return bestResult(w, false); });
         }},
        {LOM_SERIES(wkzk), TValue::Number,
         [](E e, P) {
             return comps(e, [](const std::vector<const TCompetition*>& week) {
                 TSqlMax m;
                 for (const TCompetition* c : week)
                     if (!c->zkNull && c->zk > 0)
                         m.Add(TSqlNum::Int(c->zk));
                 // Only totals above 0 count. With none, the maximum stays NULL and prints
                 // nothing; a total of 2300 prints 230.0000.
                 return (m.Max() / TSqlNum::Int(10)).Text();
             });
         }},
        {LOM_SERIES(wkreistozk), TValue::Text,
         [](E e, P) {
             // each part a double quotient, printed as "102.5" or "100"
             return comps(e, [](const std::vector<const TCompetition*>& week) {
                 // A week without a competition prints nothing. Past this check best cannot be
                 // NULL, because every competition adds at least 0.
                 if (week.empty())
                     return QString();
                 const TSqlNum snatch = best(week, true), jerk = best(week, false);
                 // A week without a clean and jerk above 0 prints nothing, even when it has a
                 // snatch or a total.
                 if (jerk.Value() == 0)
                     return QString();
                 // Dividing by a double 10 makes each quotient a double printed in its shortest
                 // form. So 1025 prints 102.5 and 1000 prints 100, where bestResult prints
                 // 102.5000.
                 const TSqlNum ten = TSqlNum::Real(10);
                 qint64 total = 0;
                 for (const TCompetition* c : week)
                     total = std::max(total, !c->zkNull && c->zk > 0 ? c->zk : 0);
                 // A snatch of 0 leaves the first part empty but keeps both slashes, as in
                 // "/105/0".
                 return (snatch.Value() == 0 ? QString() : (snatch / ten).Text()) + QLatin1Char('/')
                     + (jerk / ten).Text() + QLatin1Char('/') + (TSqlNum::Int(total) / ten).Text();
             });
         }},

        // one exercise
        {LOM_SERIES(wh), TValue::Number,
         [](E e, P p) { return aggregates(e, p, [](const TAgg& r, const TScale&) { return r.wh.Text(); }); }},
        {LOM_SERIES(mhg), TValue::Number,
         [](E e, P p) {
             // MHG is scaled by the exercise's scale before it is rounded to whole numbers.
             return aggregates(e, p, [](const TAgg& r, const TScale& s) { return s.Apply(r.mhg).Round(0).Text(); });
         }},
        {LOM_SERIES(bw), TValue::Number,
         [](E e, P p) {
             // BW is scaled and then floored rather than rounded.
             return aggregates(e, p, [](const TAgg& r, const TScale& s) { return s.Apply(r.bw).Floor().Text(); });
         }},
        {LOM_SERIES(bwsg), TValue::Number,
         [](E e, P p) { return aggregates(e, p, [](const TAgg& r, const TScale&) { return r.bwsg.Text(); }); }},
        {LOM_SERIES(bwsganz), TValue::Number,
         [](E e, P p) { return aggregates(e, p, [](const TAgg& r, const TScale&) { return r.bwsganz.Text(); }); }},
        {LOM_SERIES(wh_mhg_bw_sg), TValue::Text,
         [](E e, P p) {
             return aggregates(e, p, [](const TAgg& r, const TScale&) {
                 // All five figures are unscaled. MHG and BW are rounded to whole numbers; the
                 // other three print as they are.
                 return r.wh.Text() + QLatin1Char(';') + r.mhg.Round(0).Text() + QLatin1Char(';')
                     + r.bw.Round(0).Text() + QLatin1Char(';') + r.bwsg.Text() + QLatin1Char(';') + r.bwsganz.Text();
             });
         }},
        {LOM_SERIES(bwsg_anz), TValue::Text,
         [](E e, P p) {
             return aggregates(e, p, [](const TAgg& r, const TScale&) {
                 return r.bwsg.IsNull() || r.bwsganz.IsNull() ? QString()
                                                              : r.bwsg.Text() + QLatin1Char('/') + r.bwsganz.Text();
             });
         }},
        {LOM_SERIES(bwsg_anz_ug), TValue::Text,
         [](E e, P p) {
             return aggregates(e, p, [](const TAgg& r, const TScale&) {
                 return r.bwsg.IsNull() || r.bwsganz.IsNull() || r.bwug.IsNull()
                     ? QString()
                     : r.bwsg.Text() + QLatin1Char(';') + r.bwsganz.Text() + QLatin1Char(';') + r.bwug.Text();
             });
         }},
        {LOM_SERIES(bw_sg_anz), TValue::Text,
         [](E e, P p) {
             return aggregates(e, p, [](const TAgg& r, const TScale& s) {
                 const TSqlNum bw = s.Apply(r.bw).Floor();
                 // Without both the scaled BW and the SG, the week prints nothing.
                 if (bw.IsNull() || r.bwsg.IsNull())
                     return QString();
                 return bw.Text() + QLatin1Char('/') + r.bwsg.Text()
                     + (r.bwsganz.Compare() > 1 ? QLatin1Char('/') + r.bwsganz.Text() : QString());
             });
         }},
        {LOM_SERIES(kg_wh_sg), TValue::Text,
         [](E e, P p) {
             // the valid repetitions at the weight, the largest SG, and the
             // failed repetitions of the week's first step at it
             return steps(e, p, [](const std::vector<const TStep*>& week, int kg) {
                 TSqlSum wh;
                 int sg = 0, ug = 0;
                 bool any = false;
                 for (const TStep* st : week) {
                     if (st->s.kg != kg)
                         continue;
                     wh.Add(TSqlNum::Int(st->s.ValidReps()));
                     // The first step at the weight sets SG and the failed count; later steps can
                     // only raise SG. Two steps with 3 and 2 valid repetitions, SG 3 and 5, and 1
                     // failed on the first step print "5/5/-1".
                     sg = any ? std::max(sg, st->s.sg) : st->s.sg;
                     if (!any)
                         ug = st->s.ug;
                     any = true;
                 }
                 if (!any)
                     return QString();
                 return wh.Sum().Text() + QLatin1Char('/') + QString::number(sg)
                     + (ug > 0 ? QStringLiteral("/-") + QString::number(ug) : QString());
             });
         }},
        {LOM_SERIES(avgsg), TValue::Number,
         [](E e, P p) {
             return steps(e, p, [](const std::vector<const TStep*>& week, int) {
                 TSqlSum reps, sets;
                 for (const TStep* st : week) {
                     reps.Add(TSqlNum::Int(st->s.Reps()));
                     sets.Add(TSqlNum::Int(st->s.anz));
                 }
                 // Divides all repetitions by all sets of the week and rounds to one decimal: 10
                 // over 4 prints 2.5. No steps, or sets summing to 0, give NULL and print nothing.
                 return (reps.Sum() / sets.Sum()).Round(1).Text();
             });
         }},

        // a group
        {LOM_SERIES(k_wh), TValue::Number,
         [](E e, P p) {
             // A group with its own row reads WH straight from that row, as the wh series would.
             // Otherwise WH is summed over the group's members.
             if (e.ownRows(firstField(p)))
                 return aggregates(e, p, [](const TAgg& r, const TScale&) { return r.wh.Text(); });
             return group(e, p, [](const TSqlSum& wh, const TSqlSum&) { return wh.Sum().Text(); });
         }},
        {LOM_SERIES(k_mhg), TValue::Number,
         [](E e, P p) {
             return group(e, p, [](const TSqlSum& wh, const TSqlSum& t) {
                 // Divides the summed t by the summed WH and rounds to whole numbers. A WH sum of
                 // 0 or NULL prints nothing.
                 return (t.Sum() / wh.Sum()).Round(0).Text();
             });
         }},
        {LOM_SERIES(k_t), TValue::Number,
         [](E e, P p) {
             return group(e, p, [](const TSqlSum&, const TSqlSum& t) {
                 // An exact t sum of 12345 gives 12.3450, which rounds to 12.3.
                 return (t.Sum() / TSqlNum::Int(1000)).Round(1).Text();
             });
         }},
        // the group's share of K 1-5 or K 1-7, whole per cent
        {LOM_SERIES(k_ant15), TValue::Number, [](E e, P p) { return shareTexts(e.shares(true, firstField(p), true)); }},
        {LOM_SERIES(k_ant17), TValue::Number, [](E e, P p) { return shareTexts(e.shares(false, firstField(p), true)); }},
    }};
#undef LOM_SERIES
    // A row out of place fails the build here, instead of serving the wrong series at run time.
    static_assert(InTableOrder(table), "every weekly series has its row, in the order of TSeries");
    return table[size_t(id)];
}

QVector<TSeries> TMazObj::AllSeries()
{
    return allOf<TSeries>(SeriesCount);
}

QString TMazObj::Name(TSeries series)
{
    return QString::fromLatin1(seriesDef(series).name);
}

// --- reading a series ------------------------------------------------------------------------

bool TMazObj::NextValue(TSeries key, const QString& param)
{
    // The texts are built on the first call of a pass, then read one per call until they run out.
    const TSeriesDef& s = seriesDef(key);
    if (m_seriesPos < 0) {
        m_series = s.values(*this, param);
        m_seriesPos = 0;
    }
    const bool has = m_seriesPos < m_series.size();
    if (has) {
        const QString v = m_series.at(m_seriesPos++);
        // Both fields are cleared before each value, so nothing is left over from the previous
        // week.
        werttext.clear();
        wert = NaN;
        switch (s.value) {
        case TValue::Number:
            // An empty text stays NaN, so ValueText falls back to the empty werttext.
            wert = v.isEmpty() ? NaN : TextToFloat(v);
            break;
        case TValue::Week:
            werttext = v.left(2) + QLatin1Char('.');
            break;
        case TValue::LoadCode: {
            const int b = v.isEmpty() ? -1 : intArg(v);
            // Codes 0 to 3 pick entries 1 to 4 of WeekLoadCodes. An empty text or a code outside
            // that range gives an empty text.
            werttext = (b >= 0 && b <= 3) ? WeekLoadCodes.value(b + 1) : QString();
            break;
        }
        case TValue::Text:
            werttext = v;
            break;
        }
    } else {
        // the next call starts the series again from its first week
        m_seriesPos = -1;
    }
    if (vergleich) {
        // The comparison object is advanced with the same key and param on every call, so its
        // values stay on the same week. diff is NaN when either side is NaN.
        vergleich->NextValue(key, param);
        diff = (!std::isnan(wert) && !std::isnan(vergleich->wert)) ? wert - vergleich->wert : NaN;
    } else {
        diff = NaN;
    }
    return has;
}

QString TMazObj::ValueText(int decimals) const
{
    if (std::isnan(wert))
        return werttext;
    return FloatToDezText(decimals, wert);
}

int TMazObj::ValueInt() const
{
    // Rounds halves to even, so 2.5 gives 2 and 3.5 gives 4; NaN gives 0.
    return std::isnan(wert) ? 0 : int(RoundHalfEven(wert));
}

QString TMazObj::DiffHtml(int decimals) const
{
    return diffHtml(diff, decimals);
}

QString TMazObj::DiffHtml(double difference, int decimals)
{
    return diffHtml(difference, decimals);
}

QString TMazObj::FirstValue(TSeries key, const QString& param, int decimals)
{
    werteliste.clear();
    // Runs the series to its end, which also resets it for the next pass, and keeps every text in
    // werteliste. It returns the first text, or an empty text when there are no weeks.
    while (NextValue(key, param))
        werteliste << ValueText(decimals);
    return werteliste.isEmpty() ? QString() : werteliste.first();
}
