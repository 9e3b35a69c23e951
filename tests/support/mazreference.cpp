/*
 * Computes an athlete's training figures directly in SQL on the connection m_db, week by week over
 * a period or a macrocycle. Open, or OpenMaz, which first reads the macrocycle's phase dates and
 * reference weights, expands the load steps of the te_ueb entries into the temporary table tmp.
 * buildZf sums these per exercise and week into tmp_zf and its copy tmp_zf2, and the weeks of the
 * period go into tmp_wo, newest numbered 1. KeyFigure returns one named figure over the period,
 * and Series returns one value per week, oldest first. SetComparison opens a second reference and
 * trims both to matching weeks.
 */
#include "mazreference.h"

#include "dates.h"
#include "konst.h"
#include "laststufen.h"
#include "numbers.h"
#include "statistik.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <functional>

namespace {

QString esc(const QString& s)
{
    return TMysqlObj::Escape(s);
}

QString num(qint64 v)
{
    return QString::number(v);
}

// Empty or non-numeric text counts as 0.
int intArg(const QString& text)
{
    return StrToIntDef(text.trimmed(), 0);
}

// The i-th field (counting from 1) of a ';'-separated parameter, normalised to an integer text;
// e.g. "3; 120" with i=2 gives "120", and a missing field gives "0".
QString field(const QString& param, int i)
{
    return num(intArg(param.section(QLatin1Char(';'), i - 1, i - 1)));
}

// Exercises for which this is true use the ...Rei references in scale, all others the ...Sto ones;
// the same numbers form the list of group code 1 in groupCondition.
bool snatch(int exercise)
{
    switch (exercise) {
    case 1: case 2: case 6: case 7: case 8: case 13: case 15: case 18: case 22: case 23:
        return true;
    default:
        return false;
    }
}

// Turns an exercise or group code into a condition on alias.ueb. Codes 101-107, 115, 117 and
// 120-122 stand for ranges, 1 and 3 for fixed lists, and any other code for that one exercise;
// e.g. ("tzf", "104") gives "tzf.ueb>=15 AND tzf.ueb<=17", and ("tzf", "7") gives "tzf.ueb=7".
QString groupCondition(const QString& alias, const QString& code)
{
    const QString u = alias + QStringLiteral(".ueb");
    auto range = [&u](int lo, int hi) { return u + QStringLiteral(">=") + num(lo) + QStringLiteral(" AND ") + u + QStringLiteral("<=") + num(hi); };
    switch (intArg(code)) {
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
    default: return u + QLatin1Char('=') + num(intArg(code));
    }
}

// kByWeek turns the joined rows into one row per week, for series and slopes; kInWeekOrder only
// orders, for queries that sum all weeks into one row.
const QString kByWeek = QStringLiteral(" GROUP BY tmp_wo.wodate ORDER BY tmp_wo.wodate");
const QString kInWeekOrder = QStringLiteral(" ORDER BY tmp_wo.wodate");

// The value of the last attempt above 0, looking at column 3, then 2, then 1; e.g. rei1=950,
// rei2=1000, rei3=0 gives 1000, and all zero gives 0.
QString lastAttempt(const QString& col)
{
    const QString a1 = col + QLatin1Char('1'), a2 = col + QLatin1Char('2'), a3 = col + QLatin1Char('3');
    return QStringLiteral("CASE WHEN ") + a3 + QStringLiteral(">0 THEN ") + a3 + QStringLiteral(" WHEN ") + a2
        + QStringLiteral(">0 THEN ") + a2 + QStringLiteral(" WHEN ") + a1 + QStringLiteral(">0 THEN ") + a1
        + QStringLiteral(" ELSE 0 END");
}

// The best last attempt over the joined rows divided by 10, e.g. 1000 gives 100; NULL when no
// attempt is above 0, so such weeks stay empty.
QString competitionColumn(const QString& col)
{
    const QString x = lastAttempt(col);
    return QStringLiteral("IF(MAX(") + x + QStringLiteral(")=0,NULL,MAX(") + x + QStringLiteral(")/10)");
}

// The group's repetitions (tzf) as a percentage of the repetitions of exercises 1-21 (k15) or
// 1-29, the ranges that shareJoin joins.
QString shareSql(bool k15)
{
    return QStringLiteral("SUM(tzf.wh)/SUM(") + (k15 ? QStringLiteral("tzf15") : QStringLiteral("tzf17"))
        + QStringLiteral(".wh)*100");
}

// Each week is joined to all its exercises in range as alias a, and to tmp_zf2 as tzf only for the
// same exercise when it meets the group condition. So SUM(tzf.wh) covers the group and SUM(a.wh)
// the whole range. The copy tmp_zf2 is used because MySQL and MariaDB do not allow one temporary
// table to be named twice in a query.
QString shareJoin(bool k15, const QString& code)
{
    const QString a = k15 ? QStringLiteral("tzf15") : QStringLiteral("tzf17");
    return QStringLiteral(" FROM tmp_wo LEFT JOIN tmp_zf as ") + a + QStringLiteral(" ON (tmp_wo.wodate=") + a
        + QStringLiteral(".wodate AND ") + a + QStringLiteral(".ueb>=1 AND ") + a + QStringLiteral(".ueb<=")
        + (k15 ? QStringLiteral("21") : QStringLiteral("29")) + QStringLiteral(") LEFT JOIN tmp_zf2 as tzf ON (tmp_wo.wodate=tzf.wodate AND ")
        + a + QStringLiteral(".ueb=tzf.ueb AND ") + groupCondition(QStringLiteral("tzf"), code) + QLatin1Char(')');
}

// Rows with an empty y, weeks the LEFT JOIN found no data for, are left out. x is 1000-nr in every
// query, which grows from the oldest week to the newest because nr counts from the newest week.
double slopeOf(const QVector<QStringList>& rows)
{
    TStatistikObj stat;
    for (const QStringList& r : rows)
        if (!r.value(1).isEmpty())
            stat.AddPoint(TextToFloat(r.value(0)), TextToFloat(r.value(1)));
    return stat.Slope(QStringLiteral("x"), QStringLiteral("y"));
}

// The largest per-week value, with decimals cut off ("12.7" counts as 12); empty weeks count as
// -1, and a best below 1 gives NaN, so a period whose weeks are all 0 or empty reports NaN rather
// than 0.
double maxOfWeeks(const QVector<QStringList>& rows)
{
    int best = -1;
    for (const QStringList& r : rows) {
        const QString v = r.value(1);
        int i = -1;
        if (!v.isEmpty()) {
            bool ok = false;
            i = v.toInt(&ok);
            if (!ok)
                i = int(std::trunc(TextToFloat(v)));
        }
        best = std::max(best, i);
    }
    return best < 1 ? NaN : double(best);
}

// 17 significant digits, so the double reads back from the text to the same value.
QString full(double v)
{
    return QString::number(v, 'g', 17);
}

}  // namespace

TMazReference::TMazReference(const TMysqlObj& like)
{
    // All temporary tables built below are created on m_db and live in its session.
    m_db.ConnectLike(like, like.Host(), false);
}

TMazReference::~TMazReference() = default;

// An SQL suffix that rescales a weight. When the macrocycle differs from the athlete, "ziel" and
// "wk" express it in thousandths of the target or competition reference; e.g. reference 1200 and
// 96 kg give 96/1200*1000 = 80. When both are equal, as in SetComparison's "R" case, "kg" turns
// thousandths back into kg with the copied references. Any other m_bezug gives no suffix.
QString TMazReference::scale(const QString& exercise) const
{
    const bool s = snatch(intArg(exercise));
    if (m_mazid != m_spid) {
        if (m_bezug == QLatin1String("ziel"))
            return QLatin1Char('/') + num(s ? m_zielRei : m_zielSto) + QStringLiteral("*1000");
        if (m_bezug == QLatin1String("wk"))
            return QLatin1Char('/') + num(s ? m_wkRei : m_wkSto) + QStringLiteral("*1000");
        return QString();
    }
    if (m_bezug == QLatin1String("kg"))
        return QLatin1Char('*') + num(s ? m_zielRei : m_zielSto) + QStringLiteral("/1000");
    return QString();
}

QString TMazReference::weekJoinZf(const QString& cond) const
{
    // The condition sits in the ON clause, so weeks without a matching row still appear, with
    // NULLs.
    return QStringLiteral(" FROM tmp_wo LEFT JOIN tmp_zf as tzf ON (tmp_wo.wodate=tzf.wodate AND ") + cond + QLatin1Char(')');
}

// A competition belongs to the seven days from the week's Monday.
QString TMazReference::competitionJoin() const
{
    return QStringLiteral(" FROM tmp_wo LEFT JOIN wk ON (wk.spid=\"") + esc(m_spid)
        + QStringLiteral("\" AND wk.datum>=tmp_wo.wodate AND wk.datum<DATE_ADD(tmp_wo.wodate,INTERVAL 7 DAY) AND "
                         "wk.del=\"N\")");
}

QString TMazReference::entries(const QString& cond) const
{
    // Entries of the athlete and data kind m_spi that are not deleted and lie from m_datvon to
    // m_datbis inclusive; cond is added as given, so callers qualify its columns as needed.
    return QStringLiteral(" FROM te_ueb WHERE spid=\"") + esc(m_spid) + QStringLiteral("\" AND spi=\"") + esc(m_spi)
        + QStringLiteral("\" AND ") + cond + QStringLiteral(" AND del=\"N\" AND wodate>=\"") + esc(m_datvon)
        + QStringLiteral("\" AND wodate<=\"") + esc(m_datbis) + QLatin1Char('"');
}

double TMazReference::number(const QString& sql)
{
    return m_db.QueryFloat(sql);
}

// Every row of the result as texts, fields read from 1 to the column count; an SQL error gives an
// empty list.
QVector<QStringList> TMazReference::rows(const QString& sql)
{
    QVector<QStringList> out;
    m_db.Query(sql);
    if (!m_db.LastError().isEmpty())
        return out;
    const int n = int(m_db.Columns().size());
    while (m_db.Next()) {
        QStringList r;
        for (int i = 1; i <= n; ++i)
            r << m_db.Field(i);
        out << r;
    }
    return out;
}

// Fills base_zf per exercise and week (perWeek) or per exercise over the whole period. wh is
// sg*anz-ug and t is kg/10 times wh. bw is the heaviest weight: (1000+kg)/10 has a fixed width for
// kg 0 to 8999, so the text MAX picks the heaviest row, and subtracting 100 undoes the offset.
// E.g. kg 950 gives "195.0", above kg 900's "190.0", and 195.0-100 = 95. bwsg, bwsganz and bwug
// are taken from that heaviest row's sg, anz and ug.
void TMazReference::buildZf(const QString& base, bool perWeek)
{
    const QString zf = base + QStringLiteral("_zf"), zf2 = base + QStringLiteral("_zf2");
    const QString layout = QStringLiteral(
        " (ueb tinyint(4) NOT NULL default \"0\",wodate date NOT NULL default \"0000-00-00\","
        "wh smallint(6) default NULL,anz smallint(6) default NULL,t double default NULL,mhg double default NULL,"
        "bw double default NULL,bwsg tinyint(4) default NULL,bwsganz tinyint(4) default NULL,"
        "bwug tinyint(4) default NULL,PRIMARY KEY (ueb,wodate),KEY woueb (wodate,ueb)) ENGINE=MyISAM DEFAULT "
        "CHARSET=latin1");
    // IF NOT EXISTS together with TRUNCATE lets buildZf run again in the same session, as
    // removeWeeks and buildTop30 do.
    for (const QString& t : {zf, zf2}) {
        m_db.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + t + layout);
        m_db.Query(QStringLiteral("TRUNCATE ") + t);
    }
    // Data kind "S" copies the weekly sums already stored in ueb, scaling bw and mhg by 1/10;
    // tmp30 is always summed from its own load steps.
    if (m_spi != QLatin1String("S") || base == QLatin1String("tmp30")) {
        m_db.Query(QStringLiteral("INSERT INTO ") + zf
                   + QStringLiteral(
                       " SELECT ueb,wodate,SUM(sg*anz-ug) as wh,SUM(anz) as anz,ROUND(SUM(kg/10*(sg*anz-ug)),1) as t,"
                       "ROUND(SUM(kg/10*(sg*anz-ug))/SUM(sg*anz-ug),1) as mhg,"
                       "SUBSTRING_INDEX(MAX(CONCAT(ROUND((1000+kg)/10,1),\"#\",sg,\"#\",anz)),\"#\",1)-100 as bw,"
                       "SUBSTRING_INDEX(MAX(CONCAT(FLOOR((1000+kg)/10),\"#\",sg,\"#\",anz)),\"#\",-2) as sg,"
                       "SUBSTRING_INDEX(MAX(CONCAT(FLOOR((1000+kg)/10),\"#\",sg,\"#\",anz)),\"#\",-1) as sganz,"
                       "SUBSTRING_INDEX(MAX(CONCAT(FLOOR((1000+kg)/10),\"#\",sg,\"#\",anz,\"#\",ug)),\"#\",-1) as sgug"
                       " FROM ")
                   + base
                   + (perWeek ? QStringLiteral(" WHERE sg*anz-ug>0 GROUP BY ueb,wodate ORDER BY ueb,wodate")
                              : QStringLiteral(" WHERE sg*anz-ug>0 GROUP BY ueb ORDER BY ueb")));
        // Adds, for entries with art=1, the last ';' field of lststbem as wh; INSERT IGNORE keeps
        // a summed row whose (ueb, wodate) key already exists.
        m_db.Query(QStringLiteral("INSERT IGNORE INTO ") + zf
                   + QStringLiteral(" SELECT ueb,wodate,SUM(SUBSTRING_INDEX(lststbem,\";\",-1)),0,0,0,0,0,0,0")
                   + entries(QStringLiteral("art=1")) + QStringLiteral(" GROUP BY wodate,ueb"));
    } else {
        m_db.Query(QStringLiteral("INSERT INTO ") + zf
                   + QStringLiteral(" SELECT ueb,wodate,wh,0,ROUND(wh*mhg/10),ROUND(mhg/10,1),ROUND(bw/10,1),bwsg,"
                                    "bwsganz,0 FROM ueb WHERE spid=\"")
                   + esc(m_spid) + QStringLiteral("\" AND wodate>=\"") + esc(m_datvon) + QStringLiteral("\" AND wodate<=\"")
                   + esc(m_datbis) + QStringLiteral("\" AND spi=\"S\" AND del=\"N\""));
    }
    // The copy serves the second reference in shareJoin and Series' shares.
    m_db.Query(QStringLiteral("INSERT INTO ") + zf2 + QStringLiteral(" SELECT * FROM ") + zf);
}

void TMazReference::Open(const QString& athlete, const QString& exercise, const QString& dataKind,
                         const QString& first, const QString& last)
{
    m_spid = athlete;
    m_ueb = exercise;
    m_spi = dataKind;
    // A '-' marks a date and is converted to a week, and otherwise the text is taken as a week and
    // converted to its date; both forms are kept.
    m_wovon = first.contains(QLatin1Char('-')) ? TMysqlObj::SqlToWeek(first) : first;
    m_datvon = first.contains(QLatin1Char('-')) ? first : TMysqlObj::WeekToSql(first);
    m_wobis = last.contains(QLatin1Char('-')) ? TMysqlObj::SqlToWeek(last) : last;
    m_datbis = last.contains(QLatin1Char('-')) ? last : TMysqlObj::WeekToSql(last);

    m_db.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp (id int(10) unsigned NOT NULL,wodate date NOT "
                              "NULL default \"0000-00-00\",ueb tinyint(4) NOT NULL default 0,kg smallint(6) NOT NULL "
                              "default 0,sg tinyint(4) NOT NULL default 0,anz tinyint(4) NOT NULL default 0,ug tinyint(4) "
                              "NOT NULL default 0,PRIMARY KEY (id),KEY wouebkg (wodate,ueb,kg),KEY uebkg (ueb,kg))"));
    m_db.Query(QStringLiteral("TRUNCATE tmp"));
    // the entries in the order of te_ueb's key, one statement per entry
    QString filter = QStringLiteral("art=0");
    // Exercise "0" takes all exercises.
    if (m_ueb != QLatin1String("0"))
        filter += QStringLiteral(" AND ueb=\"") + esc(m_ueb) + QLatin1Char('"');
    const QVector<QStringList> list = rows(QStringLiteral("SELECT wodate,ueb,lststbem") + entries(filter)
                                           + QStringLiteral(" ORDER BY wodate,tag,te,pos"));
    // Each load step gets the next id in the order of the listing, so ids keep that order;
    // buildTop30 breaks weight ties by id. Entries whose lststbem decodes to no steps insert
    // nothing.
    qint64 id = 0;
    for (const QStringList& en : list) {
        QStringList tuples;
        for (const TLoadStep& s : DecodeLoadSteps(en.value(2)))
            tuples << QStringLiteral("(%1,\"%2\",%3,%4,%5,%6,%7)")
                          .arg(++id)
                          .arg(esc(en.value(0)))
                          .arg(intArg(en.value(1)))
                          .arg(s.kg)
                          .arg(s.sg)
                          .arg(s.anz)
                          .arg(s.ug);
        if (!tuples.isEmpty())
            m_db.Query(QStringLiteral("INSERT INTO tmp VALUES ") + tuples.join(QLatin1Char(',')));
    }
    buildZf(QStringLiteral("tmp"), true);

    m_db.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_wo (wodate date NOT NULL default "
                              "\"0000-00-00\",wo char(7) NOT NULL default \"00/0000\",nr smallint(6) NOT NULL "
                              "default 0,PRIMARY KEY (wodate),KEY nr (nr))"));
    m_db.Query(QStringLiteral("TRUNCATE tmp_wo"));
    QStringList tuples;
    QDate d = QDate::fromString(m_datbis, QStringLiteral("yyyy-MM-dd"));
    const QDate from = QDate::fromString(m_datvon, QStringLiteral("yyyy-MM-dd"));
    // Weeks run backwards from m_datbis in steps of 7 days, numbered from 1; e.g. 2024-01-01 to
    // 2024-01-29 gives nr 1 for 01-29 and nr 5 for 01-01. An unparsable date or a start after the
    // end leaves tmp_wo empty.
    for (int nr = 1; d.isValid() && from.isValid() && d >= from; ++nr, d = d.addDays(-7))
        tuples << QStringLiteral("(\"%1\",\"%2\",%3)").arg(d.toString(Qt::ISODate), WeekOfDate(d)).arg(nr);
    if (!tuples.isEmpty())
        m_db.Query(QStringLiteral("INSERT tmp_wo VALUES ") + tuples.join(QStringLiteral(",\n")));
    // Without the competition week, the last week's load data are removed; its row in tmp_wo
    // stays, so the week is still counted and listed, with empty data.
    if (!m_wkwo)
        removeWeeks(m_wobis, m_wobis);
}

void TMazReference::OpenMaz(const QString& athlete, const QString& exercise, const QString& dataKind,
                            const QString& maz, bool withCompetitionWeek)
{
    m_mazid = maz;
    m_wkwo = withCompetitionWeek;
    const QString id = QStringLiteral("\"") + esc(maz) + QLatin1Char('"');
    // A macrocycle that is not found leaves the phase dates and the period empty.
    const QVector<QStringList> m = rows(QStringLiteral("SELECT abp_von,lap_von,von,bis FROM maz WHERE id=") + id);
    m_abp = m.value(0).value(0);
    m_lap = m.value(0).value(1);
    // Each reference defaults to 1000, which makes scale's /x*1000 a no-op; an empty, zero or
    // negative column also gives 1000, and a decimal is cut, e.g. "120.5" gives 120.
    m_zielRei = m_zielSto = m_wkRei = m_wkSto = 1000;
    const QVector<QStringList> r = rows(QStringLiteral("SELECT ziel_rei,ziel_sto,wk_rei,wk_sto FROM maz_sp WHERE mazid=")
                                        + id + QStringLiteral(" and spid=\"") + esc(athlete) + QLatin1Char('"'));
    if (!r.isEmpty()) {
        int* refs[] = {&m_zielRei, &m_zielSto, &m_wkRei, &m_wkSto};
        for (int i = 0; i < 4; ++i) {
            const int v = r[0].value(i).isEmpty() ? -1 : int(TextToFloat(r[0].value(i)));
            *refs[i] = v > 0 ? v : 1000;
        }
    }
    // von and bis pass as weeks, so Open derives their dates through WeekToSql.
    Open(athlete, exercise, dataKind, TMysqlObj::SqlToWeek(m.value(0).value(2)), TMysqlObj::SqlToWeek(m.value(0).value(3)));
}

void TMazReference::removeWeeks(const QString& first, const QString& last)
{
    const QString cond = QStringLiteral(" WHERE wodate>=\"") + esc(TMysqlObj::WeekToSql(first))
        + QStringLiteral("\" AND wodate<=\"") + esc(TMysqlObj::WeekToSql(last)) + QLatin1Char('"');
    // Rebuilding the sums after deleting from tmp drops those weeks' summed rows. The deletes from
    // tmp_zf and tmp_zf2 then also remove the rows that come straight from te_ueb (art=1) or from
    // ueb ("S"), which no deletion in tmp reaches.
    m_db.Query(QStringLiteral("DELETE FROM tmp") + cond);
    buildZf(QStringLiteral("tmp"), true);
    m_db.Query(QStringLiteral("DELETE FROM tmp_zf") + cond);
    m_db.Query(QStringLiteral("DELETE FROM tmp_zf2") + cond);
}

// The heaviest 30 repetitions of each exercise; of equal weights the
// earlier entry first.
void TMazReference::buildTop30()
{
    // Sorted by exercise, then heaviest first, then earliest id, so each exercise's repetitions
    // are counted from the top.
    const QVector<QStringList> list = rows(QStringLiteral("SELECT id,ueb,wodate,kg,sg,anz,ug,sg*anz-ug as wh FROM tmp "
                                                          "WHERE sg*anz-ug>0 ORDER BY ueb,kg DESC,id"));
    QStringList tuples;
    QString group;
    int c = 0;
    const int n = 30;
    for (const QStringList& r : list) {
        if (r[1] != group) {
            group = r[1];
            c = 0;
        }
        // An exercise that already has 30 repetitions takes no further rows.
        if (c >= n)
            continue;
        const int sg = r[4].toInt(), wh = r[7].toInt();
        int anz = r[5].toInt(), ug = r[6].toInt();
        // A set that fits is taken whole. The one that crosses 30 is cut to k sets, where k grows
        // while c+sg*k stays below 30 and may not exceed anz; ug is dropped. E.g. c=24, sg=3,
        // anz=4: k=2 gives exactly 30. With c=28, sg=5, one set is kept, 33 repetitions in all.
        if (c + wh <= n) {
            c += wh;
        } else {
            int k = 1;
            while (k < anz && c + sg * k < n)
                ++k;
            anz = k;
            ug = 0;
            c = n;
        }
        tuples << QStringLiteral("(%1,%2,\"%3\",%4,%5,%6,%7)").arg(r[0], r[1], r[2], r[3]).arg(sg).arg(anz).arg(ug);
    }
    m_db.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp30 (id int(10) unsigned NOT NULL,ueb tinyint(4) "
                              "NOT NULL default 0,wodate date NOT NULL default \"0000-00-00\",kg smallint(6) NOT NULL "
                              "default 0,sg tinyint(4) NOT NULL default 0,anz tinyint(4) NOT NULL default 0,ug tinyint(4) "
                              "NOT NULL default 0,PRIMARY KEY (id),KEY wouebkg (wodate,ueb,kg),KEY uebkg (ueb,kg))"));
    m_db.Query(QStringLiteral("TRUNCATE tmp30"));
    if (!tuples.isEmpty())
        m_db.Query(QStringLiteral("INSERT tmp30 VALUES ") + tuples.join(QStringLiteral(",\n")));
    // Summed per exercise over the whole period, not per week.
    buildZf(QStringLiteral("tmp30"), false);
}

int TMazReference::k17()
{
    // The number of weeks with wh>0 in exercises 1-29, counted as the rows of the grouped result;
    // weeks without such rows drop out through the WHERE.
    m_db.Query(QStringLiteral("SELECT IFNULL(SUM(wh),0) as wh FROM tmp_wo LEFT JOIN tmp_zf as tzf ON "
                              "(tmp_wo.wodate=tzf.wodate AND tzf.ueb>=1 AND tzf.ueb<=29) WHERE wh>0 Group By tmp_wo.wodate"));
    return int(m_db.AffectedRows());
}

// "glp", "abp" and "lap" split the weeks at m_abp and m_lap, which only OpenMaz sets. "bis_wk" is
// the nr of the newest week with data minus 1, the count of newer weeks without data; the rows
// come newest first. With no data at all it is the week count minus 1. An unknown kind gives 0.
int TMazReference::WeekCount(const QString& kind)
{
    const QString count = QStringLiteral("SELECT COUNT(wo) FROM tmp_wo");
    if (kind == QLatin1String("ges"))
        return m_db.QueryInt(count);
    if (kind == QLatin1String("glp"))
        return m_db.QueryInt(count + QStringLiteral(" WHERE wodate<\"") + esc(m_abp) + QLatin1Char('"'));
    if (kind == QLatin1String("abp"))
        return m_db.QueryInt(count + QStringLiteral(" WHERE wodate>=\"") + esc(m_abp) + QStringLiteral("\" AND wodate<\"")
                             + esc(m_lap) + QLatin1Char('"'));
    if (kind == QLatin1String("lap"))
        return m_db.QueryInt(count + QStringLiteral(" WHERE wodate>=\"") + esc(m_lap) + QLatin1Char('"'));
    if (kind == QLatin1String("k17"))
        return k17();
    if (kind == QLatin1String("bis_wk")) {
        const QString latest = m_db.QueryValue(QStringLiteral("SELECT nr FROM tmp_wo LEFT JOIN tmp_zf as tzf ON "
                                                              "(tmp_wo.wodate=tzf.wodate) WHERE wh>0 GROUP BY tmp_wo.wodate "
                                                              "ORDER BY tmp_wo.wodate DESC"));
        if (!latest.isEmpty())
            return intArg(latest) - 1;
        const int weeks = m_db.QueryInt(QStringLiteral("SELECT MAX(nr) FROM tmp_wo"));
        return weeks > 0 ? weeks - 1 : 0;
    }
    return 0;
}

bool TMazReference::ownRows(const QString& code, const QString& probeSql)
{
    // Only data kind "S" with a group code above 100 can have rows stored under the group code
    // itself; true when the probe yields a number other than 0 or NaN.
    if (m_spi != QLatin1String("S") || intArg(code) <= 100)
        return false;
    const double own = number(probeSql);
    return !std::isnan(own) && own != 0;
}

QString TMazReference::KeyFigure(const QString& name, const QString& param)
{
    // p is the first field of param, the exercise or group code, and second is the second field, a
    // set count or a weight; weeks is the count of loaded weeks from k17, used as divisor.
    const QString p = field(param, 1), second = field(param, 2);
    const QString sc = scale(p);
    const QString zf = QStringLiteral("tmp_zf");
    const QString weeks = num(k17());
    const QString perEx = weekJoinZf(QStringLiteral("ueb=") + p);
    const QString grp = weekJoinZf(groupCondition(QStringLiteral("tzf"), p));
    const QString entryGroup = groupCondition(QStringLiteral("te_ueb"), p);
    const QString top = num(0);
    Q_UNUSED(top);
    static const QStringList top30 = {QStringLiteral("bw30"), QStringLiteral("sg30")};
    // Only the two top-30 figures need tmp30, so it is built for them alone.
    if (top30.contains(name))
        buildTop30();
    // Each figure is a function, so only the requested one runs its queries; an unknown name gives
    // "nan".
    const QHash<QString, std::function<double()>> figures = {
        {"anzte",
         [&] {
             m_db.Query(QStringLiteral("SELECT COUNT(*) as anzueb") + entries(QStringLiteral("ueb>0 AND ueb<30"))
                        + QStringLiteral(" GROUP BY wodate,tag,te HAVING anzueb>0"));
             // The training units (date, day and unit) that have an exercise from 1 to 29, counted
             // as rows, per loaded week; 0 when no week is loaded or the query fails.
             const qint64 units = m_db.LastError().isEmpty() ? m_db.AffectedRows() : 0;
             const int w = k17();
             return w == 0 ? 0.0 : double(units) / double(w);
         }},
        {"anzueb", [&] { return number(QStringLiteral("SELECT COUNT(DISTINCT ueb)") + entries(QStringLiteral("te_ueb.ueb>=1 AND te_ueb.ueb<=29"))); }},
        {"sumanw", [&] { return number(QStringLiteral("SELECT COUNT(ueb)") + entries(QStringLiteral("ueb=") + p)); }},
        {"avganw", [&] { return number(QStringLiteral("SELECT COUNT(ueb)/") + weeks + entries(QStringLiteral("ueb=") + p)); }},
        {"anzk_ueb", [&] { return number(QStringLiteral("SELECT COUNT(DISTINCT ueb)") + entries(entryGroup)); }},
        {"sumk_anw", [&] { return number(QStringLiteral("SELECT COUNT(ueb)") + entries(entryGroup)); }},
        {"avgk_anw", [&] { return number(QStringLiteral("SELECT COUNT(ueb)/") + weeks + entries(entryGroup)); }},
        {"sumwh", [&] { return number(QStringLiteral("SELECT SUM(wh) FROM tmp_zf WHERE ueb=") + p); }},
        {"avgwh", [&] { return number(QStringLiteral("SELECT ROUND(SUM(wh)/") + weeks + QLatin1Char(')') + perEx); }},
        {"regwh", [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,wh") + perEx + QStringLiteral(" WHERE wh>0") + kInWeekOrder)); }},
        {"maxmhg",
         [&] {
             // Weeks with 10 repetitions or fewer are left out, while weeks with NULL wh stay in.
             return number(QStringLiteral("SELECT MAX(ROUND(mhg))") + sc + QStringLiteral(" FROM tmp_zf WHERE (wh>10 or wh is NULL) AND ueb=") + p);
         }},
        {"avgmhg", [&] { return number(QStringLiteral("SELECT SUM(t)/SUM(wh)") + sc + QStringLiteral(" FROM tmp_zf WHERE ueb=") + p); }},
        {"regmhg",
         [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,mhg") + sc + perEx + QStringLiteral(" WHERE mhg>0") + kInWeekOrder)); }},
        {"maxbw", [&] { return number(QStringLiteral("SELECT MAX(bw)") + sc + QStringLiteral(" FROM tmp_zf WHERE ueb=") + p); }},
        {"bwsg",
         [&] {
             // The heaviest weight lifted with exactly second repetitions per set after ug is
             // taken off.
             return number(QStringLiteral("SELECT MAX(kg/10)") + sc + QStringLiteral(" FROM tmp WHERE ueb=") + p
                           + QStringLiteral(" AND sg-ug=") + second);
         }},
        {"maxbwsg", [&] { return number(QStringLiteral("SELECT bwsg FROM tmp_zf WHERE ueb=") + p + QStringLiteral(" ORDER BY bw DESC,wodate")); }},
        {"bw30", [&] { return number(QStringLiteral("SELECT SUM(t)/SUM(wh)") + sc + QStringLiteral(" FROM tmp30_zf WHERE ueb=") + p); }},
        {"avgbw", [&] { return number(QStringLiteral("SELECT AVG(bw)") + sc + QStringLiteral(" FROM tmp_zf WHERE ueb=") + p); }},
        {"regbw",
         [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,bw") + sc + perEx + QStringLiteral(" WHERE mhg>0") + kInWeekOrder)); }},
        {"sumsg",
         [&] { return number(QStringLiteral("SELECT SUM(sg*anz-ug) FROM tmp WHERE ueb=") + p + QStringLiteral(" AND kg=") + second); }},
        {"maxsg", [&] { return number(QStringLiteral("SELECT MAX(sg) FROM tmp WHERE ueb=") + p + QStringLiteral(" AND kg=") + second); }},
        {"avgsg", [&] { return number(QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp WHERE ueb=") + p); }},
        {"regsg",
         [&] {
             return slopeOf(rows(QStringLiteral("SELECT 1000-nr,SUM(sg*anz)/SUM(anz) FROM tmp_wo LEFT JOIN tmp as t ON "
                                                "(tmp_wo.wodate=t.wodate AND ueb=")
                                 + p + QStringLiteral(") WHERE sg*anz>0") + kByWeek));
         }},
        {"sg30", [&] { return number(QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp30 WHERE ueb=") + p); }},
        {"ug", [&] { return number(QStringLiteral("SELECT SUM(ug) FROM tmp WHERE ueb=") + p); }},
        {"sumk_wh",
         [&] {
             const QString own = QStringLiteral("SELECT SUM(wh)") + perEx + kInWeekOrder;
             // For "S" data, sums stored under the group code take precedence over the sum of the
             // group's exercises.
             if (ownRows(p, own))
                 return number(own);
             return number(QStringLiteral("SELECT SUM(wh)") + grp + kInWeekOrder);
         }},
        {"avgk_wh",
         [&] {
             // Returns 0 when no week is loaded, without running the division.
             if (k17() == 0)
                 return 0.0;
             return number(QStringLiteral("SELECT ROUND(SUM(wh)/") + weeks + QLatin1Char(')') + grp + kInWeekOrder);
         }},
        {"regk_wh", [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,SUM(wh)") + grp + kByWeek)); }},
        {"maxk_mhg", [&] { return maxOfWeeks(rows(QStringLiteral("SELECT 1000-nr,ROUND(SUM(t)/SUM(wh))") + grp + kByWeek)); }},
        {"avgk_mhg", [&] { return number(QStringLiteral("SELECT ROUND(SUM(t)/SUM(wh))") + grp + kInWeekOrder); }},
        {"regk_mhg", [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,SUM(t)/SUM(wh)") + grp + kByWeek)); }},
        {"sumk_t", [&] { return number(QStringLiteral("SELECT ROUND(SUM(t)/1000,1)") + grp + kInWeekOrder); }},
        {"avgk_t",
         [&] {
             if (k17() == 0)
                 return 0.0;
             return number(QStringLiteral("SELECT ROUND(SUM(t)/1000/") + weeks + QStringLiteral(",1)") + grp + kInWeekOrder);
         }},
        {"regk_t", [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,SUM(t)/1000") + grp + kByWeek)); }},
        {"maxk_ant15",
         [&] { return maxOfWeeks(rows(QStringLiteral("SELECT 1000-nr,ROUND(") + shareSql(true) + QLatin1Char(')') + shareJoin(true, p) + kByWeek)); }},
        {"avgk_ant15", [&] { return number(QStringLiteral("SELECT ROUND(") + shareSql(true) + QLatin1Char(')') + shareJoin(true, p) + kInWeekOrder); }},
        {"regk_ant15", [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,") + shareSql(true) + shareJoin(true, p) + kByWeek)); }},
        {"maxk_ant17",
         [&] { return maxOfWeeks(rows(QStringLiteral("SELECT 1000-nr,ROUND(") + shareSql(false) + QLatin1Char(')') + shareJoin(false, p) + kByWeek)); }},
        {"avgk_ant17", [&] { return number(QStringLiteral("SELECT ROUND(") + shareSql(false) + QLatin1Char(')') + shareJoin(false, p) + kInWeekOrder); }},
        {"regk_ant17", [&] { return slopeOf(rows(QStringLiteral("SELECT 1000-nr,") + shareSql(false) + shareJoin(false, p) + kByWeek)); }},
        {"wkrei", [&] { return number(QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("rei")) + competitionJoin()); }},
        {"wksto", [&] { return number(QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("sto")) + competitionJoin()); }},
        {"wkzk", [&] { return number(QStringLiteral("SELECT FLOOR(MAX(zk/10))") + competitionJoin()); }},
    };
    auto it = figures.constFind(name);
    return it == figures.constEnd() ? QStringLiteral("nan") : full(it.value()());
}

QStringList TMazReference::Series(const QString& key, const QString& param)
{
    // As in KeyFigure, p is the first field of param and sc the weight scaling for that exercise.
    const QString p = field(param, 1);
    const QString sc = scale(p);
    // Weekly records from wo, one row per week of tmp_wo, oldest first.
    const QString record = QStringLiteral(" FROM tmp_wo LEFT JOIN wo ON (tmp_wo.wodate=wo.wodate AND wo.spid=\"") + esc(m_spid)
        + QStringLiteral("\" AND wo.del=\"N\") ORDER BY tmp_wo.wodate");
    const QString comps = competitionJoin() + QStringLiteral(" GROUP BY wodate ORDER BY wodate");
    const QString agg = weekJoinZf(QStringLiteral("ueb=") + p) + kInWeekOrder;
    const QString grp = weekJoinZf(groupCondition(QStringLiteral("tzf"), p)) + kByWeek;
    // For "S" data with sums stored under the group code, the share divides the group's rows by
    // the stored totals of code 115 or 117; otherwise it uses shareJoin over the exercises.
    auto share = [&](bool k15) {
        const QString a = k15 ? QStringLiteral("tzf15") : QStringLiteral("tzf17");
        if (ownRows(p, QStringLiteral("SELECT SUM(tzf.wh)") + weekJoinZf(QStringLiteral("tzf.ueb=") + p) + kInWeekOrder))
            return QStringLiteral("SELECT ROUND(SUM(tzf.wh)/SUM(") + a + QStringLiteral(".wh)*100) FROM tmp_wo LEFT JOIN tmp_zf as ")
                + a + QStringLiteral(" ON (tmp_wo.wodate=") + a + QStringLiteral(".wodate AND ") + a + QStringLiteral(".ueb=")
                + (k15 ? QStringLiteral("115") : QStringLiteral("117"))
                + QStringLiteral(") LEFT JOIN tmp_zf2 as tzf ON (tmp_wo.wodate=tzf.wodate AND tzf.ueb=") + p + QLatin1Char(')') + kByWeek;
        return QStringLiteral("SELECT ROUND(") + shareSql(k15) + QLatin1Char(')') + shareJoin(k15, p) + kByWeek;
    };
    const QString x = lastAttempt(QStringLiteral("rei")), y = lastAttempt(QStringLiteral("sto"));
    enum { number, text, week, load };
    // Each key names a value kind and a query builder; the kind decides below how each week's
    // first column is written.
    const QHash<QString, std::pair<int, std::function<QString()>>> table = {
        {"wo", {week, [&] { return QStringLiteral("SELECT wo") + record; }}},
        {"wodate", {text, [&] { return QStringLiteral("SELECT tmp_wo.wodate") + record; }}},
        {"wodatum", {text, [&] { return QStringLiteral("SELECT DATE_FORMAT(tmp_wo.wodate,\"%d.%m.\")") + record; }}},
        {"wodatumsa", {text, [&] { return QStringLiteral("SELECT DATE_FORMAT(DATE_ADD(tmp_wo.wodate,INTERVAL 5 DAY),\"%d.%m.\")") + record; }}},
        {"wonr", {number, [&] { return QStringLiteral("SELECT nr") + record; }}},
        {"wklg", {text, [&] { return QStringLiteral("SELECT IF(verletzt=1,\"v\",wklg)") + record; }}},
        {"bel", {load, [&] { return QStringLiteral("SELECT bel") + record; }}},
        {"bel_wklg", {text, [&] { return QStringLiteral("SELECT CONCAT(IFNULL(bel,\"\"),\";\",IFNULL(wklg,\"\"))") + record; }}},
        {"wkrei", {number, [&] { return QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("rei")) + comps; }}},
        {"wksto", {number, [&] { return QStringLiteral("SELECT ") + competitionColumn(QStringLiteral("sto")) + comps; }}},
        {"wkzk", {number, [&] { return QStringLiteral("SELECT MAX(IF(zk>0,zk,NULL))/10") + comps; }}},
        {"wkreistozk",
         {text,
          [&] {
              return QStringLiteral("SELECT CONCAT(IF(MAX(") + x + QStringLiteral(")=0,\"\",MAX(") + x
                  + QStringLiteral(")/1E1),\"/\",IF(MAX(") + y + QStringLiteral(")=0,NULL,MAX(") + y
                  + QStringLiteral(")/1E1),\"/\",MAX(IF(zk>0,zk,0))/1E1)") + comps;
          }}},
        {"wh", {number, [&] { return QStringLiteral("SELECT wh") + agg; }}},
        {"mhg", {number, [&] { return QStringLiteral("SELECT ROUND(mhg") + sc + QLatin1Char(')') + agg; }}},
        {"bw", {number, [&] { return QStringLiteral("SELECT FLOOR(bw") + sc + QLatin1Char(')') + agg; }}},
        {"bwsg", {number, [&] { return QStringLiteral("SELECT bwsg") + agg; }}},
        {"bwsganz", {number, [&] { return QStringLiteral("SELECT bwsganz") + agg; }}},
        {"wh_mhg_bw_sg",
         {text,
          [&] {
              return QStringLiteral("SELECT CONCAT(IFNULL(wh,\"\"),\";\",IFNULL(ROUND(mhg),\"\"),\";\","
                                    "IFNULL(ROUND(bw),\"\"),\";\",IFNULL(bwsg,\"\"),\";\",IFNULL(bwsganz,\"\"))")
                  + agg;
          }}},
        {"bwsg_anz", {text, [&] { return QStringLiteral("SELECT CONCAT(bwsg,\"/\",bwsganz)") + agg; }}},
        {"bwsg_anz_ug", {text, [&] { return QStringLiteral("SELECT CONCAT(bwsg,\";\",bwsganz,\";\",bwug)") + agg; }}},
        {"bw_sg_anz",
         {text,
          [&] {
              return QStringLiteral("SELECT CONCAT(FLOOR(bw") + sc + QStringLiteral("),\"/\",bwsg,IF(bwsganz>1,CONCAT(\"/\",bwsganz),\"\"))") + agg;
          }}},
        {"kg_wh_sg",
         {text,
          [&] {
              return QStringLiteral("SELECT CONCAT(SUM(sg*anz-ug),\"/\",MAX(sg),if(ug>0,CONCAT(\"/-\",ug),\"\")) FROM tmp_wo "
                                    "LEFT JOIN tmp as t ON (tmp_wo.wodate=t.wodate AND ueb=")
                  + p + QStringLiteral(" AND kg=") + field(param, 2) + QLatin1Char(')') + kByWeek;
          }}},
        {"avgsg",
         {number,
          [&] {
              return QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp_wo LEFT JOIN tmp as t ON (tmp_wo.wodate=t.wodate AND ueb=")
                  + p + QLatin1Char(')') + kByWeek;
          }}},
        {"k_wh",
         {number,
          [&] {
              const QString own = weekJoinZf(QStringLiteral("ueb=") + p);
              if (ownRows(p, QStringLiteral("SELECT SUM(wh)") + own + kInWeekOrder))
                  return QStringLiteral("SELECT SUM(wh)") + own + kByWeek;
              return QStringLiteral("SELECT SUM(wh)") + grp;
          }}},
        {"k_mhg", {number, [&] { return QStringLiteral("SELECT ROUND(SUM(t)/SUM(wh))") + grp; }}},
        {"k_t", {number, [&] { return QStringLiteral("SELECT ROUND(SUM(t)/1000,1)") + grp; }}},
        {"k_ant15", {number, [&] { return share(true); }}},
        {"k_ant17", {number, [&] { return share(false); }}},
    };
    auto it = table.constFind(key);
    if (it == table.constEnd())
        return {};
    QStringList out;
    for (const QStringList& r : rows(it.value().second())) {
        const QString v = r.value(0);
        switch (it.value().first) {
        case number:
            // Numbers are written at full precision, and an empty week stays empty.
            out << (v.isEmpty() ? QString() : full(TextToFloat(v)));
            break;
        case week:
            // The first two characters of the week and a dot, e.g. "03/2024" gives "03.".
            out << v.left(2) + QLatin1Char('.');
            break;
        case load: {
            // A bel of 0 to 3 gives item 1 to 4 of WeekLoadCodes; NULL or any other value gives
            // empty text.
            const int b = v.isEmpty() ? -1 : intArg(v);
            out << ((b >= 0 && b <= 3) ? WeekLoadCodes.value(b + 1) : QString());
            // On ties the earliest week is first.
            break;
        }
        default:
            out << v;
        }
    }
    return out;
}

void TMazReference::SetComparison(const QString& maz, const QString& dataKind)
{
    // The comparison is built on m_db's settings and takes this reference's scaling mode and
    // competition-week choice. With "R" it reads the macrocycle's own plan, stored with the
    // macrocycle as athlete and data kind "S", and copies this reference's weights so that scale's
    // "kg" case turns thousandths back into kg.
    m_vergleich = std::make_unique<TMazReference>(m_db);
    TMazReference& v = *m_vergleich;
    v.m_bezug = m_bezug;
    v.m_wkwo = m_wkwo;
    if (dataKind != QLatin1String("R")) {
        v.OpenMaz(m_spid, QStringLiteral("99"), dataKind, maz, m_wkwo);
    } else {
        v.OpenMaz(maz, QStringLiteral("99"), QStringLiteral("S"), maz, m_wkwo);
        v.m_zielRei = m_zielRei;
        v.m_zielSto = m_zielSto;
        v.m_wkRei = m_wkRei;
        v.m_wkSto = m_wkSto;
    }
    // The longer period's start moves forward one week per extra week, so both end in their own
    // last week and span as many weeks; e.g. 12 against 10 weeks moves the 12-week start two weeks
    // later.
    const int g1 = WeekCount(QStringLiteral("ges")), g2 = v.WeekCount(QStringLiteral("ges"));
    TMazReference& longer = g1 > g2 ? *this : v;
    for (int i = std::abs(g1 - g2); i > 0; --i) {
        longer.m_datvon = longer.m_db.NextWeek(longer.m_datvon);
        longer.m_wovon = TMysqlObj::SqlToWeek(longer.m_datvon);
    }
    // Both are opened again with all exercises on the aligned periods.
    Open(m_spid, QStringLiteral("0"), m_spi, m_wovon, m_wobis);
    v.Open(v.m_spid, QStringLiteral("0"), v.m_spi, v.m_wovon, v.m_wobis);
    // Matches the weeks without data at the end: when the comparison has fewer, its weeks from nr
    // b1 to the end are cleared. E.g. b1=2 and b2=0 clear the comparison's two newest weeks. The
    // same is then done the other way with the comparison's new count.
    const int b1 = WeekCount(QStringLiteral("bis_wk"));
    const int b2 = v.WeekCount(QStringLiteral("bis_wk"));
    if (b2 < b1) {
        const QString from = v.m_db.QueryValue(QStringLiteral("SELECT wodate FROM tmp_wo WHERE nr=") + num(b1));
        if (!from.isEmpty())
            v.removeWeeks(TMysqlObj::SqlToWeek(from), v.m_wobis);
    }
    const int b2n = v.WeekCount(QStringLiteral("bis_wk"));
    if (b1 < b2n) {
        const QString from = m_db.QueryValue(QStringLiteral("SELECT wodate FROM tmp_wo WHERE nr=") + num(b2n));
        if (!from.isEmpty())
            removeWeeks(TMysqlObj::SqlToWeek(from), m_wobis);
    }
}
