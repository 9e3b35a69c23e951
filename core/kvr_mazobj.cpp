/*
 * Builds temporary tables on the server for one athlete, data kind and period, and answers weekly
 * series and key figures from them. Open and OpenMaz copy the live te_ueb entries and spread their
 * decoded steps into basis. They then aggregate basis per exercise and week into basis_zf and its
 * copy _zf2, and list the period's weeks in tmp_wo with nr 1 as the latest week. NextValue walks a
 * series one week per call, and KeyFigure returns one number per figure name. Statement results
 * are cached per load in maps keyed by basis, and tablesChanged clears them whenever the tables
 * change. SetComparison loads a second engine, vergleich, aligned to equal length and equal data
 * ends, so that values and figures carry a difference.
 */
#include "kvr_mazobj.h"

#include "kvr_inifile.h"
#include "kvr_konst.h"
#include "kvr_start.h"
#include "kvr_statistik.h"
#include "laststufen.h"

#include <QDate>

#include <cmath>
#include <iterator>

namespace {

// Size at which the step rows collected for tmp are sent (well below the
// server's packet limit).
constexpr int kInsertBatch = 256 * 1024;

// Week-load letters by bel + 1 (none, gesenkt, mittel, hoch, ansteigend).

QString esc(const QString& s)
{
    // The one place where text from outside is escaped before it is put into a quoted SQL literal.
    return TMysqlObj::Escape(s);
}

// A number from outside, as it may enter a statement: parsed, never pasted.
int intArg(const QString& text)
{
    // Trims the text and passes 0 to StrToIntDef as the fallback, so a parameter that is not a
    // number enters a statement as 0.
    return StrToIntDef(text.trimmed(), 0);
}

QString num(qint64 v)
{
    return QString::number(v);
}

QString firstField(const QString& param)
{
    // Takes field 1 of a list parameter as digits only. This is the exercise or group code that
    // seriesSql and KeyFigure paste unquoted into conditions such as "ueb=".
    return num(intArg(ListField(param, 1)));
}

QString secondField(const QString& param)
{
    // Takes field 2 the same way. It is the weight (kg) or the set size (sg-ug) for the figures
    // that need a second value.
    return num(intArg(ListField(param, 2)));
}

QString toWeekText(const QString& s)
{
    // Text that contains '-' is taken as an SQL date and turned into week text. Any other text is
    // passed on unchanged as week text.
    return s.contains(QLatin1Char('-')) ? TMysqlObj::SqlToWeek(s) : s;
}

QString toSqlDate(const QString& s)
{
    // This is the inverse of toWeekText, so Open accepts either form for both ends of the period.
    return s.contains(QLatin1Char('-')) ? s : TMysqlObj::WeekToSql(s);
}

QString diffHtml(double d, int decimals)
{
    // A missing difference (NaN) prints as nothing, not as zero.
    if (std::isnan(d))
        return QString();
    const QString t = FloatToDezText(decimals, d);
    // For example, -2.5 with 1 decimal becomes the minus span wrapping FloatToDezText(1, -2.5). A
    // zero difference stays plain.
    if (d < 0)
        return QStringLiteral("<FONT class=minus>") + t + QStringLiteral("</FONT>");
    if (d > 0)
        return QStringLiteral("<FONT class=plus>") + t + QStringLiteral("</FONT>");
    return t;
}

// The last attempt above 0 of a competition; numeric throughout so that the
// maximum over a week compares numbers (a text maximum ranks "950" above "1000").
QString lastAttempt(const QString& col)
{
    const QString a1 = col + QLatin1Char('1'), a2 = col + QLatin1Char('2'), a3 = col + QLatin1Char('3');
    // Takes the highest attempt number with a value above 0. For example, attempt 1 = 950, attempt
    // 2 = 1000 and attempt 3 = 0 yields 1000. Three attempts of 0 yield 0, which the callers turn
    // into NULL.
    return QStringLiteral("CASE WHEN ") + a3 + QStringLiteral(">0 THEN ") + a3 + QStringLiteral(" WHEN ") + a2
        + QStringLiteral(">0 THEN ") + a2 + QStringLiteral(" WHEN ") + a1 + QStringLiteral(">0 THEN ") + a1
        + QStringLiteral(" ELSE 0 END");
}

}  // namespace

// Opens two connections with the same login. Temporary tables in MySQL belong to the connection
// that made them, so every statement over basis, the _zf tables, tmp_wo and tmp_teueb must go
// through db1. db2 serves reads of the stored tables while db1 holds an open result.
TMazObj::TMazObj()
{
    // the engine connects like the program's shared connections
    const TLogin login = ReadLogin(IniFile);
    db1.Connect(login.Host, login.User, login.Password, DatabaseName, false);
    db2.Connect(login.Host, login.User, login.Password, DatabaseName, false);
}

TMazObj::~TMazObj() = default;

bool TMazObj::IsSnatchExercise(int exercise)
{
    // These are the exercise numbers counted as snatch exercises. For them TargetScaleSql and
    // TargetText use ziel_rei and wk_rei, and for all others the *_sto values. The same ten
    // numbers make up group code 1 in GroupCondition.
    switch (exercise) {
    case 1: case 2: case 6: case 7: case 8: case 13: case 15: case 18: case 22: case 23:
        return true;
    default:
        return false;
    }
}

QString TMazObj::athleteSql() const
{
    // Escapes spid on every use, since spid can come from a caller or from a macrocycle id.
    return esc(spid);
}

// --- loading ------------------------------------------------------------------------

void TMazObj::emptyStepTable(const QString& name, bool exerciseFirst)
{
    // The step table holds one row per step: id as the primary key, wodate, ueb, kg, sg, anz and
    // ug. exerciseFirst swaps ueb and wodate. This matters because the inserts use VALUES without
    // a column list. The fallback in insertSteps writes (id, wodate, ueb, ...) into basis, which
    // is created with false. BuildTopN writes (id, ueb, wodate, ...) into its table, which is
    // created with true.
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
        // Errors are hidden only for this TRUNCATE, because it is expected to fail when the table
        // is gone. ShowErrors is restored before LastError is read.
        const bool show = db1.ShowErrors;
        db1.ShowErrors = false;
        db1.Query(truncate);
        db1.ShowErrors = show;
        // Success leaves the table existing and empty, at the cost of a single statement.
        if (db1.LastError.isEmpty())
            return;
        // Forgets the name, so that the creation below runs and records the table again if it
        // succeeds.
        m_created.remove(name);
    }
    // Because of IF NOT EXISTS, the create also succeeds for a table that already existed before
    // this engine recorded it. The TRUNCATE after it therefore empties that table too.
    db1.Query(createSql);
    if (db1.LastError.isEmpty())
        m_created.insert(name);
    db1.Query(truncate);
}

void TMazObj::tablesChanged()
{
    // Every cache that depends on basis, its _zf tables or tmp_wo is dropped here. The counts use
    // -1 to mean "not yet computed". This must run after any of those tables change, or KeyFigure
    // and NextValue would return values of the previous contents. The entries copy is not touched
    // because it carries its own key.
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
    // QChar(0) separates the fields so that neighbouring values cannot run together. For example,
    // spid "ab" with spi "c" gives a different key from "a" with "bc".
    return spid + QChar(0) + spi + QChar(0) + von + QChar(0) + bis;
}
}  // namespace

bool TMazObj::entriesCopied() const
{
    // The copy counts only if it was taken for exactly the current athlete, data kind and period.
    return m_entriesValid && m_entriesKey == entriesKey(spid, spi, datvon, datbis);
}

// " FROM ... WHERE <cond>" over the live entries of the athlete, data kind and
// period: the load's copy when it holds them, else te_ueb itself. The copy
// carries te_ueb's column types, so every expression yields the same there.
QString TMazObj::entriesFrom(const QString& cond) const
{
    // The copy already holds only the athlete's live rows of the period, so only the condition is
    // needed. The alias te_ueb lets conditions written as "te_ueb.ueb" work in both branches.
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
    // Cleared first, so that a failure at any step below leaves entriesFrom reading te_ueb itself.
    m_entriesValid = false;
    if (!m_entriesTable) {
        // LIMIT 0 creates the table with te_ueb's column types but no rows. m_entriesTable then
        // spares the CREATE on later loads.
        db1.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_teueb ENGINE=MyISAM SELECT wodate,tag,te,"
                                 "ueb,art,lststbem FROM te_ueb LIMIT 0"));
        if (!db1.LastError.isEmpty())
            return;
        m_entriesTable = true;
    }
    db1.Query(QStringLiteral("TRUNCATE tmp_teueb"));
    if (!db1.LastError.isEmpty())
        return;
    // Selects the same rows as the te_ueb branch of entriesFrom, so both sources answer the same
    // conditions alike.
    db1.Query(QStringLiteral("INSERT INTO tmp_teueb SELECT wodate,tag,te,ueb,art,lststbem FROM te_ueb WHERE spid=\"")
              + athleteSql() + QStringLiteral("\" AND spi=\"") + esc(spi) + QStringLiteral("\" AND del=\"N\" AND wodate>=\"")
              + esc(datvon) + QStringLiteral("\" AND wodate<=\"") + esc(datbis) + QLatin1Char('"'));
    if (!db1.LastError.isEmpty())
        return;
    m_entriesValid = true;
    // The key is set only after all three statements succeeded.
    m_entriesKey = entriesKey(spid, spi, datvon, datbis);
}

namespace {
bool fits(int v, int limit)
{
    // True for 0 up to limit - 1, the values that fit the fixed number of digits.
    return v >= 0 && v < limit;
}
QString digits(int v, int width)
{
    // Pads with zeros, for example digits(75, 4) = "0075". A wider value is not cut, which is why
    // fits is checked first.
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
    // fixedWidth stays true only if every step of every entry fits: kg below 10000, sg and anz
    // below 100, ug below 10. most is the largest step count of a single entry, which is how many
    // numbers tmp_stepnr must hold.
    bool fixedWidth = true;
    int most = 0;
    for (const TStepEntry& en : entries) {
        most = std::max(most, int(en.steps.size()));
        for (const TLoadStep& st : en.steps)
            fixedWidth = fixedWidth && fits(st.kg, 10000) && fits(st.sg, 100) && fits(st.anz, 100) && fits(st.ug, 10);
    }
    // Nothing to insert: basis stays as Open emptied it.
    if (entries.isEmpty())
        return;
    // Fixed-width rows go to tmp_steps first. Otherwise the steps go straight into basis, one
    // tuple per step.
    const QString table = fixedWidth ? QStringLiteral("tmp_steps") : basis;
    if (fixedWidth) {
        emptyTable(QStringLiteral("tmp_steps"),
                   QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_steps (id int(10) unsigned NOT NULL,"
                                  "wodate char(10) NOT NULL,ueb int(11) NOT NULL,n int(11) NOT NULL,d text NOT NULL)"));
        // tmp_stepnr holds the numbers 0 to m_stepNumbers - 1 and survives across loads, so it is
        // created only while no numbers have been written yet.
        if (m_stepNumbers == 0)
            db1.Query(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_stepnr (k int(10) unsigned NOT NULL,"
                                     "PRIMARY KEY (k))"));
        // Only the missing numbers are added. For example, with m_stepNumbers = 5 and most = 8, it
        // inserts 5, 6 and 7. The count is raised only when that insert succeeded, so a failed
        // insert is retried on the next call.
        if (most > m_stepNumbers) {
            QStringList ks;
            for (int k = m_stepNumbers; k < most; ++k)
                ks << QLatin1Char('(') + num(k) + QLatin1Char(')');
            db1.Query(QStringLiteral("INSERT INTO tmp_stepnr VALUES ") + ks.join(QLatin1Char(',')));
            if (db1.LastError.isEmpty())
                m_stepNumbers = most;
        }
    }
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ");
    QString ins;
    // id counts steps, not entries. Each entry row carries the id of its first step, and the
    // spread below adds the step's index k to it.
    qint64 id = 0;
    for (const TStepEntry& en : entries) {
        if (fixedWidth) {
            QString d;
            // Each step takes 9 characters: kg in 4, sg in 2, anz in 2 and ug in 1. For example,
            // kg 1050, sg 3, anz 2, ug 0 gives "105003020".
            d.reserve(9 * int(en.steps.size()));
            for (const TLoadStep& st : en.steps)
                d += digits(st.kg, 4) + digits(st.sg, 2) + digits(st.anz, 2) + digits(st.ug, 1);
            // wodate arrives already escaped and exNo already as digits from Open. Two entries
            // with 3 and 2 steps get the row ids 1 and 4, and the spread then numbers them 1, 2, 3
            // and 4, 5.
            ins += (ins.isEmpty() ? head : QStringLiteral(",")) + QLatin1Char('(') + num(id + 1)
                + QStringLiteral(",\"") + en.wodate + QStringLiteral("\",") + en.exNo + QLatin1Char(',')
                + num(en.steps.size()) + QStringLiteral(",\"") + d + QStringLiteral("\")");
            id += en.steps.size();
        } else {
            // This fallback writes one tuple per step, numbered consecutively, in the column order
            // of basis.
            for (const TLoadStep& st : en.steps)
                ins += (ins.isEmpty() ? head : QStringLiteral(",")) + QLatin1Char('(') + num(++id)
                    + QStringLiteral(",\"") + en.wodate + QStringLiteral("\",") + en.exNo + QLatin1Char(',')
                    + num(st.kg) + QLatin1Char(',') + num(st.sg) + QLatin1Char(',') + num(st.anz) + QLatin1Char(',')
                    + num(st.ug) + QLatin1Char(')');
        }
        // A statement is sent as soon as the collected text passes kInsertBatch, so no statement
        // grows much beyond that size plus one entry's row.
        if (ins.size() > kInsertBatch) {
            db1.Query(ins);
            ins.clear();
        }
    }
    if (!ins.isEmpty())
        db1.Query(ins);
    // Each row s is joined with every number k below s.n. Step k sits at characters 9k+1 to 9k+9
    // (SUBSTRING counts from 1). For example, for k = 1 the kg is at 10-13, sg at 14-15, anz at
    // 16-17 and ug at 18. The digit texts are stored into basis's integer columns as numbers, so
    // "0075" becomes 75. ORDER BY keeps the ids ascending.
    if (fixedWidth)
        db1.Query(QStringLiteral("INSERT INTO ") + basis
                  + QStringLiteral(" SELECT s.id+n.k,s.wodate,s.ueb,SUBSTRING(s.d,9*n.k+1,4),SUBSTRING(s.d,9*n.k+5,2),"
                                   "SUBSTRING(s.d,9*n.k+7,2),SUBSTRING(s.d,9*n.k+9,1) FROM tmp_steps s JOIN tmp_stepnr n "
                                   "ON n.k<s.n ORDER BY s.id,n.k"));
}

void TMazObj::Open(const QString& athlete, const QString& exercise, const QString& dataKind,
                   const QString& first, const QString& last)
{
    // A new load ends any open series, so the next NextValue starts from the first week.
    serie_offen = false;
    spid = athlete;
    ueb = exercise;
    spi = dataKind;
    // Both ends are kept in both forms: week text for titles and RemoveWeeks, and SQL dates for
    // the statements.
    wovon = toWeekText(first);
    datvon = toSqlDate(first);
    wobis = toWeekText(last);
    datbis = toSqlDate(last);

    // The order matters here. basis is emptied and the caches are cleared before the steps are
    // written. The aggregates are built from the steps, then tmp_wo is built, and the caches are
    // cleared again once tmp_wo is complete.
    emptyStepTable(basis, false);
    tablesChanged();
    // Without m_reuseEntries, the copy is taken anew on every Open, even when its key still
    // matches.
    if (!(m_reuseEntries && entriesCopied()))
        copyEntries();

    // The exercise entries in the order of te_ueb's key (the copy keeps it),
    // numbered over all steps of this load.
    QString filter = QStringLiteral(" AND art=0");
    if (ueb != QLatin1String("0"))
        filter += QStringLiteral(" AND ueb=\"") + esc(ueb) + QLatin1Char('"');
    // The copy is a temporary table of db1 and visible only there. When there is no copy, te_ueb
    // is read on db2.
    TMysqlObj& reader = entriesCopied() ? db1 : db2;
    reader.Query(QStringLiteral("SELECT wodate,ueb,lststbem") + entriesFrom(filter.mid(5)));
    QVector<TStepEntry> entries;
    if (reader.LastError.isEmpty()) {
        // The step fields are parsed to numbers, so a damaged entry text can
        // neither break nor alter a statement.
        while (reader.Next()) {
            // Each entry becomes an escaped date, the exercise as digits and its decoded steps.
            // Entries without steps are left out, so that no row with n = 0 reaches tmp_steps.
            TStepEntry en{esc(reader.Field(1)), num(intArg(reader.Field(2))), DecodeLoadSteps(reader.Field(3))};
            if (!en.steps.isEmpty())
                entries << en;
        }
    }
    insertSteps(entries);

    // Aggregates per exercise and week. This also fills uebliste and clears the caches.
    BuildZf(basis, true);

    emptyTable(QStringLiteral("tmp_wo"),
               QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_wo (wodate date NOT NULL default "
                              "\"0000-00-00\",wo char(7) NOT NULL default \"00/0000\",nr smallint(6) NOT NULL "
                              "default 0,PRIMARY KEY (wodate),KEY nr (nr))"));
    // tmp_wo gets one row per week. It walks back from datbis in steps of 7 days, with nr 1 for
    // the week at datbis. For example, a three-week period gives nr 1, 2 and 3 from the latest
    // week to the earliest.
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
        // The walk stops at the first day before datvon, so the earliest row is the earliest step
        // of 7 days that still lies on or after datvon.
        if (d < from)
            break;
        // m_weeksTo is the first row written, which is the latest week. m_weeksFrom ends as the
        // earliest week. competitionJoin uses both as the period bounds.
        if (m_weeksTo.isEmpty())
            m_weeksTo = text;
        m_weeksFrom = text;
        tuples << QStringLiteral("(\"") + text + QStringLiteral("\",\"") + WeekOfDate(d) + QStringLiteral("\",")
                + num(nr++) + QLatin1Char(')');
        d = d.addDays(-7);
    }
    // VALUES without a column list must follow the table's order: wodate, wo, nr.
    if (!tuples.isEmpty())
        db1.Query(QStringLiteral("INSERT tmp_wo VALUES ") + tuples.join(QStringLiteral(",\n")));
    // tmp_wo was rewritten after BuildZf, so the week counts and week rows cached against it are
    // dropped again.
    tablesChanged();

    // Without the competition week, the last week loses its steps and aggregates. tmp_wo keeps the
    // week, so it still counts as a week without data.
    if (!wkwo)
        RemoveWeeks(wobis, wobis);
}

void TMazObj::OpenMaz(const QString& athlete, const QString& exercise, const QString& dataKind,
                      const QString& maz, bool withCompetitionWeek)
{
    // Loads a macrocycle's period for one athlete. It reads the phase starts and the period from
    // maz, then the references from maz_sp, and then opens the weeks of that period.
    serie_offen = false;
    mazid = maz;
    wkwo = withCompetitionWeek;
    const QString id = QStringLiteral("\"") + esc(mazid) + QLatin1Char('"');
    // the macrocycle's phases and period in one statement
    QString von, bis;
    // The phase starts are cleared first, so a macrocycle that is not found leaves them empty, as
    // well as von and bis.
    abp_von.clear();
    lap_von.clear();
    db1.Query(QStringLiteral("SELECT abp_von,lap_von,von,bis FROM maz WHERE id=") + id);
    if (db1.LastError.isEmpty() && db1.Next()) {
        abp_von = db1.Field(1);
        lap_von = db1.Field(2);
        von = db1.Field(3);
        bis = db1.Field(4);
    }

    // The default of 1000 turns TargetScaleSql's "/1000*1000" into no change, and it keeps a zero
    // out of the divisor. Values of 0 or below from maz_sp are replaced the same way.
    ziel_rei = ziel_sto = wk_rei = wk_sto = 1000;
    db1.Query(QStringLiteral("SELECT ziel_rei,ziel_sto,wk_rei,wk_sto FROM maz_sp WHERE mazid=") + id
              + QStringLiteral(" and spid=\"") + esc(athlete) + QLatin1Char('"'));
    if (db1.LastError.isEmpty() && db1.Next()) {
        // The pointers follow the column order of the SELECT, so FieldInt(i + 1) fills ziel_rei,
        // ziel_sto, wk_rei and wk_sto in that order.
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
    // Aggregates a step table per exercise, and per week when perWeek is set, into base_zf. It
    // then copies the result to base_zf2, because MySQL cannot open a temporary table twice in one
    // statement, and the share joins need tmp_zf and tmp_zf2 side by side.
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
    // For data kind S, the aggregates come ready from table ueb, except when aggregating the
    // top-30 table, which always holds steps.
    if (spi != QLatin1String("S") || base == QLatin1String("tmp30")) {
        // wh = SUM(sg*anz-ug), and t = the sum of kg/10 times wh, with mhg = t/wh. bw comes from
        // MAX over text: (1000+kg)/10 gives every kg from 0 to 8999 the same number of integer
        // digits, so the text maximum is the numeric one. Subtracting 100 then restores the
        // weight. For example, kg 1050 gives "205.0#3#2", which beats kg 950's "195.0#...", so bw
        // = 105. bwsg, bwsganz and bwug are read from the same concatenation, so they belong to
        // that heaviest row.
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
        // Entries with art=1 add a row per exercise and week, with wh taken from the last ';'
        // field of lststbem and zeros elsewhere. IGNORE keeps the row that the steps already gave
        // the same (ueb, wodate). These entries always cover the whole load period.
        db1.Query(QStringLiteral("INSERT IGNORE INTO ") + zf
                  + QStringLiteral(" SELECT ueb,wodate,SUM(SUBSTRING_INDEX(lststbem,\";\",-1)),0,0,0,0,0,0,0")
                  + entriesFrom(QStringLiteral("art=1")) + QStringLiteral(" GROUP BY wodate,ueb"));
    } else {
        // The ueb rows carry mhg and bw scaled by 10, so they are divided here. t is computed as
        // wh*mhg/10.
        db1.Query(QStringLiteral("INSERT INTO ") + zf
                  + QStringLiteral(" SELECT ueb,wodate,wh,0,ROUND(wh*mhg/10),ROUND(mhg/10,1),ROUND(bw/10,1),bwsg,"
                                   "bwsganz,0 FROM ueb WHERE spid=\"")
                  + athleteSql() + QLatin1Char('"') + period + QStringLiteral(" AND spi=\"S\" AND del=\"N\""));
    }
    emptyTable(zf2, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + zf2 + layout);
    db1.Query(QStringLiteral("INSERT INTO ") + zf2 + QStringLiteral(" SELECT * FROM ") + zf);
    // For tmp30, only m_top30 is reset, and BuildTopN sets it again afterwards. Rebuilding basis
    // drops every cache.
    m_exerciseRows.clear();
    m_exerciseAsked.clear();
    if (base == QLatin1String("tmp30"))
        m_top30 = false;
    else if (base == basis)
        tablesChanged();
    // uebliste lists the exercises below 100 that have rows, in ascending order. A rebuild of
    // tmp30 leaves the load's list alone.
    if (base != QLatin1String("tmp30")) {
        uebliste.clear();
        db1.Query(QStringLiteral("SELECT DISTINCT ueb FROM ") + zf + QStringLiteral(" WHERE ueb<100 ORDER BY ueb"));
        if (db1.LastError.isEmpty())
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
    // The columns are id, ueb, wodate, kg, sg, anz, ug and wh, read as fields 1 to 8. Heaviest
    // first within each exercise, and within each week when perWeek.
    db1.Query(QStringLiteral("SELECT id,ueb,wodate,kg,sg,anz,ug,sg*anz-ug as wh FROM ") + basis
              + (perWeek ? QStringLiteral(" WHERE sg*anz-ug>0 ORDER BY ueb,wodate,kg DESC")
                         : QStringLiteral(" WHERE sg*anz-ug>0 ORDER BY ueb,kg DESC")));
    QStringList tuples;
    if (db1.LastError.isEmpty()) {
        QString group;
        int c = 0;
        while (db1.Next()) {
            // most rows lie beyond the first n repetitions of their group:
            // only the group is read for them
            const QString exNo = db1.Field(2), wodate = perWeek ? db1.Field(3) : QString();
            const QString g = perWeek ? exNo + QLatin1Char('|') + wodate : exNo;
            // A new exercise, or exercise and week, starts counting repetitions from zero.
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
            // Keeps the heaviest steps until n repetitions are reached, and shortens the step that
            // crosses n. For example, with n = 30 and c = 24, a step with sg 3, anz 4, ug 2 (wh
            // 10) becomes anz 2, ug 0. That is 6 repetitions, which ends the group at exactly 30.
            if (c + wh <= n) {
                c += wh;
            } else {
                int k = 1;
                // Takes as few sets as reach the missing repetitions, at most anz. With sg 4 and 6
                // missing, k becomes 2, so the group can end slightly above n.
                while (k < anz && c + sg * k < n)
                    ++k;
                anz = k;
                ug = 0;
                c = n;
            }
            // The tuple order is id, ueb, wodate and so on, which matches the exerciseFirst layout
            // created below. Every value is parsed or escaped before it is pasted.
            tuples << QLatin1Char('(') + num(intArg(db1.Field(1))) + QLatin1Char(',') + num(intArg(exNo))
                    + QStringLiteral(",\"") + esc(perWeek ? wodate : db1.Field(3)) + QStringLiteral("\",")
                    + num(db1.FieldInt(4))
                    + QLatin1Char(',') + num(sg) + QLatin1Char(',') + num(anz) + QLatin1Char(',') + num(ug)
                    + QLatin1Char(')');
        }
    }
    // The table is emptied only after the rows were read from basis.
    emptyStepTable(name, true);
    if (!tuples.isEmpty())
        db1.Query(QStringLiteral("INSERT ") + name + QStringLiteral(" VALUES ") + tuples.join(QStringLiteral(",\n")));
    BuildZf(name, perWeek);
    // m_top30 holds only for the exact 30-repetition whole-period table. m_top30Basis lets
    // KeyFigure rebuild it when basis has changed since.
    if (name == QLatin1String("tmp30")) {
        m_top30 = n == 30 && !perWeek;
        m_top30Basis = basis;
    }
}

void TMazObj::RemoveWeeks(const QString& first, const QString& last)
{
    // Both bounds accept week text or an SQL date.
    const QString cond = QStringLiteral(" WHERE wodate>=\"") + esc(toSqlDate(first))
        + QStringLiteral("\" AND wodate<=\"") + esc(toSqlDate(last)) + QLatin1Char('"');
    db1.Query(QStringLiteral("DELETE FROM ") + basis + cond);
    // BuildZf reads the art=1 entries over the whole load period again, so the removed weeks would
    // come back in the aggregates. The two DELETEs after the rebuild remove them a second time.
    BuildZf(basis, true);
    db1.Query(QStringLiteral("DELETE FROM ") + basis + QStringLiteral("_zf") + cond);
    db1.Query(QStringLiteral("DELETE FROM ") + basis + QStringLiteral("_zf2") + cond);
    // tmp_wo keeps the removed weeks. They now count as weeks without data, which is how
    // SetComparison equalises data ends.
    tablesChanged();
}

int TMazObj::WeekCount(const QString& kind)
{
    // "ges" counts all weeks. "glp" counts the weeks before abp_von, "abp" from abp_von up to
    // lap_von, and "lap" from lap_von on. Any unknown kind gives 0.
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
        // Counts the weeks with wh > 0 in exercises 1 to 29. The WHERE on the joined column drops
        // weeks without rows, and the count is the connection's AffectedRows after the grouped
        // SELECT, one row per week. The result is cached per basis.
        db1.Query(QStringLiteral("SELECT IFNULL(SUM(wh),0) as wh FROM tmp_wo LEFT JOIN ") + basis
                  + QStringLiteral("_zf as tzf ON (tmp_wo.wodate=tzf.wodate AND tzf.ueb>=1 AND tzf.ueb<=29) WHERE "
                                   "wh>0 Group By tmp_wo.wodate"));
        if (!db1.LastError.isEmpty())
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
            // When no week has data, the result is all weeks but one, or 0 for an empty tmp_wo.
            const int weeks = db1.QueryInt(QStringLiteral("SELECT MAX(nr) FROM tmp_wo"));
            result = weeks > 0 ? weeks - 1 : 0;
        }
        // Cached only after an error-free query, so a failure is tried again on the next call.
        if (db1.LastError.isEmpty()) {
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
    // Appends the kg values of one exercise, heaviest first, skipping values already in list.
    // Calling it on several engines merges their weights into one list.
    db1.Query(QStringLiteral("SELECT DISTINCT kg FROM ") + basis + QStringLiteral(" WHERE ueb=\"")
              + num(intArg(exercise)) + QStringLiteral("\" ORDER BY kg DESC"));
    if (!db1.LastError.isEmpty())
        return;
    while (db1.Next()) {
        const QString kg = db1.Field(1);
        if (!list.contains(kg))
            list << kg;
    }
}

QString TMazObj::MazAt(const QString& date)
{
    // The loaded macrocycle wins. Otherwise the athlete's live maz_sp rows are searched for a
    // macrocycle whose von to bis contains the date.
    if (!mazid.isEmpty())
        return mazid;
    if (date.isEmpty())
        return QString();
    // A date containing '/' is week text and is converted first.
    const QString d = esc(date.contains(QLatin1Char('/')) ? TMysqlObj::WeekToSql(date) : date);
    // On the engine's second connection: the first holds the temporary
    // tables' series and must keep its result.
    return db2.QueryValue(QStringLiteral("SELECT mazid FROM maz_sp LEFT JOIN maz ON (maz_sp.mazid=maz.id) WHERE "
                                         "maz_sp.del=\"N\" AND spid=\"")
                          + athleteSql() + QStringLiteral("\" AND von<=\"") + d + QStringLiteral("\" AND bis>=\"")
                          + d + QLatin1Char('"'));
}

QString TMazObj::MazTitle()
{
    // Without a macrocycle, the title is the period as week texts, the same as in MazShortTitle.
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

// --- weekly series ----------------------------------------------------------------------

QString TMazObj::GroupCondition(const QString& alias, const QString& code)
{
    // Turns a code into an exercise condition on the given alias, so the same codes work on tzf,
    // te_ueb and a. For example, GroupCondition("tzf", "104") gives "tzf.ueb>=15 AND tzf.ueb<=17".
    // Codes 1 and 3 split exercises 1 to 29 between them, and code 1 holds the numbers of
    // IsSnatchExercise.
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
    // Returns an SQL suffix to put after a value expression. For example, with ziel_sto 1500 and
    // bezug "ziel", a non-snatch "mhg" becomes "mhg/1500*1000", so 120 reads 80.
    const bool snatch = IsSnatchExercise(intArg(exercise));
    const int target = snatch ? ziel_rei : ziel_sto;
    const int result = snatch ? wk_rei : wk_sto;
    // mazid != spid is an athlete's own load, which is scaled to the chosen reference. mazid ==
    // spid is a framework plan loaded under its own id, as SetComparison does for "R". Its values
    // are converted back to weights with "kg".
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
    // Shows a tenth of the reference as a whole number, for example 1500 gives "150". It falls
    // back to "kg" when there is no reference bezug or the tenth is 0.
    const int whole = ref / 10;
    return whole == 0 ? QStringLiteral("kg") : num(whole);
}

QString TMazObj::DataKindText() const
{
    if (spi == QLatin1String("I"))
        return QStringLiteral("Ist");
    if (spi == QLatin1String("P"))
        return QStringLiteral("Plan");
    // For data kind S, the text depends on whether the plan was loaded under its own id.
    if (spi == QLatin1String("S"))
        return spid == mazid ? QStringLiteral("RO") : QStringLiteral("ITP");
    return QString();
}

QString TMazObj::FullName()
{
    // Every name query looks up the athlete by spid in sp. No row yields the query's empty value.
    return db1.QueryValue(QStringLiteral("SELECT CONCAT(vorname,\" \",name) FROM sp WHERE spid=\"") + athleteSql()
                          + QLatin1Char('"'));
}

QString TMazObj::LastName()
{
    return db1.QueryValue(QStringLiteral("SELECT name FROM sp WHERE spid=\"") + athleteSql() + QLatin1Char('"'));
}

int TMazObj::Age()
{
    // Counts calendar years only, datbis's year minus the birth year. A birthday later in the year
    // is counted already.
    return db1.QueryInt(QStringLiteral("SELECT DATE_FORMAT(\"") + esc(datbis)
                        + QStringLiteral("\",\"%Y\")-DATE_FORMAT(geb,\"%Y\") FROM sp WHERE spid=\"") + athleteSql()
                        + QLatin1Char('"'));
}

QString TMazObj::weekJoinZf(const QString& cond) const
{
    // The condition sits in ON, not WHERE, so every week of tmp_wo stays in the result, with NULLs
    // where no aggregate row matches.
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
    // With no weeks written, the period bound is left out and only the per-week bounds apply.
    // Adding 7 days to m_weeksTo covers the last week up to its Sunday.
    if (!m_weeksFrom.isEmpty())
        period = QStringLiteral("wk.datum>=\"") + m_weeksFrom + QStringLiteral("\" AND wk.datum<DATE_ADD(\"")
            + m_weeksTo + QStringLiteral("\",INTERVAL 7 DAY) AND ");
    return QStringLiteral(" FROM tmp_wo LEFT JOIN wk ON (wk.spid=\"") + athleteSql() + QStringLiteral("\" AND ")
        + period
        + QStringLiteral("wk.datum>=tmp_wo.wodate AND wk.datum<DATE_ADD(tmp_wo.wodate,INTERVAL 7 DAY) AND "
                         "wk.del=\"N\")");
}

bool TMazObj::complexOwnRows(const QString& code, const QString& probeSql)
{
    // For data kind S, the ueb table can hold a row under a group code above 100 itself. A
    // non-zero sum of such rows is used instead of summing the group's members. A NaN or zero
    // result means there are none.
    if (spi != QLatin1String("S") || intArg(code) <= 100)
        return false;
    const double own = number(probeSql);
    return !std::isnan(own) && own != 0;
}

bool TMazObj::textKey(const QString& key) const
{
    // Values of these keys are kept as text in werttext rather than parsed into wert by NextValue.
    static const QStringList keys = {
        QStringLiteral("wo"), QStringLiteral("wodate"), QStringLiteral("wodatum"), QStringLiteral("wodatumsa"),
        QStringLiteral("wklg"), QStringLiteral("bel"), QStringLiteral("bel_wklg"), QStringLiteral("wkreistozk"),
        QStringLiteral("wh_mhg_bw_sg"), QStringLiteral("bwsg_anz"), QStringLiteral("bwsg_anz_ug"),
        QStringLiteral("bw_sg_anz"), QStringLiteral("kg_wh_sg")};
    return keys.contains(key);
}

QString TMazObj::seriesSql(const QString& key, const QString& param)
{
    // Each statement returns one row per week of tmp_wo in date order, with the value in column 1.
    // p is the exercise or group code, and scale its reference suffix. An unknown key yields an
    // empty string, which ends the series at once.
    const QString byWeek = QStringLiteral(" GROUP BY tmp_wo.wodate ORDER BY tmp_wo.wodate");
    const QString order = QStringLiteral(" ORDER BY tmp_wo.wodate");
    // The LEFT JOIN keeps weeks without a wo row, and their values come as NULL.
    const QString weekRecord = QStringLiteral(" FROM tmp_wo LEFT JOIN wo ON (tmp_wo.wodate=wo.wodate AND wo.spid=\"")
        + athleteSql() + QStringLiteral("\" AND wo.del=\"N\") ORDER BY tmp_wo.wodate");
    const QString comps = competitionJoin() + QStringLiteral(" GROUP BY wodate ORDER BY wodate");
    const QString p = firstField(param);
    const QString scale = TargetScaleSql(p);
    const QString aggregates = weekJoinZf(QStringLiteral("ueb=") + p) + order;

    if (key == QLatin1String("wo"))
        return QStringLiteral("SELECT wo") + weekRecord;
    if (key == QLatin1String("wodate"))
        return QStringLiteral("SELECT tmp_wo.wodate") + weekRecord;
    if (key == QLatin1String("wodatum"))
        return QStringLiteral("SELECT DATE_FORMAT(tmp_wo.wodate,\"%d.%m.\")") + weekRecord;
    if (key == QLatin1String("wodatumsa"))
        return QStringLiteral("SELECT DATE_FORMAT(DATE_ADD(tmp_wo.wodate,INTERVAL 5 DAY),\"%d.%m.\")") + weekRecord;
    if (key == QLatin1String("wonr"))
        return QStringLiteral("SELECT nr") + weekRecord;
    if (key == QLatin1String("wklg"))
        return QStringLiteral("SELECT IF(verletzt=1,\"v\",wklg)") + weekRecord;
    if (key == QLatin1String("bel"))
        return QStringLiteral("SELECT bel") + weekRecord;
    if (key == QLatin1String("bel_wklg"))
        return QStringLiteral("SELECT CONCAT(IFNULL(bel,\"\"),\";\",IFNULL(wklg,\"\"))") + weekRecord;
    if (key == QLatin1String("wkrei") || key == QLatin1String("wksto")) {
        // key.mid(2) turns "wkrei" into "rei" for the columns rei1 to rei3. A week whose best last
        // attempt is 0 gives NULL instead of 0.
        const QString x = lastAttempt(key.mid(2));
        return QStringLiteral("SELECT IF(MAX(") + x + QStringLiteral(")=0,NULL,MAX(") + x + QStringLiteral(")/10)") + comps;
    }
    if (key == QLatin1String("wkzk"))
        return QStringLiteral("SELECT MAX(IF(zk>0,zk,NULL))/10") + comps;
    if (key == QLatin1String("wkreistozk")) {
        // divided as doubles so that each part prints as "102.5" or "100"
        const QString x = lastAttempt(QStringLiteral("rei")), y = lastAttempt(QStringLiteral("sto"));
        return QStringLiteral("SELECT CONCAT(IF(MAX(") + x + QStringLiteral(")=0,\"\",MAX(") + x
            + QStringLiteral(")/1E1),\"/\",IF(MAX(") + y + QStringLiteral(")=0,NULL,MAX(") + y
            + QStringLiteral(")/1E1),\"/\",MAX(IF(zk>0,zk,0))/1E1)") + comps;
    }
    if (key == QLatin1String("wh"))
        return QStringLiteral("SELECT wh") + aggregates;
    if (key == QLatin1String("mhg"))
        return QStringLiteral("SELECT ROUND(mhg") + scale + QLatin1Char(')') + aggregates;
    if (key == QLatin1String("bw"))
        return QStringLiteral("SELECT FLOOR(bw") + scale + QLatin1Char(')') + aggregates;
    if (key == QLatin1String("bwsg"))
        return QStringLiteral("SELECT bwsg") + aggregates;
    if (key == QLatin1String("bwsganz"))
        return QStringLiteral("SELECT bwsganz") + aggregates;
    if (key == QLatin1String("wh_mhg_bw_sg"))
        return QStringLiteral("SELECT CONCAT(IFNULL(wh,\"\"),\";\",IFNULL(ROUND(mhg),\"\"),\";\",IFNULL(ROUND(bw),\"\"),"
                              "\";\",IFNULL(bwsg,\"\"),\";\",IFNULL(bwsganz,\"\"))")
            + aggregates;
    if (key == QLatin1String("bwsg_anz"))
        return QStringLiteral("SELECT CONCAT(bwsg,\"/\",bwsganz)") + aggregates;
    if (key == QLatin1String("bwsg_anz_ug"))
        return QStringLiteral("SELECT CONCAT(bwsg,\";\",bwsganz,\";\",bwug)") + aggregates;
    if (key == QLatin1String("bw_sg_anz"))
        return QStringLiteral("SELECT CONCAT(FLOOR(bw") + scale
            + QStringLiteral("),\"/\",bwsg,IF(bwsganz>1,CONCAT(\"/\",bwsganz),\"\"))") + aggregates;
    // Field 2 is a weight. Per week the result is the repetitions at that weight and the largest
    // set, shaped like "12/3", with "/-ug" appended when ug is above 0.
    if (key == QLatin1String("kg_wh_sg"))
        return QStringLiteral("SELECT CONCAT(SUM(sg*anz-ug),\"/\",MAX(sg),if(ug>0,CONCAT(\"/-\",ug),\"\")) FROM tmp_wo "
                              "LEFT JOIN ")
            + basis + QStringLiteral(" as t ON (tmp_wo.wodate=t.wodate AND ueb=") + p + QStringLiteral(" AND kg=")
            + secondField(param) + QLatin1Char(')') + byWeek;
    if (key == QLatin1String("avgsg"))
        return QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp_wo LEFT JOIN ") + basis
            + QStringLiteral(" as t ON (tmp_wo.wodate=t.wodate AND ueb=") + p + QLatin1Char(')') + byWeek;

    const QString code = p;
    const QString cond = GroupCondition(QStringLiteral("tzf"), code);
    if (key == QLatin1String("k_wh")) {
        // For a group code, the group's own rows win when they exist. Otherwise the members' wh
        // are summed per week.
        const QString own = weekJoinZf(QStringLiteral("ueb=") + code);
        if (complexOwnRows(code, QStringLiteral("SELECT SUM(wh)") + own + order))
            return QStringLiteral("SELECT SUM(wh)") + own + byWeek;
        return QStringLiteral("SELECT SUM(wh)") + weekJoinZf(cond) + byWeek;
    }
    if (key == QLatin1String("k_mhg"))
        return QStringLiteral("SELECT ROUND(SUM(t)/SUM(wh))") + weekJoinZf(cond) + byWeek;
    if (key == QLatin1String("k_t"))
        return QStringLiteral("SELECT ROUND(SUM(t)/1000,1)") + weekJoinZf(cond) + byWeek;
    if (key == QLatin1String("k_ant15") || key == QLatin1String("k_ant17")) {
        const bool k15 = key == QLatin1String("k_ant15");
        const QString a = k15 ? QStringLiteral("tzf15") : QStringLiteral("tzf17");
        const QString probe = QStringLiteral("SELECT SUM(tzf.wh)") + weekJoinZf(QStringLiteral("tzf.ueb=") + code) + order;
        // The denominator is the K 1-5 or K 1-7 total from tmp_zf. The numerator comes from the
        // copy tmp_zf2. For example, 30 repetitions of the group out of a total of 120 give 25.
        const QString head = QStringLiteral("SELECT ROUND(SUM(tzf.wh)/SUM(") + a
            + QStringLiteral(".wh)*100) FROM tmp_wo LEFT JOIN tmp_zf as ") + a + QStringLiteral(" ON (tmp_wo.wodate=")
            + a + QStringLiteral(".wodate AND ");
        // With own rows, the numerator is the group's own row, and the denominator is the row
        // stored under 115 or 117.
        if (complexOwnRows(code, probe))
            return head + a + QStringLiteral(".ueb=") + (k15 ? QStringLiteral("115") : QStringLiteral("117"))
                + QStringLiteral(") LEFT JOIN tmp_zf2 as tzf ON (tmp_wo.wodate=tzf.wodate AND tzf.ueb=") + code
                + QLatin1Char(')') + byWeek;
        // Without own rows, each member of K is joined to itself in tmp_zf2 only when it belongs
        // to the group. The numerator therefore sums the group's members and the denominator all
        // of K.
        return head + a + QStringLiteral(".ueb>=1 AND ") + a + QStringLiteral(".ueb<=")
            + (k15 ? QStringLiteral("21") : QStringLiteral("29"))
            + QStringLiteral(") LEFT JOIN tmp_zf2 as tzf ON (tmp_wo.wodate=tzf.wodate AND ") + a
            + QStringLiteral(".ueb=tzf.ueb AND ") + cond + QLatin1Char(')') + byWeek;
    }
    return QString();
}

bool TMazObj::NextValue(const QString& key, const QString& param)
{
    bool has = false;
    bool run = true;
    // The first call of a series prepares its source. exerciseSeries may give a ready list, and
    // then m_seriesPos walks it. Otherwise seriesSql runs on db1 and each call reads one row. A
    // statement on db1 between calls would replace that open result.
    if (!serie_offen) {
        m_seriesPos = -1;
        if (exerciseSeries(key, param, m_series)) {
            m_seriesPos = 0;
        } else {
            const QString sql = seriesSql(key, param);
            if (sql.isEmpty())
                run = false;
            else
                db1.Query(sql);
        }
    }
    QString v;
    if (m_seriesPos >= 0) {
        // The list case ends when every week was handed out.
        has = m_seriesPos < m_series.size();
        if (has)
            v = m_series.at(m_seriesPos++);
    } else {
        // A failed series query ends the series instead of reading a stale result.
        if (!db1.LastError.isEmpty())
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
        if (!textKey(key)) {
            // An empty value, a week without data, becomes NaN rather than 0.
            wert = v.isEmpty() ? NaN : TextToFloat(v);
        } else if (key == QLatin1String("wo")) {
            // Shows only the first two characters of the week text, the part before the slash in
            // the "00/0000" form, followed by a dot.
            werttext = v.left(2) + QLatin1Char('.');
        } else if (key == QLatin1String("bel")) {
            // bel 0 to 3 map to WeekLoadCodes at b + 1. NULL and any other value give empty text.
            const int b = v.isEmpty() ? -1 : intArg(v);
            werttext = (b >= 0 && b <= 3) ? WeekLoadCodes.value(b + 1) : QString();
        } else {
            werttext = v;
        }
    } else {
        // At the end, the next call starts the series again from the first week.
        serie_offen = false;
        m_seriesPos = -1;
    }
    // The comparison is advanced in step on every call, even after this series ended, so both walk
    // the same weeks. diff is NaN when either side has no number.
    if (vergleich) {
        vergleich->NextValue(key, param);
        diff = (!std::isnan(wert) && !std::isnan(vergleich->wert)) ? wert - vergleich->wert : NaN;
    } else {
        diff = NaN;
    }
    return has;
}

QString TMazObj::ValueText(int decimals) const
{
    // A text key, or a number that is missing, prints werttext.
    if (std::isnan(wert))
        return werttext;
    return FloatToDezText(decimals, wert);
}

int TMazObj::ValueInt() const
{
    // Rounds half to even, so 2.5 gives 2. A missing value gives 0.
    return std::isnan(wert) ? 0 : int(RoundHalfEven(wert));
}

QString TMazObj::DiffHtml(int decimals) const
{
    return diffHtml(diff, decimals);
}

QString TMazObj::FirstValue(const QString& key, const QString& param, int decimals)
{
    // Runs the whole series into werteliste and returns the first week's text. The series ends
    // closed, so the next call starts over.
    werteliste.clear();
    while (NextValue(key, param))
        werteliste << ValueText(decimals);
    return werteliste.isEmpty() ? QString() : werteliste.first();
}

// --- key figures -------------------------------------------------------------------------

double TMazObj::number(const QString& sql)
{
    // Takes the first value of the statement through QueryFloat.
    return db1.QueryFloat(sql);
}

double TMazObj::regression(const QString& sql)
{
    // Column 0 is x and column 1 is y.
    return regression(queryRows(sql), 1);
}

// The slope of column y over the first column (x), rows without y left out.
double TMazObj::regression(const QVector<QStringList>& rows, int y)
{
    // The callers use 1000 - nr as x. nr 1 is the latest week, so x rises with time: nr 3, 2, 1
    // give 997, 998, 999. A positive slope therefore means growth. Rows without y are left out
    // rather than counted as 0.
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
    // For example, "12", "15.7" and an empty value give 15. A period whose best is 0 or below, or
    // where all values are empty, gives NaN.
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
    // Period statements return a single row, so this reads their one value, and NaN when it is
    // missing.
    if (rows.isEmpty() || rows.first().value(column).isEmpty())
        return NaN;
    return TextToFloat(rows.first().value(column));
}

QVector<QStringList> TMazObj::queryRows(const QString& sql)
{
    // The whole result is read as text rows with the column count the connection reports. An error
    // gives no rows.
    QVector<QStringList> rows;
    db1.Query(sql);
    if (!db1.LastError.isEmpty())
        return rows;
    const int n = int(db1.Columns.size());
    while (db1.Next()) {
        QStringList r;
        r.reserve(n);
        for (int i = 1; i <= n; ++i)
            r << db1.Field(i);
        rows << r;
    }
    return rows;
}

namespace {
// The share of a group in K 1-5 (k15) or K 1-7 per cent, over shareJoin.
QString shareAlias(bool k15)
{
    // Used by shareSql and shareJoin for a single group's shares in K 1-5 or K 1-7.
    return k15 ? QStringLiteral("tzf15") : QStringLiteral("tzf17");
}
QString shareSql(bool k15)
{
    // The group's repetitions divided by all of K's repetitions, as a percentage.
    return QStringLiteral("SUM(tzf.wh)/SUM(") + shareAlias(k15) + QStringLiteral(".wh)*100");
}
QString shareJoin(bool k15, const QString& code)
{
    const QString a = shareAlias(k15);
    // Denominator rows are the members 1 to 21 or 1 to 29 from tmp_zf. Each member is matched to
    // its own row in tmp_zf2 only when it belongs to the group.
    return QStringLiteral(" FROM tmp_wo LEFT JOIN tmp_zf as ") + a + QStringLiteral(" ON (tmp_wo.wodate=") + a
        + QStringLiteral(".wodate AND ") + a + QStringLiteral(".ueb>=1 AND ") + a + QStringLiteral(".ueb<=")
        + (k15 ? QStringLiteral("21") : QStringLiteral("29"))
        + QStringLiteral(") LEFT JOIN tmp_zf2 as tzf ON (tmp_wo.wodate=tzf.wodate AND ") + a
        + QStringLiteral(".ueb=tzf.ueb AND ") + TMazObj::GroupCondition(QStringLiteral("tzf"), code) + QLatin1Char(')');
}
const QString kByWeek = QStringLiteral(" GROUP BY tmp_wo.wodate ORDER BY tmp_wo.wodate");
}  // namespace

const QVector<QStringList>& TMazObj::groupWeekRows(const QString& code)
{
    // Returns one row per week. Column 0 is x = 1000 - nr, 1 is SUM(wh), 2 is the rounded mhg, 3
    // is the unrounded mhg, 4 is t/1000, and 5 is t/1000 rounded to one decimal. The series k_wh,
    // k_mhg and k_t read columns 1, 2 and 5. regk_wh, regk_mhg and regk_t read 1, 3 and 4, and
    // maxk_mhg reads 2.
    return weekRows(QStringLiteral("w:") + code,
                    QStringLiteral("SELECT 1000-nr,SUM(wh),ROUND(SUM(t)/SUM(wh)) as mhg,SUM(t)/SUM(wh),SUM(t)/1000,"
                                   "ROUND(SUM(t)/1000,1)")
                        + weekJoinZf(GroupCondition(QStringLiteral("tzf"), code)) + kByWeek);
}

namespace {
// The groups whose shares are read together, in the columns of sharesSql.
const char* const kShareGroups[] = {"101", "102", "103", "104", "105", "106", "107", "1", "3", "115", "117"};

int shareGroup(const QString& code)
{
    // Returns -1 for codes outside the list, which get their own statement.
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
    // The per-week form has x, then four columns per group g: K 1-5 rounded at 1+4g, raw at 2+4g,
    // K 1-7 rounded at 3+4g, raw at 4+4g. The period form starts with a placeholder 0 and has two
    // columns per group: K 1-5 at 1+2g and K 1-7 at 2+2g.
    QString sql = perWeek ? QStringLiteral("SELECT 1000-nr") : QStringLiteral("SELECT 0");
    for (const char* code : kShareGroups) {
        const QString cond = TMazObj::GroupCondition(QStringLiteral("a"), QString::fromLatin1(code));
        for (const bool k15 : {true, false}) {
            const QString total = k15 ? QStringLiteral("IF(a.ueb<=21,a.wh,NULL)") : QStringLiteral("a.wh");
            // SUM ignores the NULLs of IF, so only the chosen rows add up. For example, a week
            // with ueb 3 at wh 40 and ueb 25 at wh 60 gives group 101 a K 1-5 share of 40/40 = 100
            // and a K 1-7 share of 40/100 = 40.
            const QString part = QStringLiteral("IF(") + (k15 ? QStringLiteral("a.ueb<=21 AND ") : QString())
                + QLatin1Char('(') + cond + QStringLiteral("),a.wh,NULL)");
            const QString share = QStringLiteral("SUM(") + part + QStringLiteral(")/SUM(") + total + QStringLiteral(")*100");
            sql += QStringLiteral(",ROUND(") + share + QLatin1Char(')');
            if (perWeek)
                sql += QLatin1Char(',') + share;
        }
    }
    // The period form has no GROUP BY, so its aggregates cover every week in one row.
    return sql + QStringLiteral(" FROM tmp_wo LEFT JOIN tmp_zf as a ON (tmp_wo.wodate=a.wodate AND a.ueb>=1 AND a.ueb<=29)")
        + (perWeek ? kByWeek : QStringLiteral(" ORDER BY tmp_wo.wodate"));
}
}  // namespace

double TMazObj::shareOfPeriod(bool k15, const QString& code)
{
    const int g = shareGroup(code);
    if (g < 0)
        return number(QStringLiteral("SELECT ROUND(") + shareSql(k15) + QLatin1Char(')') + shareJoin(k15, code)
                      + QStringLiteral(" ORDER BY tmp_wo.wodate"));
    // The listed codes read the common period row: 1 + 2g for K 1-5, one further for K 1-7.
    return firstValue(weekRows(QStringLiteral("shares"), sharesSql(false)), 1 + 2 * g + (k15 ? 0 : 1));
}

const QVector<QStringList>& TMazObj::shareWeekRows(bool k15, const QString& code)
{
    const QString name = k15 ? QStringLiteral("k_ant15") : QStringLiteral("k_ant17");
    const int g = shareGroup(code);
    if (g >= 0) {
        // A listed code takes its three columns (x, rounded, raw) out of the common per-week rows.
        // The slice is cached under its own key, which includes basis because it bypasses
        // weekRows.
        const QString k = basis + QLatin1Char('|') + name + QLatin1Char(':') + code;
        auto it = m_weekRows.constFind(k);
        if (it != m_weekRows.constEnd())
            return it.value();
        // For example, group g = 1 with K 1-7 gives c = 1 + 2*3 = 7, the rounded share, with the
        // raw one at 8.
        const int c = 1 + 2 * (2 * g + (k15 ? 0 : 1));
        QVector<QStringList> rows;
        for (const QStringList& r : weekRows(QStringLiteral("shares:weeks"), sharesSql(true)))
            rows << QStringList{r.value(0), r.value(c), r.value(c + 1)};
        return m_weekRows.insert(k, rows).value();
    }
    // Other codes get their own statement with the same three columns.
    return weekRows(name + QLatin1Char(':') + code, QStringLiteral("SELECT 1000-nr,ROUND(") + shareSql(k15)
                                                        + QStringLiteral(") as ") + name + QLatin1Char(',')
                                                        + shareSql(k15) + shareJoin(k15, code) + kByWeek);
}

const TMazObj::TExerciseRows* TMazObj::exerciseRows(const QString& key, const QString& sql)
{
    // Returns the rows of all exercises, mapped by the first column (ueb) with that column
    // dropped. nullptr means "use your own statement", both on the first request and after an
    // error.
    const QString k = basis + QLatin1Char('|') + key;
    auto it = m_exerciseRows.constFind(k);
    if (it != m_exerciseRows.constEnd())
        return &it.value();
    // A caller asking for one exercise only (the load-level analysis) is
    // better served by the statement of that one: the rows of all are read
    // from the second request on.
    if (!m_exerciseAsked.contains(k)) {
        m_exerciseAsked.insert(k);
        return nullptr;
    }
    db1.Query(sql);
    if (!db1.LastError.isEmpty())
        return nullptr;
    TExerciseRows rows;
    const int n = int(db1.Columns.size());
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
    // Reads the weeks of tmp_wo in ascending order once per load. tablesChanged resets
    // m_weeksRead.
    if (!m_weeksRead) {
        db1.Query(QStringLiteral("SELECT wodate FROM tmp_wo ORDER BY wodate"));
        if (!db1.LastError.isEmpty())
            return nullptr;
        m_weeks.clear();
        while (db1.Next())
            m_weeks << db1.Field(1);
        m_weeksRead = true;
    }
    return &m_weeks;
}

// Each figure is its own statement's expression, grouped by exercise instead
// of restricted to one: an exercise without rows has no value, as the
// aggregate over none is NULL.
bool TMazObj::exerciseFigure(const QString& name, const QString& exercise, const QString& scale, double& value)
{
    const QString zf = basis + QStringLiteral("_zf");
    QString key, sql;
    int column = 0;
    // Figures that exerciseFigure does not know, or that the cache declines, return false, and
    // KeyFigure then uses its own single statement. column counts after ueb, because exerciseRows
    // drops that column.
    auto over = [&](const QString& k, const QString& s, int c) {
        key = k;
        sql = s;
        column = c;
    };
    const QString perScale = QStringLiteral("zf:") + scale;
    // Every figure over basis_zf at one scale shares this statement. Its columns, after ueb, are
    // sum of wh, mhg, max bw and average bw.
    const QString perScaleSql = QStringLiteral("SELECT ueb,SUM(wh),SUM(t)/SUM(wh)") + scale + QStringLiteral(",MAX(bw)")
        + scale + QStringLiteral(",AVG(bw)") + scale + QStringLiteral(" FROM ") + zf + QStringLiteral(" GROUP BY ueb");
    const QString steps = QStringLiteral("steps");
    const QString stepsSql = QStringLiteral("SELECT ueb,ROUND(SUM(sg*anz)/SUM(anz),1),SUM(ug) FROM ") + basis
        + QStringLiteral(" GROUP BY ueb");
    bool regressionFigure = false;
    if (name == QLatin1String("sumwh")) {
        over(perScale, perScaleSql, 0);
    } else if (name == QLatin1String("avgmhg")) {
        over(perScale, perScaleSql, 1);
    } else if (name == QLatin1String("maxbw")) {
        over(perScale, perScaleSql, 2);
    } else if (name == QLatin1String("avgbw")) {
        over(perScale, perScaleSql, 3);
    } else if (name == QLatin1String("maxmhg")) {
        // Only exercise-weeks above 10 repetitions, or without a wh, count towards the largest
        // MHG.
        over(QStringLiteral("maxmhg:") + scale,
             QStringLiteral("SELECT ueb,MAX(ROUND(mhg))") + scale + QStringLiteral(" FROM ") + zf
                 + QStringLiteral(" WHERE (wh>10 or wh is NULL) GROUP BY ueb"),
             0);
    } else if (name == QLatin1String("avgwh")) {
        // The week count is part of the key, so a changed k17 gets a fresh statement.
        const QString weeks = num(k17());
        over(QStringLiteral("avgwh:") + weeks,
             QStringLiteral("SELECT tzf.ueb,ROUND(SUM(wh)/") + weeks + QStringLiteral(") FROM tmp_wo JOIN ") + zf
                 + QStringLiteral(" as tzf ON (tmp_wo.wodate=tzf.wodate) GROUP BY tzf.ueb"),
             0);
    } else if (name == QLatin1String("avgsg")) {
        over(steps, stepsSql, 0);
    } else if (name == QLatin1String("ug")) {
        over(steps, stepsSql, 1);
    } else if (name == QLatin1String("bw30") || name == QLatin1String("sg30")) {
        // tmp30 is rebuilt when it is missing or was built from another basis.
        if (!m_top30 || m_top30Basis != basis)
            BuildTopN(QStringLiteral("tmp30"), 30, false);
        if (name == QLatin1String("bw30"))
            over(QStringLiteral("bw30:") + scale,
                 QStringLiteral("SELECT ueb,SUM(t)/SUM(wh)") + scale + QStringLiteral(" FROM tmp30_zf GROUP BY ueb"), 0);
        else
            over(QStringLiteral("sg30"), QStringLiteral("SELECT ueb,ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp30 GROUP BY ueb"),
                 0);
    } else if (name == QLatin1String("regwh") || name == QLatin1String("regmhg") || name == QLatin1String("regbw")) {
        regressionFigure = true;
        over(QStringLiteral("weeks:") + scale, QString(), 0);
    } else {
        return false;
    }
    if (regressionFigure) {
        // the weeks of the exercise with repetitions (wh>0) or with an MHG
        // (mhg>0), as the statements of each figure select them
        const TExerciseRows* all = exerciseRows(key, QStringLiteral("SELECT tzf.ueb,1000-nr,wh,mhg,mhg") + scale
                                                         + QStringLiteral(",bw") + scale + QStringLiteral(" FROM tmp_wo JOIN ")
                                                         + zf + QStringLiteral(" as tzf ON (tmp_wo.wodate=tzf.wodate) "
                                                                               "ORDER BY tzf.ueb,tmp_wo.wodate"));
        if (!all)
            return false;
        const bool byWh = name == QLatin1String("regwh");
        const int y = byWh ? 1 : (name == QLatin1String("regmhg") ? 3 : 4);
        QVector<QStringList> rows;
        for (const QStringList& r : all->value(exercise)) {
            // regwh keeps the weeks with wh > 0 and the others keep the weeks with mhg > 0, as
            // KeyFigure's own statements filter them.
            const QString filter = r.value(byWh ? 1 : 2);
            if (filter.isEmpty() || !(filter.toDouble() > 0))
                continue;
            rows << QStringList{r.value(0), r.value(y)};
        }
        value = regression(rows, 1);
        return true;
    }
    const TExerciseRows* rows = exerciseRows(key, sql);
    if (!rows)
        return false;
    // An exercise without rows still counts as answered, with NaN as its value.
    const QString v = rows->value(exercise).value(0).value(column);
    value = v.isEmpty() ? NaN : TextToFloat(v);
    return true;
}

// The weekly series of one exercise from the per-week rows of all exercises,
// each column the series' own expression; an exercise without a row in a
// week has no value there, as in the series' join.
bool TMazObj::exerciseSeries(const QString& key, const QString& param, QStringList& values)
{
    static const QStringList keys = {QStringLiteral("wh"),       QStringLiteral("mhg"),      QStringLiteral("bw"),
                                     QStringLiteral("bwsg"),     QStringLiteral("bwsganz"),  QStringLiteral("bwsg_anz"),
                                     QStringLiteral("bwsg_anz_ug")};
    // For these keys, column is the key's position and also its column after wodate in the
    // statement below. Any other key is tried as a group series.
    const int column = keys.indexOf(key);
    const QString p = firstField(param);
    if (column < 0) {
        // the weekly series of a group: the rows its figures read
        const bool own = spi == QLatin1String("S") && intArg(p) > 100;
        int groupColumn = -1;
        if (key == QLatin1String("k_wh") && !own)
            groupColumn = 1;
        else if (key == QLatin1String("k_mhg"))
            groupColumn = 2;
        else if (key == QLatin1String("k_t"))
            groupColumn = 5;
        const bool share = (key == QLatin1String("k_ant15") || key == QLatin1String("k_ant17")) && !own;
        if (groupColumn < 0 && !share)
            return false;
        // Both sources group by tmp_wo.wodate, so there is one row per week in date order,
        // matching the weeks NextValue walks.
        const QVector<QStringList>& rows =
            share ? shareWeekRows(key == QLatin1String("k_ant15"), p) : groupWeekRows(p);
        values.clear();
        for (const QStringList& r : rows)
            values << r.value(share ? 1 : groupColumn);
        return true;
    }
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
    // The exercise's rows hold only the weeks it has, in ascending order. The walk below fills the
    // rest with empty values.
    const QVector<QStringList> rows = all->value(p);
    values.clear();
    values.reserve(weeks->size());
    int i = 0;
    for (const QString& week : *weeks) {
        // "yyyy-MM-dd" texts compare in date order, so rows before the current week are skipped. A
        // week without a row gets an empty value, which NextValue reads as NaN.
        while (i < rows.size() && rows.at(i).value(0) < week)
            ++i;
        // column + 1 skips wodate, which is the first field once ueb has been dropped.
        values << (i < rows.size() && rows.at(i).value(0) == week ? rows.at(i).value(column + 1) : QString());
    }
    return true;
}

// The rows of a statement over the load's tables, read once per load.
const QVector<QStringList>& TMazObj::weekRows(const QString& key, const QString& sql)
{
    // Results are cached per basis and key until tablesChanged. A failed statement's empty rows
    // are kept like any other result.
    const QString k = basis + QLatin1Char('|') + key;
    auto it = m_weekRows.constFind(k);
    if (it == m_weekRows.constEnd())
        it = m_weekRows.insert(k, queryRows(sql));
    return it.value();
}

QStringList TMazObj::KeyFigureNames()
{
    // The figure names KeyFigure answers, in the order they are offered.
    return QStringLiteral(
               "anzte;anzueb;sumanw;avganw;anzk_ueb;sumk_anw;avgk_anw;"
               "sumwh;avgwh;regwh;maxmhg;avgmhg;regmhg;maxbw;bwsg;maxbwsg;bw30;avgbw;regbw;sumsg;maxsg;avgsg;regsg;"
               "sg30;ug;"
               "sumk_wh;avgk_wh;regk_wh;maxk_mhg;avgk_mhg;regk_mhg;sumk_t;avgk_t;regk_t;maxk_ant15;avgk_ant15;"
               "regk_ant15;maxk_ant17;avgk_ant17;regk_ant17;"
               "wkrei;wksto;wkzk")
        .split(QLatin1Char(';'));
}

double TMazObj::KeyFigure(const QString& name, const QString& param)
{
    // Field 1 of param is the exercise or group code. Some figures use field 2 as a weight or set
    // size. The figures are tried in order: entry counts, cached exercise figures, single
    // statements, group figures, competition figures. An unknown name gives NaN.
    const QString p = firstField(param);
    const QString scale = TargetScaleSql(p);
    const QString zf = basis + QStringLiteral("_zf");
    const QString order = QStringLiteral(" ORDER BY tmp_wo.wodate");
    const QString byWeek = QStringLiteral(" GROUP BY tmp_wo.wodate ORDER BY tmp_wo.wodate");

    // entry counts: all live entries of the athlete, data kind and period
    if (name == QLatin1String("anzte")) {
        // Counts the distinct (wodate, tag, te) that hold an exercise from 1 to 29, through
        // AffectedRows after the grouped SELECT. The count is then divided by the weeks with
        // repetitions, and 0 weeks give 0.
        db1.Query(QStringLiteral("SELECT COUNT(*) as anzueb")
                  + entriesFrom(QStringLiteral("ueb>0 AND ueb<30"))
                  + QStringLiteral(" GROUP BY wodate,tag,te HAVING anzueb>0"));
        const qint64 units = db1.LastError.isEmpty() ? db1.AffectedRows() : 0;
        const int weeks = k17();
        return weeks == 0 ? 0.0 : double(units) / double(weeks);
    }
    if (name == QLatin1String("anzueb"))
        return number(QStringLiteral("SELECT COUNT(DISTINCT ueb)")
                      + entriesFrom(QStringLiteral("te_ueb.ueb>=1 AND te_ueb.ueb<=29")));
    if (name == QLatin1String("sumanw"))
        return number(QStringLiteral("SELECT COUNT(ueb)") + entriesFrom(QStringLiteral("ueb=") + p));
    if (name == QLatin1String("avganw"))
        return number(QStringLiteral("SELECT COUNT(ueb)/") + num(k17()) + entriesFrom(QStringLiteral("ueb=") + p));
    const QString entryCond = GroupCondition(QStringLiteral("te_ueb"), p);
    if (name == QLatin1String("anzk_ueb"))
        return number(QStringLiteral("SELECT COUNT(DISTINCT ueb)") + entriesFrom(entryCond));
    if (name == QLatin1String("sumk_anw"))
        return number(QStringLiteral("SELECT COUNT(ueb)") + entriesFrom(entryCond));
    if (name == QLatin1String("avgk_anw"))
        return number(QStringLiteral("SELECT COUNT(ueb)/") + num(k17()) + entriesFrom(entryCond));

    // exercise figures
    {
        double v = NaN;
        if (exerciseFigure(name, p, scale, v))
            return v;
    }
    const QString perExercise = weekJoinZf(QStringLiteral("ueb=") + p);
    if (name == QLatin1String("sumwh"))
        return number(QStringLiteral("SELECT SUM(wh) FROM ") + zf + QStringLiteral(" WHERE ueb=") + p);
    if (name == QLatin1String("avgwh"))
        return number(QStringLiteral("SELECT ROUND(SUM(wh)/") + num(k17()) + QLatin1Char(')') + perExercise);
    if (name == QLatin1String("regwh"))
        return regression(QStringLiteral("SELECT 1000-nr,wh") + perExercise + QStringLiteral(" WHERE wh>0") + order);
    if (name == QLatin1String("maxmhg"))
        return number(QStringLiteral("SELECT MAX(ROUND(mhg))") + scale + QStringLiteral(" FROM ") + zf
                      + QStringLiteral(" WHERE (wh>10 or wh is NULL) AND ueb=") + p);
    if (name == QLatin1String("avgmhg"))
        return number(QStringLiteral("SELECT SUM(t)/SUM(wh)") + scale + QStringLiteral(" FROM ") + zf
                      + QStringLiteral(" WHERE ueb=") + p);
    if (name == QLatin1String("regmhg"))
        return regression(QStringLiteral("SELECT 1000-nr,mhg") + scale + perExercise + QStringLiteral(" WHERE mhg>0")
                          + order);
    if (name == QLatin1String("maxbw"))
        return number(QStringLiteral("SELECT MAX(bw)") + scale + QStringLiteral(" FROM ") + zf
                      + QStringLiteral(" WHERE ueb=") + p);
    // The cached rows are (sg-ug, best weight) per exercise, scanned for the set size from field
    // 2. A size that is not found gives NaN.
    if (name == QLatin1String("bwsg")) {
        // the best weight of every exercise and set size at once
        const TExerciseRows* rows = exerciseRows(QStringLiteral("bwsg:") + scale,
                                                 QStringLiteral("SELECT ueb,sg-ug,MAX(kg/10)") + scale
                                                     + QStringLiteral(" FROM ") + basis
                                                     + QStringLiteral(" GROUP BY ueb,sg-ug"));
        if (rows) {
            const QString size = secondField(param);
            for (const QStringList& r : rows->value(p))
                if (r.value(0) == size)
                    return r.value(1).isEmpty() ? NaN : TextToFloat(r.value(1));
            return NaN;
        }
    }
    // Reached only when the cache declined, on the first request or after an error.
    if (name == QLatin1String("bwsg"))
        return number(QStringLiteral("SELECT MAX(kg/10)") + scale + QStringLiteral(" FROM ") + basis
                      + QStringLiteral(" WHERE ueb=") + p + QStringLiteral(" AND sg-ug=") + secondField(param));
    // number takes the first row, which is the bwsg of the week with the highest bw.
    if (name == QLatin1String("maxbwsg"))
        return number(QStringLiteral("SELECT bwsg FROM ") + zf + QStringLiteral(" WHERE ueb=") + p
                      + QStringLiteral(" ORDER BY bw DESC"));
    if (name == QLatin1String("bw30")) {
        if (!m_top30 || m_top30Basis != basis)
            BuildTopN(QStringLiteral("tmp30"), 30, false);
        return number(QStringLiteral("SELECT SUM(t)/SUM(wh)") + scale + QStringLiteral(" FROM tmp30_zf WHERE ueb=") + p);
    }
    if (name == QLatin1String("avgbw"))
        return number(QStringLiteral("SELECT AVG(bw)") + scale + QStringLiteral(" FROM ") + zf
                      + QStringLiteral(" WHERE ueb=") + p);
    if (name == QLatin1String("regbw"))
        return regression(QStringLiteral("SELECT 1000-nr,bw") + scale + perExercise + QStringLiteral(" WHERE mhg>0")
                          + order);
    if (name == QLatin1String("sumsg"))
        return number(QStringLiteral("SELECT SUM(sg*anz-ug) FROM ") + basis + QStringLiteral(" WHERE ueb=") + p
                      + QStringLiteral(" AND kg=") + secondField(param));
    if (name == QLatin1String("maxsg"))
        return number(QStringLiteral("SELECT MAX(sg) FROM ") + basis + QStringLiteral(" WHERE ueb=") + p
                      + QStringLiteral(" AND kg=") + secondField(param));
    if (name == QLatin1String("avgsg"))
        return number(QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM ") + basis + QStringLiteral(" WHERE ueb=") + p);
    // Only weeks where the exercise has sets count, so the average set size per week regresses
    // over those weeks alone.
    if (name == QLatin1String("regsg"))
        return regression(QStringLiteral("SELECT 1000-nr,SUM(sg*anz)/SUM(anz) FROM tmp_wo LEFT JOIN ") + basis
                          + QStringLiteral(" as t ON (tmp_wo.wodate=t.wodate AND ueb=") + p
                          + QStringLiteral(") WHERE sg*anz>0") + byWeek);
    if (name == QLatin1String("sg30")) {
        if (!m_top30 || m_top30Basis != basis)
            BuildTopN(QStringLiteral("tmp30"), 30, false);
        return number(QStringLiteral("SELECT ROUND(SUM(sg*anz)/SUM(anz),1) FROM tmp30 WHERE ueb=") + p);
    }
    if (name == QLatin1String("ug"))
        return number(QStringLiteral("SELECT SUM(ug) FROM ") + basis + QStringLiteral(" WHERE ueb=") + p);

    // complex figures
    const QString code = p;
    const QString groupJoin = weekJoinZf(GroupCondition(QStringLiteral("tzf"), code));
    // The per-week figures of a group share one grouped statement, the
    // period figures one ungrouped statement over the same join; each column
    // is the figure's own expression.
    const int weeks = (name == QLatin1String("avgk_wh") || name == QLatin1String("avgk_t")) ? k17() : 0;
    const bool periodFigure = name == QLatin1String("sumk_wh") || name == QLatin1String("avgk_wh")
        || name == QLatin1String("avgk_mhg") || name == QLatin1String("sumk_t") || name == QLatin1String("avgk_t");
    // The columns of the period statement are sum of wh, average wh per week, mhg, t/1000 and
    // t/1000 per week. A divisor of 0 weeks becomes NULL and so NaN. The week count is part of the
    // cache key.
    auto period = [&](int column) {
        const int w = k17();
        const QString perWeek = w == 0 ? QStringLiteral("NULL") : num(w);
        return firstValue(weekRows(QStringLiteral("s:") + code + QLatin1Char(':') + num(w),
                                   QStringLiteral("SELECT SUM(wh),ROUND(SUM(wh)/") + perWeek
                                       + QStringLiteral("),ROUND(SUM(t)/SUM(wh)),ROUND(SUM(t)/1000,1),ROUND(SUM(t)/1000/")
                                       + perWeek + QStringLiteral(",1)") + groupJoin + order),
                          column);
    };
    auto byWeeks = [&]() -> const QVector<QStringList>& { return groupWeekRows(code); };
    if (periodFigure) {
        // For data kind S, a group's own row replaces the sum over its members, as in
        // complexOwnRows.
        if (name == QLatin1String("sumk_wh") && spi == QLatin1String("S") && intArg(code) > 100) {
            const double own = number(QStringLiteral("SELECT SUM(wh)") + weekJoinZf(QStringLiteral("ueb=") + code) + order);
            if (!std::isnan(own) && own != 0)
                return own;
        }
        if ((name == QLatin1String("avgk_wh") || name == QLatin1String("avgk_t")) && weeks == 0)
            return 0;
        if (name == QLatin1String("sumk_wh"))
            return period(0);
        if (name == QLatin1String("avgk_wh"))
            return period(1);
        if (name == QLatin1String("avgk_mhg"))
            return period(2);
        if (name == QLatin1String("sumk_t"))
            return period(3);
        return period(4);
    }
    if (name == QLatin1String("regk_wh"))
        return regression(byWeeks(), 1);
    if (name == QLatin1String("maxk_mhg"))
        return maxOfWeeks(byWeeks(), 2);
    if (name == QLatin1String("regk_mhg"))
        return regression(byWeeks(), 3);
    if (name == QLatin1String("regk_t"))
        return regression(byWeeks(), 4);
    // For the shares, avg reads the period share, max the largest rounded weekly share, and reg
    // the slope over the raw weekly shares.
    if (name.endsWith(QLatin1String("k_ant15")) || name.endsWith(QLatin1String("k_ant17"))) {
        const bool k15 = name.endsWith(QLatin1String("15"));
        if (name.startsWith(QLatin1String("avg")))
            return shareOfPeriod(k15, code);
        const QVector<QStringList>& rows = shareWeekRows(k15, code);
        if (name.startsWith(QLatin1String("max")))
            return maxOfWeeks(rows, 1);
        if (name.startsWith(QLatin1String("reg")))
            return regression(rows, 2);
        return NaN;
    }

    // competition figures over all weeks of the period
    if (name == QLatin1String("wkrei"))
        return competitionFigure(0);
    if (name == QLatin1String("wksto"))
        return competitionFigure(1);
    if (name == QLatin1String("wkzk"))
        return competitionFigure(2);
    return NaN;
}

// The three competition figures in one statement, kept for the load: each
// column is the figure's own expression over the same join.
double TMazObj::competitionFigure(int column)
{
    // All three values come from one statement and are kept until the next load or a change of
    // athlete. tablesChanged resets m_competitions on every load.
    if (!m_competitions || m_competitionsSpid != spid) {
        QString sql = QStringLiteral("SELECT ");
        for (const char* col : {"rei", "sto"}) {
            const QString x = lastAttempt(QString::fromLatin1(col));
            sql += QStringLiteral("IF(MAX(") + x + QStringLiteral(")=0,NULL,MAX(") + x + QStringLiteral(")/10),");
        }
        // Columns 1 and 2 are the best last attempts for rei and sto divided by 10, with NULL for
        // none. Column 3 is the best zk divided by 10, rounded down.
        sql += QStringLiteral("FLOOR(MAX(zk/10))") + competitionJoin();
        db1.Query(sql);
        const bool row = db1.LastError.isEmpty() && db1.Next();
        for (int i = 0; i < 3; ++i)
            m_competition[i] = row ? db1.FieldFloat(i + 1) : NaN;
        // Kept only after an error-free query. A missing row gives NaN for all three.
        m_competitions = db1.LastError.isEmpty();
        m_competitionsSpid = spid;
    }
    return m_competition[column];
}

int TMazObj::KeyFigureInt(const QString& name, const QString& param)
{
    const double v = KeyFigure(name, param);
    // Rounds half to even, and a missing figure gives 0.
    return std::isnan(v) ? 0 : int(RoundHalfEven(v));
}

QString TMazObj::KeyFigureText(const QString& name, const QString& param, int decimals)
{
    const double v = KeyFigure(name, param);
    // A missing figure prints as nothing.
    return std::isnan(v) ? QString() : FloatToDezText(decimals, v);
}

double TMazObj::KeyFigureDiff(const QString& name, const QString& param)
{
    if (!vergleich)
        return NaN;
    // The comparison is computed first. NaN comes back when either side is missing or either is
    // zero (c*v == 0). For example, 105 against 100 gives 5.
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
    // The new engine opens its own two connections, so its temporary tables are separate from this
    // engine's.
    vergleich = std::make_unique<TMazObj>();
    TMazObj& v = *vergleich;
    v.mazid = maz;
    v.spi = dataKind;
    v.spid = spid;
    v.bezug = bezug;
    if (dataKind != QLatin1String("R")) {
        // The first loads, with exercise "99", only give each side its weeks. Both are loaded
        // again below with all exercises.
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

    // Both reloads use exercise "0", all exercises, over the aligned periods.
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
    // Counted again after the removal. If the comparison still ends with more empty weeks, this
    // engine empties its own last b2n weeks instead.
    const int b2n = v.WeekCount(QStringLiteral("bis_wk"));
    if (b1 < b2n) {
        const QString from = db1.QueryValue(QStringLiteral("SELECT wodate FROM tmp_wo WHERE nr=") + num(b2n));
        if (!from.isEmpty())
            RemoveWeeks(from, wobis);
    }
}
