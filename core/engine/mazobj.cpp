// The analysis engine: loading the training into its temporary tables, the
// counts of weeks, and the rows of grouped statements it keeps per load. The
// weekly series live in mazserien.cpp, the key figures and the
// comparison in mazkennzahlen.cpp.

#include "mazobj.h"
#include "mazobj_p.h"

#include "inifile.h"
#include "konst.h"
#include "start.h"
#include "statistik.h"
#include "laststufen.h"
#include "dates.h"

#include <QDate>

#include <cmath>
#include <iterator>

using namespace mazsql;

namespace {

// Size at which the step rows collected for tmp are sent (well below the
// server's packet limit).
constexpr int kInsertBatch = 256 * 1024;

QString toWeekText(const QString& s)
{
    return s.contains(QLatin1Char('-')) ? TMysqlObj::SqlToWeek(s) : s;
}

QString toSqlDate(const QString& s)
{
    return s.contains(QLatin1Char('-')) ? s : TMysqlObj::WeekToSql(s);
}

}  // namespace

TMazObj::TMazObj()
{
    // the engine connects like the program's shared connections
    const TLogin login = ReadLogin(IniFile());
    db1.Connect(login.Host, login.User, login.Password, DatabaseName, false);
    db2.Connect(login.Host, login.User, login.Password, DatabaseName, false);
}

TMazObj::TMazObj(const TMysqlObj& like) : m_program(false)
{
    db1.ConnectLike(like, like.Host(), false);
    db2.ConnectLike(like, like.Host(), false);
}

TMazObj::~TMazObj()
{
    // A statement on the shared connection at the end of every analysis: it
    // discards whatever result that connection still holds, so a caller must
    // not free an engine while it steps through a result of Mysql.
    // The engine is often freed with its window, which a repaint must not
    // reach half torn down.
    if (m_program && Mysql() && Mysql()->Connected())
        Mysql()->QueryInDestructor(QStringLiteral("SELECT NOW()"));
}

bool TMazObj::IsSnatchExercise(int exercise)
{
    switch (exercise) {
    case 1: case 2: case 6: case 7: case 8: case 13: case 15: case 18: case 22: case 23:
        return true;
    default:
        return false;
    }
}

QString TMazObj::athleteSql() const
{
    return esc(spid);
}

// --- loading ------------------------------------------------------------------------

void TMazObj::emptyStepTable(const QString& name, bool exerciseFirst)
{
    const QString idCol = QStringLiteral("id int(10) unsigned NOT NULL,");
    const QString woCol = QStringLiteral("wodate date NOT NULL default \"0000-00-00\",");
    const QString uebCol = QStringLiteral("ueb tinyint(4) NOT NULL default 0,");
    emptyTable(name, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + name + QStringLiteral(" (") + idCol
              + (exerciseFirst ? uebCol + woCol : woCol + uebCol)
              + QStringLiteral("kg smallint(6) NOT NULL default 0,sg tinyint(4) NOT NULL default 0,"
                               "anz tinyint(4) NOT NULL default 0,ug tinyint(4) NOT NULL default 0,"
                               "PRIMARY KEY (id),KEY wouebkg (wodate,ueb,kg),KEY uebkg (ueb,kg))"));
}

// Empties one of the engine's temporary tables, creating it when it does not
// exist. A table this engine created is only emptied, since each CREATE ...
// IF NOT EXISTS costs a statement; should a caller have dropped it, the failed
// TRUNCATE (not shown) leads to the creation as before.
void TMazObj::emptyTable(const QString& name, const QString& createSql)
{
    const QString truncate = QStringLiteral("TRUNCATE ") + name;
    if (m_created.contains(name)) {
        const bool show = db1.ShowErrors();
        db1.SetShowErrors(false);
        db1.Query(truncate);
        db1.SetShowErrors(show);
        if (db1.LastError().isEmpty())
            return;
        m_created.remove(name);
    }
    db1.Query(createSql);
    if (db1.LastError().isEmpty())
        m_created.insert(name);
    db1.Query(truncate);
}

void TMazObj::tablesChanged()
{
    m_k17 = -1;
    m_bisWk = -1;
    m_top30 = false;
    m_competitions = false;
    m_weekRows.clear();
    m_exerciseRows.clear();
    m_exerciseAsked.clear();
    m_weeksRead = false;
}

namespace {
QString entriesKey(const QString& spid, const QString& spi, const QString& von, const QString& bis)
{
    return spid + QChar(0) + spi + QChar(0) + von + QChar(0) + bis;
}
}  // namespace

bool TMazObj::entriesCopied() const
{
    return m_entriesValid && m_entriesKey == entriesKey(spid, spi, datvon, datbis);
}

// " FROM ... WHERE <cond>" over the live entries of the athlete, data kind and
// period: the load's copy when it holds them, else te_ueb itself. The copy
// carries te_ueb's column types, so every expression yields the same there.
QString TMazObj::entriesFrom(const QString& cond) const
{
    if (entriesCopied())
        return QStringLiteral(" FROM tmp_teueb AS te_ueb WHERE ") + cond;
    return QStringLiteral(" FROM te_ueb WHERE spid=\"") + athleteSql() + QStringLiteral("\" AND spi=\"") + esc(spi)
        + QStringLiteral("\" AND ") + cond + QStringLiteral(" AND del=\"N\" AND wodate>=\"") + esc(datvon)
        + QStringLiteral("\" AND wodate<=\"") + esc(datbis) + QLatin1Char('"');
}

// One read of te_ueb per load. Its key (spid, wodate, ...) bounds the read to
// the athlete's period but not to the data kind or kind of entry, so the
// exercise entries, the AMKT entries and the entry counts would each read the
// same rows again. The copy keeps te_ueb's row order (insertion order of a
// table without deletions) and so the numbering of the steps.
void TMazObj::copyEntries()
{
    m_entriesValid = false;
    if (!m_entriesTable) {
        db1.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_teueb ENGINE=MyISAM SELECT wodate,tag,te,"
                                 "ueb,art,lststbem FROM te_ueb LIMIT 0"));
        if (!db1.LastError().isEmpty())
            return;
        m_entriesTable = true;
    }
    db1.Query(QStringLiteral("TRUNCATE tmp_teueb"));
    if (!db1.LastError().isEmpty())
        return;
    db1.Query(QStringLiteral("INSERT INTO tmp_teueb SELECT wodate,tag,te,ueb,art,lststbem FROM te_ueb WHERE spid=\"")
              + athleteSql() + QStringLiteral("\" AND spi=\"") + esc(spi) + QStringLiteral("\" AND del=\"N\" AND wodate>=\"")
              + esc(datvon) + QStringLiteral("\" AND wodate<=\"") + esc(datbis) + QLatin1Char('"'));
    if (!db1.LastError().isEmpty())
        return;
    m_entriesValid = true;
    m_entriesKey = entriesKey(spid, spi, datvon, datbis);
}

namespace {
bool fits(int v, int limit)
{
    return v >= 0 && v < limit;
}
QString digits(int v, int width)
{
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}
}  // namespace

// The steps go into <basis> numbered 1, 2, 3, ... in entry order. Every
// statement and every value the server parses costs far more than a row, and
// a year holds thousands of steps: so each entry travels as one row with its
// steps as fixed-width digits, and one statement spreads them into <basis>
// in id order. Values that would not fit their width (none the notation can
// give) travel as plain tuples instead.
void TMazObj::insertSteps(const QVector<TStepEntry>& entries)
{
    bool fixedWidth = true;
    int most = 0;
    for (const TStepEntry& en : entries) {
        most = std::max(most, int(en.steps.size()));
        for (const TLoadStep& st : en.steps)
            fixedWidth = fixedWidth && fits(st.kg, 10000) && fits(st.sg, 100) && fits(st.anz, 100) && fits(st.ug, 10);
    }
    if (entries.isEmpty())
        return;
    const QString table = fixedWidth ? QStringLiteral("tmp_steps") : basis;
    if (fixedWidth) {
        emptyTable(QStringLiteral("tmp_steps"),
                   QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_steps (id int(10) unsigned NOT NULL,"
                                  "wodate char(10) NOT NULL,ueb int(11) NOT NULL,n int(11) NOT NULL,d text NOT NULL)"));
        if (m_stepNumbers == 0)
            db1.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_stepnr (k int(10) unsigned NOT NULL,"
                                     "PRIMARY KEY (k))"));
        if (most > m_stepNumbers) {
            QStringList ks;
            for (int k = m_stepNumbers; k < most; ++k)
                ks << QLatin1Char('(') + num(k) + QLatin1Char(')');
            db1.Query(QStringLiteral("INSERT INTO tmp_stepnr VALUES ") + ks.join(QLatin1Char(',')));
            if (db1.LastError().isEmpty())
                m_stepNumbers = most;
        }
    }
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ");
    QString ins;
    qint64 id = 0;
    for (const TStepEntry& en : entries) {
        if (fixedWidth) {
            QString d;
            d.reserve(9 * int(en.steps.size()));
            for (const TLoadStep& st : en.steps)
                d += digits(st.kg, 4) + digits(st.sg, 2) + digits(st.anz, 2) + digits(st.ug, 1);
            ins += (ins.isEmpty() ? head : QStringLiteral(",")) + QLatin1Char('(') + num(id + 1)
                + QStringLiteral(",\"") + en.wodate + QStringLiteral("\",") + en.exNo + QLatin1Char(',')
                + num(en.steps.size()) + QStringLiteral(",\"") + d + QStringLiteral("\")");
            id += en.steps.size();
        } else {
            for (const TLoadStep& st : en.steps)
                ins += (ins.isEmpty() ? head : QStringLiteral(",")) + QLatin1Char('(') + num(++id)
                    + QStringLiteral(",\"") + en.wodate + QStringLiteral("\",") + en.exNo + QLatin1Char(',')
                    + num(st.kg) + QLatin1Char(',') + num(st.sg) + QLatin1Char(',') + num(st.anz) + QLatin1Char(',')
                    + num(st.ug) + QLatin1Char(')');
        }
        if (ins.size() > kInsertBatch) {
            db1.Query(ins);
            ins.clear();
        }
    }
    if (!ins.isEmpty())
        db1.Query(ins);
    if (fixedWidth)
        db1.Query(QStringLiteral("INSERT INTO ") + basis
                  + QStringLiteral(" SELECT s.id+n.k,s.wodate,s.ueb,SUBSTRING(s.d,9*n.k+1,4),SUBSTRING(s.d,9*n.k+5,2),"
                                   "SUBSTRING(s.d,9*n.k+7,2),SUBSTRING(s.d,9*n.k+9,1) FROM tmp_steps s JOIN tmp_stepnr n "
                                   "ON n.k<s.n ORDER BY s.id,n.k"));
}

void TMazObj::Open(const QString& athlete, const QString& exercise, const QString& dataKind,
                   const QString& first, const QString& last)
{
    serie_offen = false;
    spid = athlete;
    ueb = exercise;
    spi = dataKind;
    wovon = toWeekText(first);
    datvon = toSqlDate(first);
    wobis = toWeekText(last);
    datbis = toSqlDate(last);

    emptyStepTable(basis, false);
    tablesChanged();
    if (!(m_reuseEntries && entriesCopied()))
        copyEntries();

    // The exercise entries in the order of te_ueb's key (the copy keeps it),
    // numbered over all steps of this load.
    QString filter = QStringLiteral(" AND art=0");
    if (ueb != QLatin1String("0"))
        filter += QStringLiteral(" AND ueb=\"") + esc(ueb) + QLatin1Char('"');
    TMysqlObj& reader = entriesCopied() ? db1 : db2;
    reader.Query(QStringLiteral("SELECT wodate,ueb,lststbem") + entriesFrom(filter.mid(5)));
    QVector<TStepEntry> entries;
    if (reader.LastError().isEmpty()) {
        // The step fields are parsed to numbers, so a damaged entry text can
        // neither break nor alter a statement.
        while (reader.Next()) {
            TStepEntry en{esc(reader.Field(1)), num(intArg(reader.Field(2))), DecodeLoadSteps(reader.Field(3))};
            if (!en.steps.isEmpty())
                entries << en;
        }
    }
    insertSteps(entries);

    BuildZf(basis, true);

    emptyTable(QStringLiteral("tmp_wo"),
               QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_wo (wodate date NOT NULL default "
                              "\"0000-00-00\",wo char(7) NOT NULL default \"00/0000\",nr smallint(6) NOT NULL "
                              "default 0,PRIMARY KEY (wodate),KEY nr (nr))"));
    QStringList tuples;
    QDate d = QDate::fromString(datbis, QStringLiteral("yyyy-MM-dd"));
    // a period without a readable start has no weeks: walking back towards
    // it would never end
    const QDate from = QDate::fromString(datvon, QStringLiteral("yyyy-MM-dd"));
    int nr = 1;
    m_weeksFrom.clear();
    m_weeksTo.clear();
    while (d.isValid() && from.isValid()) {
        const QString text = d.toString(QStringLiteral("yyyy-MM-dd"));
        if (d < from)
            break;
        if (m_weeksTo.isEmpty())
            m_weeksTo = text;
        m_weeksFrom = text;
        tuples << QStringLiteral("(\"") + text + QStringLiteral("\",\"") + WeekOfDate(d) + QStringLiteral("\",")
                + num(nr++) + QLatin1Char(')');
        d = d.addDays(-7);
    }
    if (!tuples.isEmpty())
        db1.Query(QStringLiteral("INSERT tmp_wo VALUES ") + tuples.join(QStringLiteral(",\n")));
    tablesChanged();

    if (!wkwo)
        RemoveWeeks(wobis, wobis);
}

void TMazObj::OpenMaz(const QString& athlete, const QString& exercise, const QString& dataKind,
                      const QString& maz, bool withCompetitionWeek)
{
    serie_offen = false;
    mazid = maz;
    wkwo = withCompetitionWeek;
    const QString id = QStringLiteral("\"") + esc(mazid) + QLatin1Char('"');
    // the macrocycle's phases and period in one statement
    QString von, bis;
    abp_von.clear();
    lap_von.clear();
    db1.Query(QStringLiteral("SELECT abp_von,lap_von,von,bis FROM maz WHERE id=") + id);
    if (db1.LastError().isEmpty() && db1.Next()) {
        abp_von = db1.Field(1);
        lap_von = db1.Field(2);
        von = db1.Field(3);
        bis = db1.Field(4);
    }

    ziel_rei = ziel_sto = wk_rei = wk_sto = 1000;
    db1.Query(QStringLiteral("SELECT ziel_rei,ziel_sto,wk_rei,wk_sto FROM maz_sp WHERE mazid=") + id
              + QStringLiteral(" and spid=\"") + esc(athlete) + QLatin1Char('"'));
    if (db1.LastError().isEmpty() && db1.Next()) {
        int* refs[] = {&ziel_rei, &ziel_sto, &wk_rei, &wk_sto};
        for (int i = 0; i < 4; ++i) {
            const int v = db1.FieldInt(i + 1);
            *refs[i] = v > 0 ? v : 1000;
        }
    }
    Open(athlete, exercise, dataKind, TMysqlObj::SqlToWeek(von), TMysqlObj::SqlToWeek(bis));
}

void TMazObj::BuildZf(const QString& base, bool perWeek)
{
    const QString zf = base + QStringLiteral("_zf");
    const QString zf2 = base + QStringLiteral("_zf2");
    const QString layout = QStringLiteral(
        " (ueb tinyint(4) NOT NULL default \"0\",wodate date NOT NULL default \"0000-00-00\","
        "wh smallint(6) default NULL,anz smallint(6) default NULL,t double default NULL,mhg double default NULL,"
        "bw double default NULL,bwsg tinyint(4) default NULL,bwsganz tinyint(4) default NULL,"
        "bwug tinyint(4) default NULL,PRIMARY KEY (ueb,wodate),KEY woueb (wodate,ueb)) ENGINE=MyISAM DEFAULT "
        "CHARSET=latin1");
    emptyTable(zf, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + zf + layout);
    const QString period = QStringLiteral(" AND wodate>=\"") + esc(datvon) + QStringLiteral("\" AND wodate<=\"")
        + esc(datbis) + QLatin1Char('"');
    if (spi != QLatin1String("S") || base == QLatin1String("tmp30")) {
        db1.Query(QStringLiteral("INSERT INTO ") + zf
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
        db1.Query(QStringLiteral("INSERT IGNORE INTO ") + zf
                  + QStringLiteral(" SELECT ueb,wodate,SUM(SUBSTRING_INDEX(lststbem,\";\",-1)),0,0,0,0,0,0,0")
                  + entriesFrom(QStringLiteral("art=1")) + QStringLiteral(" GROUP BY wodate,ueb"));
    } else {
        db1.Query(QStringLiteral("INSERT INTO ") + zf
                  + QStringLiteral(" SELECT ueb,wodate,wh,0,ROUND(wh*mhg/10),ROUND(mhg/10,1),ROUND(bw/10,1),bwsg,"
                                   "bwsganz,0 FROM ueb WHERE spid=\"")
                  + athleteSql() + QLatin1Char('"') + period + QStringLiteral(" AND spi=\"S\" AND del=\"N\""));
    }
    emptyTable(zf2, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + zf2 + layout);
    db1.Query(QStringLiteral("INSERT INTO ") + zf2 + QStringLiteral(" SELECT * FROM ") + zf);
    m_exerciseRows.clear();
    m_exerciseAsked.clear();
    if (base == QLatin1String("tmp30"))
        m_top30 = false;
    else if (base == basis)
        tablesChanged();
    if (base != QLatin1String("tmp30")) {
        uebliste.clear();
        db1.Query(QStringLiteral("SELECT DISTINCT ueb FROM ") + zf + QStringLiteral(" WHERE ueb<100 ORDER BY ueb"));
        if (db1.LastError().isEmpty())
            while (db1.Next())
                uebliste << db1.Field(1);
    }
}

void TMazObj::BuildTopN(const QString& name, int n, bool perWeek)
{
    struct Row {
        QString id, ueb, wodate;
        int kg, sg, anz, ug;
    };
    db1.Query(QStringLiteral("SELECT id,ueb,wodate,kg,sg,anz,ug,sg*anz-ug as wh FROM ") + basis
              + (perWeek ? QStringLiteral(" WHERE sg*anz-ug>0 ORDER BY ueb,wodate,kg DESC")
                         : QStringLiteral(" WHERE sg*anz-ug>0 ORDER BY ueb,kg DESC")));
    QStringList tuples;
    if (db1.LastError().isEmpty()) {
        QString group;
        int c = 0;
        while (db1.Next()) {
            // most rows lie beyond the first n repetitions of their group:
            // only the group is read for them
            const QString exNo = db1.Field(2), wodate = perWeek ? db1.Field(3) : QString();
            const QString g = perWeek ? exNo + QLatin1Char('|') + wodate : exNo;
            if (g != group) {
                group = g;
                c = 0;
            }
            if (c >= n)
                continue;
            const int sg = db1.FieldInt(5);
            int anz = db1.FieldInt(6);
            int ug = db1.FieldInt(7);
            const int wh = db1.FieldInt(8);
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
            tuples << QLatin1Char('(') + num(intArg(db1.Field(1))) + QLatin1Char(',') + num(intArg(exNo))
                    + QStringLiteral(",\"") + esc(perWeek ? wodate : db1.Field(3)) + QStringLiteral("\",")
                    + num(db1.FieldInt(4))
                    + QLatin1Char(',') + num(sg) + QLatin1Char(',') + num(anz) + QLatin1Char(',') + num(ug)
                    + QLatin1Char(')');
        }
    }
    emptyStepTable(name, true);
    if (!tuples.isEmpty())
        db1.Query(QStringLiteral("INSERT ") + name + QStringLiteral(" VALUES ") + tuples.join(QStringLiteral(",\n")));
    BuildZf(name, perWeek);
    if (name == QLatin1String("tmp30")) {
        m_top30 = n == 30 && !perWeek;
        m_top30Basis = basis;
    }
}

void TMazObj::RemoveWeeks(const QString& first, const QString& last)
{
    const QString cond = QStringLiteral(" WHERE wodate>=\"") + esc(toSqlDate(first))
        + QStringLiteral("\" AND wodate<=\"") + esc(toSqlDate(last)) + QLatin1Char('"');
    db1.Query(QStringLiteral("DELETE FROM ") + basis + cond);
    BuildZf(basis, true);
    db1.Query(QStringLiteral("DELETE FROM ") + basis + QStringLiteral("_zf") + cond);
    db1.Query(QStringLiteral("DELETE FROM ") + basis + QStringLiteral("_zf2") + cond);
    tablesChanged();
}

int TMazObj::WeekCount(const QString& kind)
{
    const QString count = QStringLiteral("SELECT COUNT(wo) FROM tmp_wo");
    if (kind == QLatin1String("ges"))
        return db1.QueryInt(count);
    if (kind == QLatin1String("glp"))
        return db1.QueryInt(count + QStringLiteral(" WHERE wodate<\"") + esc(abp_von) + QLatin1Char('"'));
    if (kind == QLatin1String("abp"))
        return db1.QueryInt(count + QStringLiteral(" WHERE wodate>=\"") + esc(abp_von)
                            + QStringLiteral("\" AND wodate<\"") + esc(lap_von) + QLatin1Char('"'));
    if (kind == QLatin1String("lap"))
        return db1.QueryInt(count + QStringLiteral(" WHERE wodate>=\"") + esc(lap_von) + QLatin1Char('"'));
    if (kind == QLatin1String("k17")) {
        if (m_k17 >= 0 && m_k17Basis == basis)
            return m_k17;
        db1.Query(QStringLiteral("SELECT IFNULL(SUM(wh),0) as wh FROM tmp_wo LEFT JOIN ") + basis
                  + QStringLiteral("_zf as tzf ON (tmp_wo.wodate=tzf.wodate AND tzf.ueb>=1 AND tzf.ueb<=29) WHERE "
                                   "wh>0 Group By tmp_wo.wodate"));
        if (!db1.LastError().isEmpty())
            return 0;
        m_k17 = int(db1.AffectedRows());
        m_k17Basis = basis;
        return m_k17;
    }
    if (kind == QLatin1String("bis_wk")) {
        if (m_bisWk >= 0 && m_bisWkBasis == basis)
            return m_bisWk;
        // the latest week with repetitions: its first row suffices
        const QString latest = db1.QueryValue(
            QStringLiteral("SELECT nr FROM tmp_wo LEFT JOIN ") + basis
            + QStringLiteral("_zf as tzf ON (tmp_wo.wodate=tzf.wodate) WHERE wh>0 ORDER BY tmp_wo.wodate DESC LIMIT 1"));
        int result;
        if (!latest.isEmpty()) {
            result = intArg(latest) - 1;
        } else {
            const int weeks = db1.QueryInt(QStringLiteral("SELECT MAX(nr) FROM tmp_wo"));
            result = weeks > 0 ? weeks - 1 : 0;
        }
        if (db1.LastError().isEmpty()) {
            m_bisWk = result;
            m_bisWkBasis = basis;
        }
        return result;
    }
    return 0;
}

int TMazObj::k17()
{
    return WeekCount(QStringLiteral("k17"));
}

void TMazObj::DistinctWeights(QStringList& list, const QString& exercise)
{
    db1.Query(QStringLiteral("SELECT DISTINCT kg FROM ") + basis + QStringLiteral(" WHERE ueb=\"")
              + num(intArg(exercise)) + QStringLiteral("\" ORDER BY kg DESC"));
    if (!db1.LastError().isEmpty())
        return;
    while (db1.Next()) {
        const QString kg = db1.Field(1);
        if (!list.contains(kg))
            list << kg;
    }
}

QString TMazObj::MazAt(const QString& date)
{
    if (!mazid.isEmpty())
        return mazid;
    if (date.isEmpty())
        return QString();
    const QString d = esc(date.contains(QLatin1Char('/')) ? TMysqlObj::WeekToSql(date) : date);
    // On a connection that leaves db1's open series alone: the shared one for
    // an engine of the program, else the engine's second connection.
    TMysqlObj& db = m_program && Mysql() && Mysql()->Connected() ? *Mysql() : db2;
    return db.QueryValue(QStringLiteral("SELECT mazid FROM maz_sp LEFT JOIN maz ON (maz_sp.mazid=maz.id) WHERE "
                                         "maz_sp.del=\"N\" AND spid=\"")
                          + athleteSql() + QStringLiteral("\" AND von<=\"") + d + QStringLiteral("\" AND bis>=\"")
                          + d + QLatin1Char('"'));
}

QString TMazObj::MazTitle()
{
    if (mazid.isEmpty())
        return wovon + QStringLiteral(" - ") + wobis;
    return db1.QueryValue(QStringLiteral("SELECT bez FROM maz WHERE id=\"") + esc(mazid) + QLatin1Char('"'));
}

QString TMazObj::MazShortTitle()
{
    if (mazid.isEmpty())
        return wovon + QStringLiteral(" - ") + wobis;
    return db1.QueryValue(QStringLiteral("SELECT kbez FROM maz WHERE id=\"") + esc(mazid) + QLatin1Char('"'));
}

QVector<QStringList> TMazObj::queryRows(const QString& sql)
{
    QVector<QStringList> rows;
    db1.Query(sql);
    if (!db1.LastError().isEmpty())
        return rows;
    const int n = int(db1.Columns().size());
    while (db1.Next()) {
        QStringList r;
        r.reserve(n);
        for (int i = 1; i <= n; ++i)
            r << db1.Field(i);
        rows << r;
    }
    return rows;
}

const TMazObj::TExerciseRows* TMazObj::exerciseRows(const QString& key, const QString& sql)
{
    const QString k = basis + QLatin1Char('|') + key;
    auto it = m_exerciseRows.constFind(k);
    if (it != m_exerciseRows.constEnd())
        return &it.value();
    // A caller asking for one exercise only (the load-level analysis) is
    // better served by the statement of that one: the rows of all are read
    // from the second request on.
    if (path == TPath::Auto && !m_exerciseAsked.contains(k)) {
        m_exerciseAsked.insert(k);
        return nullptr;
    }
    db1.Query(sql);
    if (!db1.LastError().isEmpty())
        return nullptr;
    TExerciseRows rows;
    const int n = int(db1.Columns().size());
    while (db1.Next()) {
        QStringList r;
        r.reserve(n - 1);
        for (int i = 2; i <= n; ++i)
            r << db1.Field(i);
        rows[db1.Field(1)] << r;
    }
    return &m_exerciseRows.insert(k, rows).value();
}

const QStringList* TMazObj::loadWeeks()
{
    if (!m_weeksRead) {
        db1.Query(QStringLiteral("SELECT wodate FROM tmp_wo ORDER BY wodate"));
        if (!db1.LastError().isEmpty())
            return nullptr;
        m_weeks.clear();
        while (db1.Next())
            m_weeks << db1.Field(1);
        m_weeksRead = true;
    }
    return &m_weeks;
}

// The rows of a statement over the load's tables, read once per load.
const QVector<QStringList>& TMazObj::weekRows(const QString& key, const QString& sql)
{
    const QString k = basis + QLatin1Char('|') + key;
    auto it = m_weekRows.constFind(k);
    if (it == m_weekRows.constEnd())
        it = m_weekRows.insert(k, queryRows(sql));
    return it.value();
}

