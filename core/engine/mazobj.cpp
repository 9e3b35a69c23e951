// The analysis engine: loading a period into memory (entries, load steps,
// aggregates, weeks), the heaviest sets, the removal of weeks, the counts of
// weeks and the look-ups of names and titles. The weekly series live in
// mazserien.cpp, the key figures and the comparison in mazkennzahlen.cpp.

#include "mazobj.h"
#include "mazobj_p.h"

#include "dates.h"

#include <QDate>

#include <cmath>
#include <cstring>

using namespace mazsql;

namespace {

QString toWeekText(const QString& s)
{
    return s.contains(QLatin1Char('-')) ? TMysqlObj::SqlToWeek(s) : s;
}

QString toSqlDate(const QString& s)
{
    return s.contains(QLatin1Char('-')) ? s : TMysqlObj::WeekToSql(s);
}

// A date as the server reads a date text in a comparison with a date
// column: one it cannot read (an empty phase start) is the zero date,
// before every week.
int dayOf(const QString& sqlDate)
{
    const QDate d = QDate::fromString(sqlDate.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? int(d.toJulianDay()) : std::numeric_limits<int>::min();
}

QString dateText(int day)
{
    return QDate::fromJulianDay(day).toString(QStringLiteral("yyyy-MM-dd"));
}

// The fields of a fetched row, as bytes.
struct TRawRow {
    const TRowSet* rows;
    const char* data(int i, unsigned long* n) const { return rows->FieldData(i, n); }
    bool isNull(int i) const
    {
        unsigned long n;
        return rows->FieldData(i, &n) == nullptr;
    }
    qint64 integer(int i) const
    {
        unsigned long n;
        const char* d = rows->FieldData(i, &n);
        return d ? QByteArray::fromRawData(d, int(n)).toLongLong() : 0;
    }
    // The day of a date text; rows of one week follow each other, so the
    // last text read is kept.
    int day(int i) const
    {
        unsigned long n;
        const char* d = rows->FieldData(i, &n);
        if (!d || n < 10)
            return std::numeric_limits<int>::min();
        if (std::memcmp(d, lastText, 10) == 0)
            return lastDay;
        std::memcpy(lastText, d, 10);
        lastDay = parse(d);
        return lastDay;
    }
    mutable char lastText[10] = {};
    mutable int lastDay = std::numeric_limits<int>::min();
    static int parse(const char* d)
    {
        auto num = [d](int from, int len) {
            int v = 0;
            for (int k = from; k < from + len; ++k)
                v = v * 10 + (d[k] - '0');
            return v;
        };
        const QDate date(num(0, 4), num(5, 2), num(8, 2));
        return date.isValid() ? int(date.toJulianDay()) : std::numeric_limits<int>::min();
    }
};

}  // namespace

TMazObj::TMazObj(TSharedConnection shared) : m_shared(shared.Db)
{
    if (m_shared)
        db1.ConnectLike(*m_shared, m_shared->Host(), false);
}

TMazObj::TMazObj(const TLogin& like) : m_program(false)
{
    db1.Connect(like, false);
}

TMazObj::TMazObj(const TMysqlObj& like) : TMazObj(like.Login()) {}

TMazObj::~TMazObj()
{
    // A statement on the shared connection at the end of every analysis: it
    // discards whatever result that connection still holds, so a caller must
    // not free an engine while it steps through a result of Mysql.
    // The engine is often freed with its window, which a repaint must not
    // reach half torn down.
    if (m_shared && m_shared->Connected())
        m_shared->QueryInDestructor(QStringLiteral("SELECT NOW()"));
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

bool TMazObj::InGroup(const QString& code, int u)
{
    return InGroup(intArg(code), u);
}

bool TMazObj::InGroup(int code, int u)
{
    switch (code) {
    case 101: return u >= 1 && u <= 5;
    case 102: return u >= 6 && u <= 12;
    case 103: return u >= 13 && u <= 14;
    case 104: return u >= 15 && u <= 17;
    case 105: return u >= 18 && u <= 21;
    case 106: return u >= 22 && u <= 26;
    case 107: return u >= 27 && u <= 29;
    case 115: return u >= 1 && u <= 21;
    case 117: return u >= 1 && u <= 29;
    case 120: return u >= 30 && u <= 45;
    case 121: return u >= 30 && u <= 38;
    case 122: return u >= 30 && u <= 45;
    case 1: return IsSnatchExercise(u);
    case 3:
        switch (u) {
        case 3: case 4: case 5: case 9: case 10: case 11: case 12: case 14: case 16: case 17: case 19: case 20:
        case 21: case 24: case 25: case 26: case 27: case 28: case 29:
            return true;
        default:
            return false;
        }
    default:
        // not a group: the one number itself
        return u == code;
    }
}

// --- reading -----------------------------------------------------------------------------

// Live entries of te_ueb in the order of its key, which numbers the steps:
// "SELECT ... WHERE <where> ORDER BY ...".
std::vector<TMazObj::TEntry> TMazObj::queryEntries(const QString& where)
{
    std::vector<TEntry> list;
    std::unique_ptr<TRowSet> rows = db1.StoreRows(QStringLiteral("SELECT wodate,tag,te,ueb,art,lststbem FROM te_ueb FORCE INDEX (PRIMARY) WHERE ")
                                                  + where + QStringLiteral(" ORDER BY wodate,tag,te,pos"));
    if (!rows)
        return list;
    list.reserve(size_t(rows->RowCount()));
    const TRawRow r{rows.get()};
    while (rows->FetchRow()) {
        TEntry e;
        e.day = r.day(1);
        e.tag = int(r.integer(2));
        e.te = int(r.integer(3));
        e.uebNull = r.isNull(4);
        e.ueb = int(r.integer(4));
        e.art = r.isNull(5) ? -1 : int(r.integer(5));
        unsigned long n = 0;
        const char* text = r.data(6, &n);
        if (e.art == 0 && text) {
            e.steps = DecodeLoadSteps(text, int(n));
        } else if (e.art == 1 && text) {
            // the repetitions after the last ';' (the whole text without one)
            int from = int(n);
            while (from > 0 && text[from - 1] != ';')
                --from;
            e.amktNull = false;
            e.amkt = SqlTextToDouble(text + from, int(n) - from);
        }
        list.push_back(std::move(e));
    }
    return list;
}

void TMazObj::ReadAhead(const QString& athlete, const QString& dataKind)
{
    m_ahead.entries = queryEntries(QStringLiteral("spid=\"") + esc(athlete) + QStringLiteral("\" AND spi=\"")
                                   + esc(dataKind) + QStringLiteral("\" AND del=\"N\""));
    m_ahead.spid = athlete;
    m_ahead.spi = dataKind;
    m_ahead.valid = db1.LastError().isEmpty();
}

void TMazObj::ForgetReadAhead()
{
    m_ahead = TAhead();
}

// The live entries of the athlete, data kind and period. Every figure over
// entries and the aggregates of the general strength read these; the
// exercise filter applies to the steps alone.
void TMazObj::readEntries()
{
    const QString key = spid + QChar(0) + spi + QChar(0) + datvon + QChar(0) + datbis;
    const int from = dayOf(datvon), to = dayOf(datbis);
    const int none = std::numeric_limits<int>::min();
    auto inPeriod = [&](const TEntry& e) { return e.day >= from && e.day <= to; };
    if (m_reuseEntries && key == m_entriesKey)
        return;
    // The comparison loaded a moment ago (within SetComparison) keeps what
    // it read when its period only lost weeks at its start.
    if (m_reuseEntries && from != none && to != none
        && m_entriesKey.section(QChar(0), 0, 1) == key.section(QChar(0), 0, 1)
        && from >= dayOf(m_entriesKey.section(QChar(0), 2, 2)) && to <= dayOf(m_entriesKey.section(QChar(0), 3, 3))) {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const TEntry& e) { return !inPeriod(e); }),
                        m_entries.end());
        m_entriesKey = key;
        return;
    }
    if (m_ahead.valid && m_ahead.spid == spid && m_ahead.spi == spi && from != none && to != none) {
        m_entries.clear();
        auto first = std::lower_bound(m_ahead.entries.begin(), m_ahead.entries.end(), from,
                                      [](const TEntry& e, int day) { return e.day < day; });
        for (auto it = first; it != m_ahead.entries.end() && it->day <= to; ++it)
            m_entries.push_back(*it);
        m_entriesKey = key;
        return;
    }
    m_entries = queryEntries(QStringLiteral("spid=\"") + esc(spid) + QStringLiteral("\" AND spi=\"") + esc(spi)
                             + QStringLiteral("\" AND del=\"N\" AND wodate>=\"") + esc(datvon)
                             + QStringLiteral("\" AND wodate<=\"") + esc(datbis) + QLatin1Char('"'));
    m_entriesKey = db1.LastError().isEmpty() ? key : QString();
}

// Data kind "S": the weekly ITP targets of the period, the complexes' own
// targets among them, in the order of the table's key.
void TMazObj::readTargets()
{
    m_targets.clear();
    if (spi != QLatin1String("S"))
        return;
    std::unique_ptr<TRowSet> rows = db1.StoreRows(
        QStringLiteral("SELECT wodate,ueb,wh,mhg,bw,bwsg,bwsganz FROM ueb WHERE spid=\"") + esc(spid)
        + QStringLiteral("\" AND wodate>=\"") + esc(datvon) + QStringLiteral("\" AND wodate<=\"") + esc(datbis)
        + QStringLiteral("\" AND spi=\"S\" AND del=\"N\""));
    if (!rows)
        return;
    const TRawRow r{rows.get()};
    while (rows->FetchRow()) {
        TTarget t;
        t.day = r.day(1);
        t.ueb = int(clipTiny(r.integer(2)));
        t.whNull = r.isNull(3);
        t.wh = r.integer(3);
        t.mhgNull = r.isNull(4);
        t.mhg = r.integer(4);
        t.bwNull = r.isNull(5);
        t.bw = r.integer(5);
        t.bwsgNull = r.isNull(6);
        t.bwsg = r.integer(6);
        t.bwsganzNull = r.isNull(7);
        t.bwsganz = r.integer(7);
        m_targets.push_back(t);
    }
}

// --- building ----------------------------------------------------------------------------

// The load steps of the exercise entries (the filter's exercise, or all for
// "0"), numbered 1, 2, 3, ... in entry order.
void TMazObj::buildSteps()
{
    m_steps.clear();
    const bool all = ueb == QLatin1String("0");
    const QByteArray filterText = ueb.toLatin1();
    const double filter = SqlTextToDouble(filterText.constData(), int(filterText.size()));
    int id = 0;
    for (const TEntry& e : m_entries) {
        if (e.art != 0 || (!all && (e.uebNull || double(e.ueb) != filter)))
            continue;
        const int u = int(clipTiny(e.uebNull ? 0 : e.ueb));
        for (const TLoadStep& s : e.steps)
            m_steps.push_back(TStep{++id, e.day, u, s});
    }
}

// One aggregate row per exercise and week (or per exercise) of the steps
// with valid repetitions: the columns as the server computes and stores
// them (see TStepAggregate for the best set).
void TMazObj::aggregateSteps(const std::vector<TStep>& steps, bool perWeek, TAggMap& into) const
{
    struct TGroup {
        int day;
        TStepAggregate a;
    };
    std::map<TAggKey, TGroup> groups;
    // a group without per-week split keeps the day of its first step
    std::map<int, int> firstDay;
    for (const TStep& st : steps) {
        if (st.s.ValidReps() <= 0)
            continue;
        if (!perWeek && !firstDay.count(st.ueb))
            firstDay[st.ueb] = st.day;
        const TAggKey key(st.ueb, perWeek ? st.day : firstDay[st.ueb]);
        TGroup& g = groups[key];
        g.day = key.second;
        g.a.Add(st.s);
    }
    for (auto& [key, g] : groups) {
        auto row = std::make_unique<TAgg>();
        row->ueb = key.first;
        row->day = g.day;
        const qint64 wh = g.a.Wh();
        row->wh = TSqlNum::Int(clipSmall(wh));
        row->anz = TSqlNum::Int(clipSmall(g.a.Sets()));
        // ROUND(SUM(kg/10*wh),1): exact in tenths
        row->t = TSqlNum::Real(double(g.a.Weighted()) / 10.0);
        // ROUND(SUM(kg/10*wh)/SUM(wh),1): the exact mean in tenths, halves up
        row->mhg = TSqlNum::Real(double((2 * g.a.Weighted() + wh) / (2 * wh)) / 10.0);
        row->bw = TSqlNum::Real(g.a.Bw());
        row->bwsg = TSqlNum::Int(clipTiny(g.a.BestSg()));
        row->bwsganz = TSqlNum::Int(clipTiny(g.a.BestAnz()));
        row->bwug = TSqlNum::Int(clipTiny(g.a.BestUg()));
        into[key] = std::move(row);
    }
}

// The general-strength entries: per number and week the sum of their
// repetitions (a double sum, stored rounded half to even), everything else
// 0; a row already there for the number and week stays.
void TMazObj::addGeneralStrength(TAggMap& into) const
{
    struct TKey {
        int day;
        bool uebNull;
        int ueb;
        bool operator<(const TKey& o) const
        {
            if (day != o.day)
                return day < o.day;
            if (uebNull != o.uebNull)
                return uebNull;
            return ueb < o.ueb;
        }
    };
    std::map<TKey, TSqlSum> sums;
    for (const TEntry& e : m_entries)
        if (e.art == 1)
            sums[TKey{e.day, e.uebNull, e.ueb}].Add(e.amktNull ? TSqlNum() : TSqlNum::Real(e.amkt));
    for (const auto& [key, sum] : sums) {
        const TAggKey k(int(clipTiny(key.uebNull ? 0 : key.ueb)), key.day);
        if (into.count(k))
            continue;
        auto row = std::make_unique<TAgg>();
        row->ueb = k.first;
        row->day = k.second;
        const TSqlNum s = sum.Sum();
        if (!s.IsNull())
            row->wh = TSqlNum::Int(clipSmall(qint64(std::rint(s.Value()))));
        row->anz = row->bwsg = row->bwsganz = row->bwug = TSqlNum::Int(0);
        row->t = row->mhg = row->bw = TSqlNum::Real(0);
        into[k] = std::move(row);
    }
}

void TMazObj::buildAggregates()
{
    m_agg.clear();
    if (spi != QLatin1String("S")) {
        aggregateSteps(m_steps, true, m_agg);
        addGeneralStrength(m_agg);
    } else {
        // the ITP targets take the place of the aggregates:
        // wh, 0, ROUND(wh*mhg/10), ROUND(mhg/10,1), ROUND(bw/10,1), bwsg, bwsganz, 0
        for (const TTarget& t : m_targets) {
            const TAggKey k(t.ueb, t.day);
            if (m_agg.count(k))
                continue;
            auto row = std::make_unique<TAgg>();
            row->ueb = t.ueb;
            row->day = t.day;
            const TSqlNum ten = TSqlNum::Int(10);
            row->wh = nullableInt(t.whNull, clipSmall(t.wh));
            row->anz = TSqlNum::Int(0);
            const TSqlNum tonnage = (nullableInt(t.whNull, t.wh) * nullableInt(t.mhgNull, t.mhg) / ten).Round(0);
            if (!tonnage.IsNull())
                row->t = TSqlNum::Real(tonnage.Value());
            if (!t.mhgNull)
                row->mhg = TSqlNum::Real((TSqlNum::Int(t.mhg) / ten).Round(1).Value());
            if (!t.bwNull)
                row->bw = TSqlNum::Real((TSqlNum::Int(t.bw) / ten).Round(1).Value());
            row->bwsg = nullableInt(t.bwsgNull, clipTiny(t.bwsg));
            row->bwsganz = nullableInt(t.bwsganzNull, clipTiny(t.bwsganz));
            row->bwug = TSqlNum::Int(0);
            m_agg[k] = std::move(row);
        }
    }
    uebliste.clear();
    int last = std::numeric_limits<int>::min();
    for (const auto& [key, row] : m_agg)
        if (key.first < 100 && key.first != last) {
            uebliste << QString::number(key.first);
            last = key.first;
        }
    indexByDay();
}

void TMazObj::indexByDay()
{
    m_byDay.clear();
    for (const auto& [key, row] : m_agg)
        m_byDay[key.second].push_back(row.get());
}

// Whatever was worked out from the previous load goes.
void TMazObj::loadChanged()
{
    m_top30 = false;
    m_top.clear();
    m_topAgg.clear();
    m_weekRecordsRead = false;
    m_weekRecords.clear();
    m_competitionsRead = false;
    m_competitions.clear();
    m_seriesPos = -1;
}

const TMazObj::TAgg* TMazObj::aggregate(int exercise, int day) const
{
    auto it = m_agg.find(TAggKey(exercise, day));
    return it == m_agg.end() ? nullptr : it->second.get();
}

// --- loading -----------------------------------------------------------------------------

void TMazObj::Open(const QString& athlete, const QString& exercise, const QString& dataKind,
                   const QString& first, const QString& last)
{
    spid = athlete;
    ueb = exercise;
    spi = dataKind;
    wovon = toWeekText(first);
    datvon = toSqlDate(first);
    wobis = toWeekText(last);
    datbis = toSqlDate(last);
    loadChanged();

    readEntries();
    readTargets();
    buildSteps();
    buildAggregates();

    // the weeks from the last one back to the first; a period without a
    // readable start has none (walking back towards it would never end)
    m_weeks.clear();
    QDate d = QDate::fromString(datbis, QStringLiteral("yyyy-MM-dd"));
    const QDate from = QDate::fromString(datvon, QStringLiteral("yyyy-MM-dd"));
    while (d.isValid() && from.isValid() && d >= from) {
        m_weeks.push_back(int(d.toJulianDay()));
        d = d.addDays(-7);
    }
    std::reverse(m_weeks.begin(), m_weeks.end());

    if (!wkwo)
        RemoveWeeks(wobis, wobis);
}

void TMazObj::OpenMaz(const QString& athlete, const QString& exercise, const QString& dataKind,
                      const QString& maz, bool withCompetitionWeek)
{
    mazid = maz;
    wkwo = withCompetitionWeek;
    const QString id = QStringLiteral("\"") + esc(mazid) + QLatin1Char('"');
    // the macrocycle's phases and period in one statement
    QString von, bis;
    abp_von.clear();
    lap_von.clear();
    m_titles = {mazid, QString(), QString()};
    db1.Query(QStringLiteral("SELECT abp_von,lap_von,von,bis,bez,kbez FROM maz WHERE id=") + id);
    if (db1.LastError().isEmpty() && db1.Next()) {
        abp_von = db1.Field(1);
        lap_von = db1.Field(2);
        von = db1.Field(3);
        bis = db1.Field(4);
        m_titles = {mazid, db1.Field(5), db1.Field(6)};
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

void TMazObj::BuildTopN(int n, bool perWeek)
{
    std::vector<const TStep*> valid;
    for (const TStep& st : m_steps)
        if (st.s.ValidReps() > 0)
            valid.push_back(&st);
    // equal weights in entry order
    std::sort(valid.begin(), valid.end(), [perWeek](const TStep* a, const TStep* b) {
        if (a->ueb != b->ueb)
            return a->ueb < b->ueb;
        if (perWeek && a->day != b->day)
            return a->day < b->day;
        if (a->s.kg != b->s.kg)
            return a->s.kg > b->s.kg;
        return a->id < b->id;
    });
    m_top.clear();
    int groupUeb = 0, groupDay = 0, c = 0;
    bool first = true;
    for (const TStep* st : valid) {
        if (first || st->ueb != groupUeb || (perWeek && st->day != groupDay)) {
            first = false;
            groupUeb = st->ueb;
            groupDay = st->day;
            c = 0;
        }
        if (c >= n)
            continue;
        TStep taken = *st;
        const int wh = st->s.ValidReps();
        if (c + wh <= n) {
            c += wh;
        } else {
            // the set that passes n: as many sets as reach it, failed ones dropped
            int k = 1;
            while (k < st->s.anz && c + st->s.sg * k < n)
                ++k;
            taken.s.anz = k;
            taken.s.ug = 0;
            c = n;
        }
        m_top.push_back(taken);
    }
    m_topAgg.clear();
    aggregateSteps(m_top, perWeek, m_topAgg);
    addGeneralStrength(m_topAgg);
    m_top30 = n == 30 && !perWeek;
}

void TMazObj::RemoveWeeks(const QString& first, const QString& last)
{
    const int from = dayOf(toSqlDate(first)), to = dayOf(toSqlDate(last));
    auto inRange = [&](int day) { return day >= from && day <= to; };
    m_steps.erase(std::remove_if(m_steps.begin(), m_steps.end(), [&](const TStep& s) { return inRange(s.day); }),
                  m_steps.end());
    // the aggregates anew; the general strength and the targets, which do
    // not come from the steps, lose the weeks afterwards
    buildAggregates();
    for (auto it = m_agg.begin(); it != m_agg.end();)
        it = inRange(it->first.second) ? m_agg.erase(it) : std::next(it);
    indexByDay();
    m_top30 = false;
    m_top.clear();
    m_topAgg.clear();
}

// --- counts and look-ups ---------------------------------------------------------------------

int TMazObj::WeekCount(TWeekCount kind)
{
    auto count = [this](int from, int to) {
        int n = 0;
        for (int day : m_weeks)
            n += day >= from && day < to;
        return n;
    };
    const int none = std::numeric_limits<int>::min(), all = std::numeric_limits<int>::max();
    switch (kind) {
    case TWeekCount::ges:
        return int(m_weeks.size());
    case TWeekCount::glp:
        return count(none, dayOf(abp_von));
    case TWeekCount::abp:
        return count(dayOf(abp_von), dayOf(lap_von));
    case TWeekCount::lap:
        return count(dayOf(lap_von), all);
    case TWeekCount::k17:
        return k17();
    case TWeekCount::bis_wk:
        // the latest week with repetitions: its nr less one
        for (int i = int(m_weeks.size()) - 1; i >= 0; --i) {
            auto it = m_byDay.find(m_weeks[size_t(i)]);
            if (it == m_byDay.end())
                continue;
            for (const TAgg* row : it->second)
                if (row->wh.Compare() > 0)
                    return dayNr(i) - 1;
        }
        return m_weeks.empty() ? 0 : int(m_weeks.size()) - 1;
    }
    return 0;
}

// The training weeks: weeks with repetitions in the exercises 1 to 29.
int TMazObj::k17()
{
    int n = 0;
    for (int day : m_weeks) {
        auto it = m_byDay.find(day);
        if (it == m_byDay.end())
            continue;
        for (const TAgg* row : it->second)
            if (row->ueb >= 1 && row->ueb <= 29 && row->wh.Compare() > 0) {
                ++n;
                break;
            }
    }
    return n;
}

void TMazObj::DistinctWeights(QStringList& list, const QString& exercise)
{
    const int u = intArg(exercise);
    std::vector<int> weights;
    for (const TStep& st : m_steps)
        if (st.ueb == u)
            weights.push_back(st.s.kg);
    std::sort(weights.begin(), weights.end(), std::greater<int>());
    weights.erase(std::unique(weights.begin(), weights.end()), weights.end());
    for (int kg : weights) {
        const QString text = QString::number(kg);
        if (!list.contains(text))
            list << text;
    }
}

QString TMazObj::MazAt(const QString& date)
{
    if (!mazid.isEmpty())
        return mazid;
    if (date.isEmpty())
        return QString();
    const QString d = esc(date.contains(QLatin1Char('/')) ? TMysqlObj::WeekToSql(date) : date);
    TMysqlObj& db = m_shared && m_shared->Connected() ? *m_shared : db1;
    return db.QueryValue(QStringLiteral("SELECT mazid FROM maz_sp LEFT JOIN maz ON (maz_sp.mazid=maz.id) WHERE "
                                        "maz_sp.del=\"N\" AND spid=\"")
                         + esc(spid) + QStringLiteral("\" AND von<=\"") + d + QStringLiteral("\" AND bis>=\"") + d
                         + QLatin1Char('"'));
}

// The titles of the macrocycle OpenMaz read come from its row; another one
// set since is asked for.
QString TMazObj::MazTitle()
{
    if (mazid.isEmpty())
        return wovon + QStringLiteral(" - ") + wobis;
    if (m_titles.id == mazid)
        return m_titles.title;
    return db1.QueryValue(QStringLiteral("SELECT bez FROM maz WHERE id=\"") + esc(mazid) + QLatin1Char('"'));
}

QString TMazObj::MazShortTitle()
{
    if (mazid.isEmpty())
        return wovon + QStringLiteral(" - ") + wobis;
    if (m_titles.id == mazid)
        return m_titles.shortTitle;
    return db1.QueryValue(QStringLiteral("SELECT kbez FROM maz WHERE id=\"") + esc(mazid) + QLatin1Char('"'));
}

QString TMazObj::FullName()
{
    return db1.QueryValue(QStringLiteral("SELECT CONCAT(vorname,\" \",name) FROM sp WHERE spid=\"") + esc(spid)
                          + QLatin1Char('"'));
}

QString TMazObj::LastName()
{
    return db1.QueryValue(QStringLiteral("SELECT name FROM sp WHERE spid=\"") + esc(spid) + QLatin1Char('"'));
}

int TMazObj::Age()
{
    return db1.QueryInt(QStringLiteral("SELECT DATE_FORMAT(\"") + esc(datbis)
                        + QStringLiteral("\",\"%Y\")-DATE_FORMAT(geb,\"%Y\") FROM sp WHERE spid=\"") + esc(spid)
                        + QLatin1Char('"'));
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
    return whole == 0 ? QStringLiteral("kg") : QString::number(whole);
}

TMazObj::TScale TMazObj::scaleOf(const QString& exercise) const
{
    const bool snatch = IsSnatchExercise(intArg(exercise));
    TScale s;
    if (mazid != spid) {
        if (bezug == QLatin1String("ziel")) {
            s.kind = TScale::PerCent;
            s.reference = snatch ? ziel_rei : ziel_sto;
        } else if (bezug == QLatin1String("wk")) {
            s.kind = TScale::PerCent;
            s.reference = snatch ? wk_rei : wk_sto;
        }
    } else if (bezug == QLatin1String("kg")) {
        s.kind = TScale::Kilograms;
        s.reference = snatch ? ziel_rei : ziel_sto;
    }
    return s;
}

// --- what a load holds ----------------------------------------------------------------------

QVector<TMazObj::TStepRow> TMazObj::Steps() const
{
    QVector<TStepRow> rows;
    for (const TStep& st : m_steps)
        rows.append(TStepRow{st.id, dateText(st.day), st.ueb, st.s});
    return rows;
}

QVector<TMazObj::TStepRow> TMazObj::TopSteps() const
{
    QVector<TStepRow> rows;
    for (const TStep& st : m_top)
        rows.append(TStepRow{st.id, dateText(st.day), st.ueb, st.s});
    return rows;
}

QVector<QStringList> TMazObj::aggregateRows(const TAggMap& map)
{
    QVector<QStringList> rows;
    for (const auto& [key, r] : map)
        rows.append({QString::number(r->ueb), dateText(r->day), r->wh.Text(), r->anz.Text(), r->t.Text(),
                     r->mhg.Text(), r->bw.Text(), r->bwsg.Text(), r->bwsganz.Text(), r->bwug.Text()});
    return rows;
}

QVector<QStringList> TMazObj::Aggregates() const
{
    return aggregateRows(m_agg);
}

QVector<QStringList> TMazObj::TopAggregates() const
{
    return aggregateRows(m_topAgg);
}

QVector<QStringList> TMazObj::Weeks() const
{
    QVector<QStringList> rows;
    for (size_t i = 0; i < m_weeks.size(); ++i)
        rows.append({dateText(m_weeks[i]), WeekOfDate(QDate::fromJulianDay(m_weeks[i])),
                     QString::number(dayNr(int(i)))});
    return rows;
}

// --- week records and competitions ---------------------------------------------------------

const TMazObj::TWeekRecord* TMazObj::weekRecord(int day)
{
    if (!m_weekRecordsRead) {
        m_weekRecordsRead = true;
        m_weekRecords.clear();
        if (!m_weeks.empty()) {
            db1.Query(QStringLiteral("SELECT wodate,bel,wklg,verletzt FROM wo WHERE spid=\"") + esc(spid)
                      + QStringLiteral("\" AND del=\"N\" AND wodate>=\"") + dateText(m_weeks.front())
                      + QStringLiteral("\" AND wodate<=\"") + dateText(m_weeks.back()) + QLatin1Char('"'));
            if (db1.LastError().isEmpty())
                while (db1.Next()) {
                    TWeekRecord w;
                    w.belNull = db1.FieldIsNull(2);
                    w.bel = db1.Field(2).toLongLong();
                    w.wklgNull = db1.FieldIsNull(3);
                    w.wklg = db1.Field(3);
                    w.verletztNull = db1.FieldIsNull(4);
                    w.verletzt = db1.Field(4).toLongLong();
                    m_weekRecords.insert(dayOf(db1.Field(1)), w);
                }
        }
    }
    auto it = m_weekRecords.constFind(day);
    return it == m_weekRecords.constEnd() ? nullptr : &it.value();
}

// The athlete's competitions in the weeks of the load: a competition belongs
// to the week of its Monday (a Sunday is day 7), that is to the seven days
// from the week's date.
const std::vector<TMazObj::TCompetition>& TMazObj::competitions()
{
    if (!m_competitionsRead || m_competitionsSpid != spid) {
        m_competitionsRead = true;
        m_competitionsSpid = spid;
        m_competitions.clear();
        if (!m_weeks.empty()) {
            db1.Query(QStringLiteral("SELECT datum,rei1,rei2,rei3,sto1,sto2,sto3,zk FROM wk WHERE spid=\"")
                      + esc(spid) + QStringLiteral("\" AND del=\"N\" AND datum>=\"") + dateText(m_weeks.front())
                      + QStringLiteral("\" AND datum<\"") + dateText(m_weeks.back() + 7) + QLatin1Char('"'));
            if (db1.LastError().isEmpty())
                while (db1.Next()) {
                    TCompetition c;
                    c.day = dayOf(db1.Field(1));
                    for (int i = 0; i < 3; ++i) {
                        c.reiNull[i] = db1.FieldIsNull(2 + i);
                        c.rei[i] = db1.Field(2 + i).toLongLong();
                        c.stoNull[i] = db1.FieldIsNull(5 + i);
                        c.sto[i] = db1.Field(5 + i).toLongLong();
                    }
                    c.zkNull = db1.FieldIsNull(8);
                    c.zk = db1.Field(8).toLongLong();
                    m_competitions.push_back(c);
                }
        }
    }
    return m_competitions;
}
