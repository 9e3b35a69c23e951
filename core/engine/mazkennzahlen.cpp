// The analysis engine's key figures over the period and the comparison with
// a second engine. Every figure is one row of the table in figures(): its
// statement for one exercise or group, the grouped statement that answers
// it for all exercises (or all weeks) at once with the column it reads
// there, and how the rows become the figure. Both statements of a figure
// are written side by side, so they cannot drift apart; a test asks every
// figure through both.

#include "mazobj.h"
#include "mazobj_p.h"
#include "statistik.h"

#include <QHash>

#include <iterator>

using namespace mazsql;

namespace {

// How the rows of a statement become the figure.
enum class TEval {
    Plain,         // the first column of the first row
    UnitsPerWeek,  // the number of rows over the training weeks
    Slope,         // the slope of a column over the week numbers
    MaxOfWeeks,    // the largest weekly value
};

// The grouped statement that holds the figure for every exercise or week.
enum class TRows {
    None,
    Scaled,         // per exercise: SUM(wh), MHG, max. and avg. best weight, scaled
    MaxMhg,         // per exercise: the best weekly MHG
    AvgWh,          // per exercise: WH over the training weeks
    Steps,          // per exercise: average set size, failed repetitions
    Bw30,           // per exercise: the MHG of the heaviest 30 repetitions
    Sg30,           // per exercise: their average set size
    ExerciseWeeks,  // per exercise and week: the weekly aggregates
    BestBySetSize,  // per exercise and set size: the best weight
    GroupPeriod,    // one row per group: its period figures
    GroupWeeks,     // per week: the group's weekly figures
    SharePeriod,    // the group's share of K 1-5 or K 1-7 over the period
    ShareWeeks,     // per week: that share
    Competitions,   // the three competition figures
};

enum : unsigned {
    kTop30 = 1,              // reads the heaviest 30 repetitions
    kOwnRows = 2,            // an ITP's own total row of a group wins
    kZeroWithoutWeeks = 4,   // 0 when the period has no training week
    kK15 = 8,                // the share of K 1-5 (else K 1-7)
};

}  // namespace

struct TMazObj::TArgs {
    QString p;       // the exercise or group: first field of the parameter
    QString second;  // the set size or weight: its second field
    QString scale;   // the scale of weights to the reference (TargetScaleSql)
    QString zf;      // <basis>_zf
};

struct TMazObj::TFigure {
    const char* name;
    TEval eval;
    QString (*single)(TMazObj&, const TArgs&);  // the statement for the one exercise or group
    TRows grouped;  // the statement over all, None when there is none
    int column;     // the column of the grouped rows (a slope's y, a maximum's value)
    int filter;     // ExerciseWeeks: the column that must be above 0
    unsigned flags;
};

// In the order reports list them.
const QVector<TMazObj::TFigure>& TMazObj::figures()
{
    using A = const TArgs&;
    using E = TMazObj&;
    // the training weeks of the load, for the averages per week
    static const auto weeks = [](E e) { return num(e.k17()); };
    static const auto perExercise = [](E e, A a) { return e.weekJoinZf(QStringLiteral("ueb=") + a.p); };
    static const auto groupJoin = [](E e, A a) {
        return e.weekJoinZf(GroupCondition(QStringLiteral("tzf"), a.p));
    };
    static const auto entryGroup = [](A a) { return GroupCondition(QStringLiteral("te_ueb"), a.p); };
    static const QVector<TFigure> table = {
        // entry counts: all live entries of the athlete, data kind and period
        {"anzte", TEval::UnitsPerWeek,
         [](E e, A) {
             return QStringLiteral("SELECT COUNT(*) as anzueb") + e.entriesFrom(QStringLiteral("ueb>0 AND ueb<30"))
                 + QStringLiteral(" GROUP BY wodate,tag,te HAVING anzueb>0");
         },
         TRows::None, 0, 0, 0},
        {"anzueb", TEval::Plain,
         [](E e, A) {
             return QStringLiteral("SELECT COUNT(DISTINCT ueb)")
                 + e.entriesFrom(QStringLiteral("te_ueb.ueb>=1 AND te_ueb.ueb<=29"));
         },
         TRows::None, 0, 0, 0},
        {"sumanw", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT COUNT(ueb)") + e.entriesFrom(QStringLiteral("ueb=") + a.p); },
         TRows::None, 0, 0, 0},
        {"avganw", TEval::Plain,
         [](E e, A a) {
             return QStringLiteral("SELECT COUNT(ueb)/") + weeks(e) + e.entriesFrom(QStringLiteral("ueb=") + a.p);
         },
         TRows::None, 0, 0, 0},
        {"anzk_ueb", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT COUNT(DISTINCT ueb)") + e.entriesFrom(entryGroup(a)); },
         TRows::None, 0, 0, 0},
        {"sumk_anw", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT COUNT(ueb)") + e.entriesFrom(entryGroup(a)); }, TRows::None, 0,
         0, 0},
        {"avgk_anw", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT COUNT(ueb)/") + weeks(e) + e.entriesFrom(entryGroup(a)); },
         TRows::None, 0, 0, 0},

        // exercise figures
        {"sumwh", TEval::Plain,
         [](E, A a) { return QStringLiteral("SELECT SUM(wh) FROM ") + a.zf + QStringLiteral(" WHERE ueb=") + a.p; },
         TRows::Scaled, 0, 0, 0},
        {"avgwh", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT ROUND(SUM(wh)/") + weeks(e) + QLatin1Char(')') + perExercise(e, a); },
         TRows::AvgWh, 0, 0, 0},
        {"regwh", TEval::Slope,
         [](E e, A a) {
             return QStringLiteral("SELECT 1000-nr,wh") + perExercise(e, a) + QStringLiteral(" WHERE wh>0")
                 + inWeekOrder();
         },
         TRows::ExerciseWeeks, 1, 1, 0},
        {"maxmhg", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT MAX(ROUND(mhg))") + a.scale + QStringLiteral(" FROM ") + a.zf
                 + QStringLiteral(" WHERE (wh>10 or wh is NULL) AND ueb=") + a.p;
         },
         TRows::MaxMhg, 0, 0, 0},
        {"avgmhg", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT SUM(t)/SUM(wh)") + a.scale + QStringLiteral(" FROM ") + a.zf
                 + QStringLiteral(" WHERE ueb=") + a.p;
         },
         TRows::Scaled, 1, 0, 0},
        {"regmhg", TEval::Slope,
         [](E e, A a) {
             return QStringLiteral("SELECT 1000-nr,mhg") + a.scale + perExercise(e, a) + QStringLiteral(" WHERE mhg>0")
                 + inWeekOrder();
         },
         TRows::ExerciseWeeks, 3, 2, 0},
        {"maxbw", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT MAX(bw)") + a.scale + QStringLiteral(" FROM ") + a.zf
                 + QStringLiteral(" WHERE ueb=") + a.p;
         },
         TRows::Scaled, 2, 0, 0},
        {"bwsg", TEval::Plain,
         [](E e, A a) {
             return QStringLiteral("SELECT MAX(kg/10)") + a.scale + QStringLiteral(" FROM ") + e.basis
                 + QStringLiteral(" WHERE ueb=") + a.p + QStringLiteral(" AND sg-ug=") + a.second;
         },
         TRows::BestBySetSize, 1, 0, 0},
        {"maxbwsg", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT bwsg FROM ") + a.zf + QStringLiteral(" WHERE ueb=") + a.p
                 + QStringLiteral(" ORDER BY bw DESC");
         },
         TRows::None, 0, 0, 0},
        {"bw30", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT SUM(t)/SUM(wh)") + a.scale + QStringLiteral(" FROM tmp30_zf WHERE ueb=") + a.p;
         },
         TRows::Bw30, 0, 0, kTop30},
        {"avgbw", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT AVG(bw)") + a.scale + QStringLiteral(" FROM ") + a.zf
                 + QStringLiteral(" WHERE ueb=") + a.p;
         },
         TRows::Scaled, 3, 0, 0},
        {"regbw", TEval::Slope,
         [](E e, A a) {
             return QStringLiteral("SELECT 1000-nr,bw") + a.scale + perExercise(e, a) + QStringLiteral(" WHERE mhg>0")
                 + inWeekOrder();
         },
         TRows::ExerciseWeeks, 4, 2, 0},
        {"sumsg", TEval::Plain,
         [](E e, A a) {
             return QStringLiteral("SELECT SUM(sg*anz-ug) FROM ") + e.basis + QStringLiteral(" WHERE ueb=") + a.p
                 + QStringLiteral(" AND kg=") + a.second;
         },
         TRows::None, 0, 0, 0},
        {"maxsg", TEval::Plain,
         [](E e, A a) {
             return QStringLiteral("SELECT MAX(sg) FROM ") + e.basis + QStringLiteral(" WHERE ueb=") + a.p
                 + QStringLiteral(" AND kg=") + a.second;
         },
         TRows::None, 0, 0, 0},
        {"avgsg", TEval::Plain,
         [](E e, A a) {
             return QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM ") + e.basis
                 + QStringLiteral(" WHERE ueb=") + a.p;
         },
         TRows::Steps, 0, 0, 0},
        {"regsg", TEval::Slope,
         [](E e, A a) {
             return QStringLiteral("SELECT 1000-nr,SUM(sg*anz)/SUM(anz) FROM tmp_wo LEFT JOIN ") + e.basis
                 + QStringLiteral(" as t ON (tmp_wo.wodate=t.wodate AND ueb=") + a.p
                 + QStringLiteral(") WHERE sg*anz>0") + byWeek();
         },
         TRows::None, 0, 0, 0},
        {"sg30", TEval::Plain,
         [](E, A a) { return QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp30 WHERE ueb=") + a.p; },
         TRows::Sg30, 0, 0, kTop30},
        {"ug", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT SUM(ug) FROM ") + e.basis + QStringLiteral(" WHERE ueb=") + a.p; },
         TRows::Steps, 1, 0, 0},

        // complex figures of a group (or one exercise)
        {"sumk_wh", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT SUM(wh)") + groupJoin(e, a) + inWeekOrder(); },
         TRows::GroupPeriod, 0, 0, kOwnRows},
        {"avgk_wh", TEval::Plain,
         [](E e, A a) {
             return QStringLiteral("SELECT ROUND(SUM(wh)/") + weeks(e) + QLatin1Char(')') + groupJoin(e, a)
                 + inWeekOrder();
         },
         TRows::GroupPeriod, 1, 0, kZeroWithoutWeeks},
        {"regk_wh", TEval::Slope,
         [](E e, A a) { return QStringLiteral("SELECT 1000-nr,SUM(wh)") + groupJoin(e, a) + byWeek(); },
         TRows::GroupWeeks, 1, 0, 0},
        {"maxk_mhg", TEval::MaxOfWeeks,
         [](E e, A a) { return QStringLiteral("SELECT 1000-nr,ROUND(SUM(t)/SUM(wh))") + groupJoin(e, a) + byWeek(); },
         TRows::GroupWeeks, 2, 0, 0},
        {"avgk_mhg", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT ROUND(SUM(t)/SUM(wh))") + groupJoin(e, a) + inWeekOrder(); },
         TRows::GroupPeriod, 2, 0, 0},
        {"regk_mhg", TEval::Slope,
         [](E e, A a) { return QStringLiteral("SELECT 1000-nr,SUM(t)/SUM(wh)") + groupJoin(e, a) + byWeek(); },
         TRows::GroupWeeks, 3, 0, 0},
        {"sumk_t", TEval::Plain,
         [](E e, A a) { return QStringLiteral("SELECT ROUND(SUM(t)/1000,1)") + groupJoin(e, a) + inWeekOrder(); },
         TRows::GroupPeriod, 3, 0, 0},
        {"avgk_t", TEval::Plain,
         [](E e, A a) {
             return QStringLiteral("SELECT ROUND(SUM(t)/1000/") + weeks(e) + QStringLiteral(",1)") + groupJoin(e, a)
                 + inWeekOrder();
         },
         TRows::GroupPeriod, 4, 0, kZeroWithoutWeeks},
        {"regk_t", TEval::Slope,
         [](E e, A a) { return QStringLiteral("SELECT 1000-nr,SUM(t)/1000") + groupJoin(e, a) + byWeek(); },
         TRows::GroupWeeks, 4, 0, 0},
        {"maxk_ant15", TEval::MaxOfWeeks,
         [](E, A a) {
             return QStringLiteral("SELECT 1000-nr,ROUND(") + shareSql(true) + QLatin1Char(')') + shareJoin(true, a.p)
                 + byWeek();
         },
         TRows::ShareWeeks, 1, 0, kK15},
        {"avgk_ant15", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT ROUND(") + shareSql(true) + QLatin1Char(')') + shareJoin(true, a.p)
                 + inWeekOrder();
         },
         TRows::SharePeriod, 0, 0, kK15},
        {"regk_ant15", TEval::Slope,
         [](E, A a) { return QStringLiteral("SELECT 1000-nr,") + shareSql(true) + shareJoin(true, a.p) + byWeek(); },
         TRows::ShareWeeks, 2, 0, kK15},
        {"maxk_ant17", TEval::MaxOfWeeks,
         [](E, A a) {
             return QStringLiteral("SELECT 1000-nr,ROUND(") + shareSql(false) + QLatin1Char(')') + shareJoin(false, a.p)
                 + byWeek();
         },
         TRows::ShareWeeks, 1, 0, 0},
        {"avgk_ant17", TEval::Plain,
         [](E, A a) {
             return QStringLiteral("SELECT ROUND(") + shareSql(false) + QLatin1Char(')') + shareJoin(false, a.p)
                 + inWeekOrder();
         },
         TRows::SharePeriod, 0, 0, 0},
        {"regk_ant17", TEval::Slope,
         [](E, A a) { return QStringLiteral("SELECT 1000-nr,") + shareSql(false) + shareJoin(false, a.p) + byWeek(); },
         TRows::ShareWeeks, 2, 0, 0},
        // competition figures over all weeks of the period
        {"wkrei", TEval::Plain,
         [](E e, A) { return QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("rei")) + e.competitionJoin(); },
         TRows::Competitions, 0, 0, 0},
        {"wksto", TEval::Plain,
         [](E e, A) { return QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("sto")) + e.competitionJoin(); },
         TRows::Competitions, 1, 0, 0},
        {"wkzk", TEval::Plain, [](E e, A) { return QStringLiteral("SELECT FLOOR(MAX(zk/10))") + e.competitionJoin(); },
         TRows::Competitions, 2, 0, 0},
    };
    return table;
}

const TMazObj::TFigure* TMazObj::figure(const QString& name)
{
    static const QHash<QString, const TFigure*> byName = tableIndex(figures());
    return byName.value(name, nullptr);
}

QStringList TMazObj::KeyFigureNames()
{
    return tableNames(figures());
}

TMazObj::TArgs TMazObj::args(const QString& param) const
{
    TArgs a;
    a.p = firstField(param);
    a.second = secondField(param);
    a.scale = TargetScaleSql(a.p);
    a.zf = basis + QStringLiteral("_zf");
    return a;
}

double TMazObj::KeyFigure(const QString& name, const QString& param)
{
    const TFigure* f = figure(name);
    if (!f)
        return NaN;
    const TArgs a = args(param);
    if ((f->flags & kTop30) && (!m_top30 || m_top30Basis != basis))
        BuildTopN(QStringLiteral("tmp30"), 30, false);
    if ((f->flags & kOwnRows) && spi == QLatin1String("S") && intArg(a.p) > 100) {
        // an ITP may carry the group's total as a row of its own
        const double own = number(QStringLiteral("SELECT SUM(wh)") + weekJoinZf(QStringLiteral("ueb=") + a.p)
                                  + inWeekOrder());
        if (!std::isnan(own) && own != 0)
            return own;
    }
    if ((f->flags & kZeroWithoutWeeks) && k17() == 0)
        return 0;
    double v = NaN;
    if (path != TPath::Single && groupedFigure(*f, a, v))
        return v;
    return singleFigure(*f, a);
}

double TMazObj::singleFigure(const TFigure& f, const TArgs& a)
{
    const QString sql = f.single(*this, a);
    switch (f.eval) {
    case TEval::UnitsPerWeek: {
        db1.Query(sql);
        const qint64 units = db1.LastError().isEmpty() ? db1.AffectedRows() : 0;
        const int weeks = k17();
        return weeks == 0 ? 0.0 : double(units) / double(weeks);
    }
    case TEval::Slope:
        return regression(sql);
    case TEval::MaxOfWeeks:
        return maxOfWeeks(queryRows(sql), 1);
    case TEval::Plain:
        break;
    }
    return number(sql);
}

// The grouped statements by exercise: each column is the expression of the
// figures' own statements, grouped by exercise instead of restricted to one,
// so an exercise without rows has no value, as the aggregate over none is
// NULL. The key names the rows for the load (with what the text depends on).
bool TMazObj::exerciseStatement(int rows, const TArgs& a, QString& key, QString& sql)
{
    switch (TRows(rows)) {
    case TRows::Scaled:
        key = QStringLiteral("zf:") + a.scale;
        sql = QStringLiteral("SELECT ueb,SUM(wh),SUM(t)/SUM(wh)") + a.scale + QStringLiteral(",MAX(bw)") + a.scale
            + QStringLiteral(",AVG(bw)") + a.scale + QStringLiteral(" FROM ") + a.zf + QStringLiteral(" GROUP BY ueb");
        return true;
    case TRows::MaxMhg:
        key = QStringLiteral("maxmhg:") + a.scale;
        sql = QStringLiteral("SELECT ueb,MAX(ROUND(mhg))") + a.scale + QStringLiteral(" FROM ") + a.zf
            + QStringLiteral(" WHERE (wh>10 or wh is NULL) GROUP BY ueb");
        return true;
    case TRows::AvgWh: {
        const QString weeks = num(k17());
        key = QStringLiteral("avgwh:") + weeks;
        sql = QStringLiteral("SELECT tzf.ueb,ROUND(SUM(wh)/") + weeks + QStringLiteral(") FROM tmp_wo JOIN ") + a.zf
            + QStringLiteral(" as tzf ON (tmp_wo.wodate=tzf.wodate) GROUP BY tzf.ueb");
        return true;
    }
    case TRows::Steps:
        key = QStringLiteral("steps");
        sql = QStringLiteral("SELECT ueb,ROUND(SUM(sg*anz)/SUM(anz),1),SUM(ug) FROM ") + basis
            + QStringLiteral(" GROUP BY ueb");
        return true;
    case TRows::Bw30:
        key = QStringLiteral("bw30:") + a.scale;
        sql = QStringLiteral("SELECT ueb,SUM(t)/SUM(wh)") + a.scale + QStringLiteral(" FROM tmp30_zf GROUP BY ueb");
        return true;
    case TRows::Sg30:
        key = QStringLiteral("sg30");
        sql = QStringLiteral("SELECT ueb,ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp30 GROUP BY ueb");
        return true;
    case TRows::ExerciseWeeks:
        // the weeks of every exercise with their WH, MHG (plain and scaled)
        // and best weight; a figure keeps the weeks its filter column selects
        key = QStringLiteral("weeks:") + a.scale;
        sql = QStringLiteral("SELECT tzf.ueb,1000-nr,wh,mhg,mhg") + a.scale + QStringLiteral(",bw") + a.scale
            + QStringLiteral(" FROM tmp_wo JOIN ") + a.zf
            + QStringLiteral(" as tzf ON (tmp_wo.wodate=tzf.wodate) ORDER BY tzf.ueb,tmp_wo.wodate");
        return true;
    case TRows::BestBySetSize:
        // the best weight of every exercise and set size at once
        // MAX(kg)/10 equals MAX(kg/10), but the server keeps all decimals of
        // the scaled value only in this form once the rows are grouped by
        // more than one exercise.
        key = QStringLiteral("bwsg:") + a.scale;
        sql = QStringLiteral("SELECT ueb,sg-ug,MAX(kg)/10") + a.scale + QStringLiteral(" FROM ") + basis
            + QStringLiteral(" GROUP BY ueb,sg-ug");
        return true;
    default:
        return false;
    }
}

bool TMazObj::groupedFigure(const TFigure& f, const TArgs& a, double& value)
{
    const QString& code = a.p;
    switch (f.grouped) {
    case TRows::None:
        return false;
    case TRows::GroupPeriod: {
        // the period figures of a group share one ungrouped statement
        const int w = k17();
        const QString perWeek = w == 0 ? QStringLiteral("NULL") : num(w);
        value = firstValue(weekRows(QStringLiteral("s:") + code + QLatin1Char(':') + num(w),
                                    QStringLiteral("SELECT SUM(wh),ROUND(SUM(wh)/") + perWeek
                                        + QStringLiteral("),ROUND(SUM(t)/SUM(wh)),ROUND(SUM(t)/1000,1),ROUND(SUM(t)/1000/")
                                        + perWeek + QStringLiteral(",1)")
                                        + weekJoinZf(GroupCondition(QStringLiteral("tzf"), code)) + inWeekOrder()),
                           f.column);
        return true;
    }
    case TRows::GroupWeeks:
        value = f.eval == TEval::MaxOfWeeks ? maxOfWeeks(groupWeekRows(code), f.column)
                                            : regression(groupWeekRows(code), f.column);
        return true;
    case TRows::SharePeriod:
        value = shareOfPeriod(f.flags & kK15, code);
        return true;
    case TRows::ShareWeeks: {
        const QVector<QStringList>& rows = shareWeekRows(f.flags & kK15, code);
        value = f.eval == TEval::MaxOfWeeks ? maxOfWeeks(rows, f.column) : regression(rows, f.column);
        return true;
    }
    case TRows::Competitions:
        value = competitionFigure(f.column);
        return true;
    default:
        break;
    }

    QString key, sql;
    exerciseStatement(int(f.grouped), a, key, sql);
    const TExerciseRows* all = exerciseRows(key, sql);
    if (!all)
        return false;
    const QVector<QStringList> rows = all->value(code);
    if (f.grouped == TRows::ExerciseWeeks) {
        QVector<QStringList> points;
        for (const QStringList& r : rows) {
            const QString filter = r.value(f.filter);
            if (filter.isEmpty() || !(filter.toDouble() > 0))
                continue;
            points << QStringList{r.value(0), r.value(f.column)};
        }
        value = regression(points, 1);
        return true;
    }
    QString v;
    if (f.grouped == TRows::BestBySetSize) {
        for (const QStringList& r : rows)
            if (r.value(0) == a.second)
                v = r.value(f.column);
    } else {
        v = rows.value(0).value(f.column);
    }
    value = v.isEmpty() ? NaN : TextToFloat(v);
    return true;
}

// The three competition figures in one statement, kept for the load: each
// column is the figure's own expression over the same join.
double TMazObj::competitionFigure(int column)
{
    if (!m_competitions || m_competitionsSpid != spid) {
        db1.Query(QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("rei")) + QLatin1Char(',')
                  + competitionColumn(QStringLiteral("sto")) + QStringLiteral(",FLOOR(MAX(zk/10))") + competitionJoin());
        const bool row = db1.LastError().isEmpty() && db1.Next();
        for (int i = 0; i < 3; ++i)
            m_competition[i] = row ? db1.FieldFloat(i + 1) : NaN;
        m_competitions = db1.LastError().isEmpty();
        m_competitionsSpid = spid;
    }
    return m_competition[column];
}

double TMazObj::number(const QString& sql)
{
    return db1.QueryFloat(sql);
}

double TMazObj::regression(const QString& sql)
{
    return regression(queryRows(sql), 1);
}

// The slope of column y over the first column (x), rows without y left out.
double TMazObj::regression(const QVector<QStringList>& rows, int y)
{
    TStatistikObj stat;
    for (const QStringList& r : rows)
        if (!r.value(y).isEmpty())
            stat.AddPoint(TextToFloat(r.value(0)), TextToFloat(r.value(y)));
    return stat.Slope(QStringLiteral("x"), QStringLiteral("y"));
}

// The largest weekly value of a column read as an integer (a week without a
// value counts -1); NaN below 1.
double TMazObj::maxOfWeeks(const QVector<QStringList>& rows, int column)
{
    int best = -1;
    for (const QStringList& r : rows) {
        const QString v = r.value(column);
        int i = -1;
        if (!v.isEmpty()) {
            bool ok = false;
            i = v.toInt(&ok);
            if (!ok)
                i = int(std::trunc(TextToFloat(v)));  // a decimal reads as its integer part
        }
        best = std::max(best, i);
    }
    return best < 1 ? NaN : double(best);
}

double TMazObj::firstValue(const QVector<QStringList>& rows, int column)
{
    if (rows.isEmpty() || rows.first().value(column).isEmpty())
        return NaN;
    return TextToFloat(rows.first().value(column));
}

int TMazObj::KeyFigureInt(const QString& name, const QString& param)
{
    const double v = KeyFigure(name, param);
    return std::isnan(v) ? 0 : int(RoundHalfEven(v));
}

QString TMazObj::KeyFigureText(const QString& name, const QString& param, int decimals)
{
    const double v = KeyFigure(name, param);
    return std::isnan(v) ? QString() : FloatToDezText(decimals, v);
}

double TMazObj::KeyFigureDiff(const QString& name, const QString& param)
{
    if (!vergleich)
        return NaN;
    const double c = vergleich->KeyFigure(name, param);
    const double v = KeyFigure(name, param);
    if (std::isnan(c) || std::isnan(v) || c * v == 0)
        return NaN;
    return v - c;
}

QString TMazObj::KeyFigureDiffHtml(const QString& name, const QString& param, int decimals)
{
    return diffHtml(KeyFigureDiff(name, param), decimals);
}

// --- comparison --------------------------------------------------------------------------

void TMazObj::SetComparison(const QString& maz, const QString& dataKind)
{
    vergleich = m_program ? std::make_unique<TMazObj>() : std::make_unique<TMazObj>(db1);
    TMazObj& v = *vergleich;
    v.mazid = maz;
    v.spi = dataKind;
    v.spid = spid;
    v.bezug = bezug;
    v.path = path;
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
    const int g1 = WeekCount(QStringLiteral("ges"));
    const int g2 = v.WeekCount(QStringLiteral("ges"));
    TMazObj& longer = g1 > g2 ? *this : v;
    for (int i = std::abs(g1 - g2); i > 0; --i) {
        longer.datvon = longer.db1.NextWeek(longer.datvon);
        longer.wovon = TMysqlObj::SqlToWeek(longer.datvon);
    }

    Open(spid, QStringLiteral("0"), spi, wovon, wobis);
    // The comparison was loaded a moment ago within this call: its copy of
    // the entries still holds them when its period stayed the same.
    v.m_reuseEntries = true;
    v.Open(v.spid, QStringLiteral("0"), v.spi, v.wovon, v.wobis);
    v.m_reuseEntries = false;

    // equal data ends: both keep the same number of trailing weeks without data
    const int b1 = WeekCount(QStringLiteral("bis_wk"));
    const int b2 = v.WeekCount(QStringLiteral("bis_wk"));
    if (b2 < b1) {
        const QString from = v.db1.QueryValue(QStringLiteral("SELECT wodate FROM tmp_wo WHERE nr=") + num(b1));
        if (!from.isEmpty())
            v.RemoveWeeks(from, v.wobis);
    }
    const int b2n = v.WeekCount(QStringLiteral("bis_wk"));
    if (b1 < b2n) {
        const QString from = db1.QueryValue(QStringLiteral("SELECT wodate FROM tmp_wo WHERE nr=") + num(b2n));
        if (!from.isEmpty())
            RemoveWeeks(from, wobis);
    }
}
