// The analysis engine's weekly series (one value per week of the load, in
// week order) and its look-ups of targets, names and groups. Every series is
// one row of the table in seriesTable(): its statement for one exercise or
// group and, where it has one, the grouped rows over all exercises or weeks
// with the column it reads there. A test asks every series through both.

#include "mazobj.h"
#include "mazobj_p.h"

#include <QHash>

#include <iterator>

using namespace mazsql;

// --- statements shared with the key figures ---------------------------------------------

QString mazsql::shareAlias(bool k15)
{
    return k15 ? QStringLiteral("tzf15") : QStringLiteral("tzf17");
}

QString mazsql::shareSql(bool k15)
{
    return QStringLiteral("SUM(tzf.wh)/SUM(") + shareAlias(k15) + QStringLiteral(".wh)*100");
}

QString mazsql::shareJoin(bool k15, const QString& code)
{
    const QString a = shareAlias(k15);
    return QStringLiteral(" FROM tmp_wo LEFT JOIN tmp_zf as ") + a + QStringLiteral(" ON (tmp_wo.wodate=") + a
        + QStringLiteral(".wodate AND ") + a + QStringLiteral(".ueb>=1 AND ") + a + QStringLiteral(".ueb<=")
        + (k15 ? QStringLiteral("21") : QStringLiteral("29"))
        + QStringLiteral(") LEFT JOIN tmp_zf2 as tzf ON (tmp_wo.wodate=tzf.wodate AND ") + a
        + QStringLiteral(".ueb=tzf.ueb AND ") + TMazObj::GroupCondition(QStringLiteral("tzf"), code) + QLatin1Char(')');
}

QString mazsql::competitionColumn(const QString& col)
{
    const QString x = lastAttempt(col);
    return QStringLiteral("IF(MAX(") + x + QStringLiteral(")=0,NULL,MAX(") + x + QStringLiteral(")/10)");
}

// --- look-ups ------------------------------------------------------------------------------

QString TMazObj::GroupCondition(const QString& alias, const QString& code)
{
    const QString u = alias + QStringLiteral(".ueb");
    auto range = [&u](int lo, int hi) {
        return u + QStringLiteral(">=") + num(lo) + QStringLiteral(" AND ") + u + QStringLiteral("<=") + num(hi);
    };
    const int c = intArg(code);
    switch (c) {
    case 101: return range(1, 5);
    case 102: return range(6, 12);
    case 103: return range(13, 14);
    case 104: return range(15, 17);
    case 105: return range(18, 21);
    case 106: return range(22, 26);
    case 107: return range(27, 29);
    case 115: return range(1, 21);
    case 117: return range(1, 29);
    case 120: return range(30, 45);
    case 121: return range(30, 38);
    case 122: return range(30, 45);
    case 1: return u + QStringLiteral(" IN (1,2,6,7,8,13,15,18,22,23)");
    case 3: return u + QStringLiteral(" IN (3,4,5,9,10,11,12,14,16,17,19,20,21,24,25,26,27,28,29)");
    default:
        // not a group: the one number itself
        return u + QLatin1Char('=') + num(c);
    }
}

QString TMazObj::TargetScaleSql(const QString& exercise) const
{
    const bool snatch = IsSnatchExercise(intArg(exercise));
    const int target = snatch ? ziel_rei : ziel_sto;
    const int result = snatch ? wk_rei : wk_sto;
    if (mazid != spid) {
        if (bezug == QLatin1String("ziel"))
            return QLatin1Char('/') + num(target) + QStringLiteral("*1000");
        if (bezug == QLatin1String("wk"))
            return QLatin1Char('/') + num(result) + QStringLiteral("*1000");
        return QString();
    }
    if (bezug == QLatin1String("kg"))
        return QLatin1Char('*') + num(target) + QStringLiteral("/1000");
    return QString();
}

QString TMazObj::TargetText(const QString& exercise) const
{
    const bool snatch = IsSnatchExercise(intArg(exercise));
    int ref;
    if (bezug == QLatin1String("ziel"))
        ref = snatch ? ziel_rei : ziel_sto;
    else if (bezug == QLatin1String("wk"))
        ref = snatch ? wk_rei : wk_sto;
    else
        return QStringLiteral("kg");
    const int whole = ref / 10;
    return whole == 0 ? QStringLiteral("kg") : num(whole);
}

QString TMazObj::DataKindText() const
{
    if (spi == QLatin1String("I"))
        return QStringLiteral("Ist");
    if (spi == QLatin1String("P"))
        return QStringLiteral("Plan");
    if (spi == QLatin1String("S"))
        return spid == mazid ? QStringLiteral("RO") : QStringLiteral("ITP");
    return QString();
}

QString TMazObj::FullName()
{
    return db1.QueryValue(QStringLiteral("SELECT CONCAT(vorname,\" \",name) FROM sp WHERE spid=\"") + athleteSql()
                          + QLatin1Char('"'));
}

QString TMazObj::LastName()
{
    return db1.QueryValue(QStringLiteral("SELECT name FROM sp WHERE spid=\"") + athleteSql() + QLatin1Char('"'));
}

int TMazObj::Age()
{
    return db1.QueryInt(QStringLiteral("SELECT DATE_FORMAT(\"") + esc(datbis)
                        + QStringLiteral("\",\"%Y\")-DATE_FORMAT(geb,\"%Y\") FROM sp WHERE spid=\"") + athleteSql()
                        + QLatin1Char('"'));
}

QString TMazObj::weekJoinZf(const QString& cond) const
{
    return QStringLiteral(" FROM tmp_wo LEFT JOIN ") + basis + QStringLiteral("_zf as tzf ON (tmp_wo.wodate=tzf.wodate AND ")
        + cond + QLatin1Char(')');
}

QString TMazObj::competitionJoin() const
{
    // A competition belongs to the week of its Monday (a Sunday is day 7).
    // Written as a date range from the Monday, which selects the same rows as
    // computing each competition's Monday but lets the server read only the
    // athlete's competitions of that week through the key (spid, datum).
    // The bounds of the whole period, implied by those of each week, let the
    // server read only the period's competitions instead of all the athlete's
    // competitions once per week.
    QString period;
    if (!m_weeksFrom.isEmpty())
        period = QStringLiteral("wk.datum>=\"") + m_weeksFrom + QStringLiteral("\" AND wk.datum<DATE_ADD(\"")
            + m_weeksTo + QStringLiteral("\",INTERVAL 7 DAY) AND ");
    return QStringLiteral(" FROM tmp_wo LEFT JOIN wk ON (wk.spid=\"") + athleteSql() + QStringLiteral("\" AND ")
        + period
        + QStringLiteral("wk.datum>=tmp_wo.wodate AND wk.datum<DATE_ADD(tmp_wo.wodate,INTERVAL 7 DAY) AND "
                         "wk.del=\"N\")");
}

// An ITP may carry a group's total as a row of its own (an exercise number
// above 100); where it has one, that row is the group's series.
bool TMazObj::complexOwnRows(const QString& code, const QString& probeSql)
{
    if (spi != QLatin1String("S") || intArg(code) <= 100)
        return false;
    const double own = number(probeSql);
    return !std::isnan(own) && own != 0;
}

// --- the series table ------------------------------------------------------------------------

namespace {

// The grouped rows a series can be read from.
enum class TSeriesRows {
    None,
    ExerciseWeeks,  // per exercise and week (ExerciseSeriesRows), column after the week
    GroupWeeks,     // per week of a group (groupWeekRows)
    ShareWeeks,     // per week: the group's share (shareWeekRows)
};

// How the value of a week is read.
enum class TValue {
    Number,
    Text,
    Week,      // "ww." of the week text
    LoadCode,  // the week-load letter of bel
};

}  // namespace

struct TMazObj::TSeriesArgs {
    QString param;
    QString p;      // the exercise or group
    QString scale;  // TargetScaleSql of it
};

struct TMazObj::TSeries {
    const char* name;  // the key
    TValue value;
    QString (*single)(TMazObj&, const TMazObj::TSeriesArgs&);
    TSeriesRows grouped;
    int column;
    bool ownRowsFirst;  // no grouped rows where an ITP holds the group's own row
    bool k15;
};

const QVector<TMazObj::TSeries>& TMazObj::seriesTable()
{
    using A = const TSeriesArgs&;
    using E = TMazObj&;
    // the week record (table wo) of every week
    static const auto weekRecord = [](E e) {
        return QStringLiteral(" FROM tmp_wo LEFT JOIN wo ON (tmp_wo.wodate=wo.wodate AND wo.spid=\"") + e.athleteSql()
            + QStringLiteral("\" AND wo.del=\"N\") ORDER BY tmp_wo.wodate");
    };
    // the competitions of every week
    static const auto comps = [](E e) {
        return e.competitionJoin() + QStringLiteral(" GROUP BY wodate ORDER BY wodate");
    };
    // the weekly aggregates of the exercise
    static const auto aggregates = [](E e, A a) {
        return e.weekJoinZf(QStringLiteral("ueb=") + a.p) + inWeekOrder();
    };
    static const auto groupJoin = [](E e, A a) {
        return e.weekJoinZf(GroupCondition(QStringLiteral("tzf"), a.p)) + byWeek();
    };
    static const auto shareSeries = [](E e, A a, bool k15) {
        const QString a15 = shareAlias(k15);
        const QString code = a.p;
        const QString probe =
            QStringLiteral("SELECT SUM(tzf.wh)") + e.weekJoinZf(QStringLiteral("tzf.ueb=") + code) + inWeekOrder();
        const QString head = QStringLiteral("SELECT ROUND(SUM(tzf.wh)/SUM(") + a15
            + QStringLiteral(".wh)*100) FROM tmp_wo LEFT JOIN tmp_zf as ") + a15 + QStringLiteral(" ON (tmp_wo.wodate=")
            + a15 + QStringLiteral(".wodate AND ");
        if (e.complexOwnRows(code, probe))
            return head + a15 + QStringLiteral(".ueb=") + (k15 ? QStringLiteral("115") : QStringLiteral("117"))
                + QStringLiteral(") LEFT JOIN tmp_zf2 as tzf ON (tmp_wo.wodate=tzf.wodate AND tzf.ueb=") + code
                + QLatin1Char(')') + byWeek();
        return QStringLiteral("SELECT ROUND(") + shareSql(k15) + QLatin1Char(')') + shareJoin(k15, code) + byWeek();
    };
    static const QVector<TSeries> table = {
        // the weeks and their records
        {"wo", TValue::Week, [](E e, A) { return QStringLiteral("SELECT wo") + weekRecord(e); }, TSeriesRows::None, 0,
         false, false},
        {"wodate", TValue::Text, [](E e, A) { return QStringLiteral("SELECT tmp_wo.wodate") + weekRecord(e); },
         TSeriesRows::None, 0, false, false},
        {"wodatum", TValue::Text,
         [](E e, A) { return QStringLiteral("SELECT DATE_FORMAT(tmp_wo.wodate,\"%d.%m.\")") + weekRecord(e); },
         TSeriesRows::None, 0, false, false},
        {"wodatumsa", TValue::Text,
         [](E e, A) {
             return QStringLiteral("SELECT DATE_FORMAT(DATE_ADD(tmp_wo.wodate,INTERVAL 5 DAY),\"%d.%m.\")")
                 + weekRecord(e);
         },
         TSeriesRows::None, 0, false, false},
        {"wonr", TValue::Number, [](E e, A) { return QStringLiteral("SELECT nr") + weekRecord(e); },
         TSeriesRows::None, 0, false, false},
        {"wklg", TValue::Text, [](E e, A) { return QStringLiteral("SELECT IF(verletzt=1,\"v\",wklg)") + weekRecord(e); },
         TSeriesRows::None, 0, false, false},
        {"bel", TValue::LoadCode, [](E e, A) { return QStringLiteral("SELECT bel") + weekRecord(e); },
         TSeriesRows::None, 0, false, false},
        {"bel_wklg", TValue::Text,
         [](E e, A) {
             return QStringLiteral("SELECT CONCAT(IFNULL(bel,\"\"),\";\",IFNULL(wklg,\"\"))") + weekRecord(e);
         },
         TSeriesRows::None, 0, false, false},

        // competitions
        {"wkrei", TValue::Number,
         [](E e, A) { return QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("rei")) + comps(e); },
         TSeriesRows::None, 0, false, false},
        {"wksto", TValue::Number,
         [](E e, A) { return QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("sto")) + comps(e); },
         TSeriesRows::None, 0, false, false},
        {"wkzk", TValue::Number, [](E e, A) { return QStringLiteral("SELECT MAX(IF(zk>0,zk,NULL))/10") + comps(e); },
         TSeriesRows::None, 0, false, false},
        {"wkreistozk", TValue::Text,
         [](E e, A) {
             // divided as doubles so that each part prints as "102.5" or "100"
             const QString x = lastAttempt(QStringLiteral("rei")), y = lastAttempt(QStringLiteral("sto"));
             return QStringLiteral("SELECT CONCAT(IF(MAX(") + x + QStringLiteral(")=0,\"\",MAX(") + x
                 + QStringLiteral(")/1E1),\"/\",IF(MAX(") + y + QStringLiteral(")=0,NULL,MAX(") + y
                 + QStringLiteral(")/1E1),\"/\",MAX(IF(zk>0,zk,0))/1E1)") + comps(e);
         },
         TSeriesRows::None, 0, false, false},

        // one exercise (the grouped rows: see exerciseSeriesRows)
        {"wh", TValue::Number, [](E e, A a) { return QStringLiteral("SELECT wh") + aggregates(e, a); },
         TSeriesRows::ExerciseWeeks, 0, false, false},
        {"mhg", TValue::Number,
         [](E e, A a) { return QStringLiteral("SELECT ROUND(mhg") + a.scale + QLatin1Char(')') + aggregates(e, a); },
         TSeriesRows::ExerciseWeeks, 1, false, false},
        {"bw", TValue::Number,
         [](E e, A a) { return QStringLiteral("SELECT FLOOR(bw") + a.scale + QLatin1Char(')') + aggregates(e, a); },
         TSeriesRows::ExerciseWeeks, 2, false, false},
        {"bwsg", TValue::Number, [](E e, A a) { return QStringLiteral("SELECT bwsg") + aggregates(e, a); },
         TSeriesRows::ExerciseWeeks, 3, false, false},
        {"bwsganz", TValue::Number, [](E e, A a) { return QStringLiteral("SELECT bwsganz") + aggregates(e, a); },
         TSeriesRows::ExerciseWeeks, 4, false, false},
        {"wh_mhg_bw_sg", TValue::Text,
         [](E e, A a) {
             return QStringLiteral("SELECT CONCAT(IFNULL(wh,\"\"),\";\",IFNULL(ROUND(mhg),\"\"),\";\","
                                   "IFNULL(ROUND(bw),\"\"),\";\",IFNULL(bwsg,\"\"),\";\",IFNULL(bwsganz,\"\"))")
                 + aggregates(e, a);
         },
         TSeriesRows::None, 0, false, false},
        {"bwsg_anz", TValue::Text,
         [](E e, A a) { return QStringLiteral("SELECT CONCAT(bwsg,\"/\",bwsganz)") + aggregates(e, a); },
         TSeriesRows::ExerciseWeeks, 5, false, false},
        {"bwsg_anz_ug", TValue::Text,
         [](E e, A a) { return QStringLiteral("SELECT CONCAT(bwsg,\";\",bwsganz,\";\",bwug)") + aggregates(e, a); },
         TSeriesRows::ExerciseWeeks, 6, false, false},
        {"bw_sg_anz", TValue::Text,
         [](E e, A a) {
             return QStringLiteral("SELECT CONCAT(FLOOR(bw") + a.scale
                 + QStringLiteral("),\"/\",bwsg,IF(bwsganz>1,CONCAT(\"/\",bwsganz),\"\"))") + aggregates(e, a);
         },
         TSeriesRows::None, 0, false, false},
        {"kg_wh_sg", TValue::Text,
         [](E e, A a) {
             return QStringLiteral("SELECT CONCAT(SUM(sg*anz-ug),\"/\",MAX(sg),if(ug>0,CONCAT(\"/-\",ug),\"\")) FROM "
                                   "tmp_wo LEFT JOIN ")
                 + e.basis + QStringLiteral(" as t ON (tmp_wo.wodate=t.wodate AND ueb=") + a.p
                 + QStringLiteral(" AND kg=") + secondField(a.param) + QLatin1Char(')') + byWeek();
         },
         TSeriesRows::None, 0, false, false},
        {"avgsg", TValue::Number,
         [](E e, A a) {
             return QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp_wo LEFT JOIN ") + e.basis
                 + QStringLiteral(" as t ON (tmp_wo.wodate=t.wodate AND ueb=") + a.p + QLatin1Char(')') + byWeek();
         },
         TSeriesRows::None, 0, false, false},

        // a group (the grouped rows: groupWeekRows, shareWeekRows)
        {"k_wh", TValue::Number,
         [](E e, A a) {
             const QString own = e.weekJoinZf(QStringLiteral("ueb=") + a.p);
             if (e.complexOwnRows(a.p, QStringLiteral("SELECT SUM(wh)") + own + inWeekOrder()))
                 return QStringLiteral("SELECT SUM(wh)") + own + byWeek();
             return QStringLiteral("SELECT SUM(wh)") + groupJoin(e, a);
         },
         TSeriesRows::GroupWeeks, 1, true, false},
        {"k_mhg", TValue::Number,
         [](E e, A a) { return QStringLiteral("SELECT ROUND(SUM(t)/SUM(wh))") + groupJoin(e, a); },
         TSeriesRows::GroupWeeks, 2, false, false},
        {"k_t", TValue::Number,
         [](E e, A a) { return QStringLiteral("SELECT ROUND(SUM(t)/1000,1)") + groupJoin(e, a); },
         TSeriesRows::GroupWeeks, 5, false, false},
        {"k_ant15", TValue::Number, [](E e, A a) { return shareSeries(e, a, true); }, TSeriesRows::ShareWeeks, 1,
         true, true},
        {"k_ant17", TValue::Number, [](E e, A a) { return shareSeries(e, a, false); }, TSeriesRows::ShareWeeks, 1,
         true, false},
    };
    return table;
}

const TMazObj::TSeries* TMazObj::seriesDef(const QString& key)
{
    static const QHash<QString, const TSeries*> byKey = tableIndex(seriesTable());
    return byKey.value(key, nullptr);
}

QStringList TMazObj::SeriesKeys()
{
    return tableNames(seriesTable());
}

// --- reading a series ------------------------------------------------------------------------

bool TMazObj::NextValue(const QString& key, const QString& param)
{
    const TSeries* s = seriesDef(key);
    bool has = false;
    bool run = true;
    if (!serie_offen) {
        m_seriesPos = -1;
        if (!s) {
            run = false;
        } else if (path != TPath::Single && groupedSeries(*s, param, m_series)) {
            m_seriesPos = 0;
        } else {
            TSeriesArgs a;
            a.param = param;
            a.p = firstField(param);
            a.scale = TargetScaleSql(a.p);
            db1.Query(s->single(*this, a));
        }
    }
    QString v;
    if (m_seriesPos >= 0) {
        has = m_seriesPos < m_series.size();
        if (has)
            v = m_series.at(m_seriesPos++);
    } else {
        if (!db1.LastError().isEmpty())
            run = false;
        if (run)
            has = db1.Next();
        if (has)
            v = db1.Field(1);
    }
    if (has) {
        serie_offen = true;
        werttext.clear();
        wert = NaN;
        switch (s ? s->value : TValue::Number) {
        case TValue::Number:
            wert = v.isEmpty() ? NaN : TextToFloat(v);
            break;
        case TValue::Week:
            werttext = v.left(2) + QLatin1Char('.');
            break;
        case TValue::LoadCode: {
            const int b = v.isEmpty() ? -1 : intArg(v);
            werttext = (b >= 0 && b <= 3) ? WeekLoadCodes.value(b + 1) : QString();
            break;
        }
        case TValue::Text:
            werttext = v;
            break;
        }
    } else {
        serie_offen = false;
        m_seriesPos = -1;
    }
    if (vergleich) {
        vergleich->NextValue(key, param);
        diff = (!std::isnan(wert) && !std::isnan(vergleich->wert)) ? wert - vergleich->wert : NaN;
    } else {
        diff = NaN;
    }
    return has;
}

// The weekly series from rows read for all exercises or all weeks at once;
// false when the series has none (or they could not be read).
bool TMazObj::groupedSeries(const TSeries& s, const QString& param, QStringList& values)
{
    const QString p = firstField(param);
    if (s.ownRowsFirst && spi == QLatin1String("S") && intArg(p) > 100)
        return false;
    switch (s.grouped) {
    case TSeriesRows::None:
        return false;
    case TSeriesRows::GroupWeeks:
    case TSeriesRows::ShareWeeks: {
        const QVector<QStringList>& rows =
            s.grouped == TSeriesRows::ShareWeeks ? shareWeekRows(s.k15, p) : groupWeekRows(p);
        values.clear();
        for (const QStringList& r : rows)
            values << r.value(s.column);
        return true;
    }
    case TSeriesRows::ExerciseWeeks:
        break;
    }
    // An exercise without a row in a week has no value there, as in the
    // series' join.
    const QString scale = TargetScaleSql(p);
    const QStringList* weeks = loadWeeks();
    if (!weeks)
        return false;
    const TExerciseRows* all = exerciseRows(
        QStringLiteral("series:") + scale,
        QStringLiteral("SELECT tzf.ueb,tmp_wo.wodate,wh,ROUND(mhg") + scale + QStringLiteral("),FLOOR(bw") + scale
            + QStringLiteral("),bwsg,bwsganz,CONCAT(bwsg,\"/\",bwsganz),CONCAT(bwsg,\";\",bwsganz,\";\",bwug) FROM tmp_wo "
                             "JOIN ")
            + basis + QStringLiteral("_zf as tzf ON (tmp_wo.wodate=tzf.wodate) ORDER BY tzf.ueb,tmp_wo.wodate"));
    if (!all)
        return false;
    const QVector<QStringList> rows = all->value(p);
    values.clear();
    values.reserve(weeks->size());
    int i = 0;
    for (const QString& week : *weeks) {
        while (i < rows.size() && rows.at(i).value(0) < week)
            ++i;
        values << (i < rows.size() && rows.at(i).value(0) == week ? rows.at(i).value(s.column + 1) : QString());
    }
    return true;
}

QString TMazObj::ValueText(int decimals) const
{
    if (std::isnan(wert))
        return werttext;
    return FloatToDezText(decimals, wert);
}

int TMazObj::ValueInt() const
{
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

QString TMazObj::FirstValue(const QString& key, const QString& param, int decimals)
{
    werteliste.clear();
    while (NextValue(key, param))
        werteliste << ValueText(decimals);
    return werteliste.isEmpty() ? QString() : werteliste.first();
}

// --- the rows of a group per week -------------------------------------------------------------

const QVector<QStringList>& TMazObj::groupWeekRows(const QString& code)
{
    return weekRows(QStringLiteral("w:") + code,
                    QStringLiteral("SELECT 1000-nr,SUM(wh),ROUND(SUM(t)/SUM(wh)) as mhg,SUM(t)/SUM(wh),SUM(t)/1000,"
                                   "ROUND(SUM(t)/1000,1)")
                        + weekJoinZf(GroupCondition(QStringLiteral("tzf"), code)) + byWeek());
}

namespace {
// The groups whose shares are read together, in the columns of sharesSql.
const char* const kShareGroups[] = {"101", "102", "103", "104", "105", "106", "107", "1", "3", "115", "117"};

int shareGroup(const QString& code)
{
    for (int i = 0; i < int(std::size(kShareGroups)); ++i)
        if (code == QLatin1String(kShareGroups[i]))
            return i;
    return -1;
}

// The shares of all those groups in K 1-5 and K 1-7 in one statement: a
// single join over K 1-7 in which the rows of K 1-5 and of a group are picked
// by condition. tmp_zf2 is a copy of tmp_zf, so the row of a group joined
// from it is the row of K 1-5 or K 1-7 itself, and its repetitions are summed
// as whole numbers just the same. Per group and K 1-5 / K 1-7 the rounded
// share and, per week, the share itself.
QString sharesSql(bool perWeek)
{
    QString sql = perWeek ? QStringLiteral("SELECT 1000-nr") : QStringLiteral("SELECT 0");
    for (const char* code : kShareGroups) {
        const QString cond = TMazObj::GroupCondition(QStringLiteral("a"), QString::fromLatin1(code));
        for (const bool k15 : {true, false}) {
            const QString total = k15 ? QStringLiteral("IF(a.ueb<=21,a.wh,NULL)") : QStringLiteral("a.wh");
            const QString part = QStringLiteral("IF(") + (k15 ? QStringLiteral("a.ueb<=21 AND ") : QString())
                + QLatin1Char('(') + cond + QStringLiteral("),a.wh,NULL)");
            const QString share = QStringLiteral("SUM(") + part + QStringLiteral(")/SUM(") + total + QStringLiteral(")*100");
            sql += QStringLiteral(",ROUND(") + share + QLatin1Char(')');
            if (perWeek)
                sql += QLatin1Char(',') + share;
        }
    }
    return sql + QStringLiteral(" FROM tmp_wo LEFT JOIN tmp_zf as a ON (tmp_wo.wodate=a.wodate AND a.ueb>=1 AND a.ueb<=29)")
        + (perWeek ? byWeek() : inWeekOrder());
}
}  // namespace

double TMazObj::shareOfPeriod(bool k15, const QString& code)
{
    const int g = shareGroup(code);
    if (g < 0)
        return number(QStringLiteral("SELECT ROUND(") + shareSql(k15) + QLatin1Char(')') + shareJoin(k15, code)
                      + inWeekOrder());
    return firstValue(weekRows(QStringLiteral("shares"), sharesSql(false)), 1 + 2 * g + (k15 ? 0 : 1));
}

const QVector<QStringList>& TMazObj::shareWeekRows(bool k15, const QString& code)
{
    const QString name = k15 ? QStringLiteral("k_ant15") : QStringLiteral("k_ant17");
    const int g = shareGroup(code);
    if (g >= 0) {
        const QString k = basis + QLatin1Char('|') + name + QLatin1Char(':') + code;
        auto it = m_weekRows.constFind(k);
        if (it != m_weekRows.constEnd())
            return it.value();
        const int c = 1 + 2 * (2 * g + (k15 ? 0 : 1));
        QVector<QStringList> rows;
        for (const QStringList& r : weekRows(QStringLiteral("shares:weeks"), sharesSql(true)))
            rows << QStringList{r.value(0), r.value(c), r.value(c + 1)};
        return m_weekRows.insert(k, rows).value();
    }
    return weekRows(name + QLatin1Char(':') + code, QStringLiteral("SELECT 1000-nr,ROUND(") + shareSql(k15)
                                                        + QStringLiteral(") as ") + name + QLatin1Char(',')
                                                        + shareSql(k15) + shareJoin(k15, code) + byWeek());
}
