#pragma once
// The analysis engine: the training of one athlete (or of one macrocycle's
// framework plan) of one data kind over a run of whole weeks, with the
// weekly series, the key figures over the period and the comparison with a
// second engine aligned week for week.
//
// A load reads the entries of the athlete, data kind and period in one
// statement (and the ITP targets in a second) and keeps in memory what the
// figures are defined over: one row per load step, the aggregates per
// exercise and week, the weeks numbered back from the last one, and on
// demand the heaviest 30 repetitions, the week records and the
// competitions. Every figure and series is worked out from them as the
// server computes the SQL it is defined as (sqlnumbers.h), and yields the
// same text.

#include "mysqlobj.h"
#include "numbers.h"
#include "laststufen.h"
#include "sqlnumbers.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

// The key figures over the period, by the names they are known by, in the
// order of the engine's table (mazkennzahlen.cpp): entry counts, figures of
// one exercise, of a group and of the competitions. A figure's parameter is
// the exercise or group code, "<exercise>;<n>" for bwsg, sumsg and maxsg.
enum class TKeyFigure : quint8 {
    anzte, anzueb, sumanw, avganw, anzk_ueb, sumk_anw, avgk_anw,
    sumwh, avgwh, regwh, maxmhg, avgmhg, regmhg, maxbw, bwsg, maxbwsg, bw30, avgbw, regbw,
    sumsg, maxsg, avgsg, regsg, sg30, ug,
    sumk_wh, avgk_wh, regk_wh, maxk_mhg, avgk_mhg, regk_mhg, sumk_t, avgk_t, regk_t,
    maxk_ant15, avgk_ant15, regk_ant15, maxk_ant17, avgk_ant17, regk_ant17,
    wkrei, wksto, wkzk,
};
inline constexpr int KeyFigureCount = int(TKeyFigure::wkzk) + 1;

// The weekly series, by their keys, in the order of the engine's table
// (mazserien.cpp): the weeks and their records, the competitions, one
// exercise's values (parameter: the exercise, "<exercise>;<weight>" for
// kg_wh_sg) and a group's (parameter: the group code).
enum class TSeries : quint8 {
    wo, wodate, wodatum, wodatumsa, wonr, wklg, bel, bel_wklg,
    wkrei, wksto, wkzk, wkreistozk,
    wh, mhg, bw, bwsg, bwsganz, wh_mhg_bw_sg, bwsg_anz, bwsg_anz_ug, bw_sg_anz, kg_wh_sg, avgsg,
    k_wh, k_mhg, k_t, k_ant15, k_ant17,
};
inline constexpr int SeriesCount = int(TSeries::k_ant17) + 1;

// The week counts of a load: all weeks, those before the ABP phase, of the
// ABP and of the LAP phase, the training weeks (with repetitions in the
// exercises 1 to 29), and the week number before the latest week with
// repetitions.
enum class TWeekCount : quint8 { ges, glp, abp, lap, k17, bis_wk };

// The shared connection (Mysql) a window's engine works beside; null while
// there is none.
struct TSharedConnection {
    TMysqlObj* Db = nullptr;
};

class TMazObj {
public:
    // An engine of the program, on the main thread, beside the shared
    // connection: connects like it (unconnected while there is none), asks
    // it for MazAt, and at its end sends "SELECT NOW()" on it (with no window
    // events let through), which discards that connection's current result.
    // The shared connection outlives the engine.
    explicit TMazObj(TSharedConnection shared);
    // An engine of its own, for a build on any thread: connects with the
    // login given, or like the connection given (on that connection's
    // thread), and never uses the shared connections.
    explicit TMazObj(const TLogin& like);
    explicit TMazObj(const TMysqlObj& like);
    ~TMazObj();
    TMazObj(const TMazObj&) = delete;
    TMazObj& operator=(const TMazObj&) = delete;

    // --- loading -------------------------------------------------------------
    // first/last: week texts "ww/yyyy" or SQL dates of Mondays.
    void Open(const QString& athlete, const QString& exercise, const QString& dataKind, const QString& first,
              const QString& last);
    void OpenMaz(const QString& athlete, const QString& exercise, const QString& dataKind, const QString& maz,
                 bool withCompetitionWeek);
    // An overview loads many macrocycles of one athlete: ReadAhead reads all
    // the athlete's live entries of the data kind in one statement, and every
    // later load of that athlete and kind takes its period's entries from
    // them, until ForgetReadAhead (or the next ReadAhead).
    void ReadAhead(const QString& athlete, const QString& dataKind);
    void ForgetReadAhead();
    // The heaviest sets of each exercise up to n repetitions (per week or
    // over the period) and their aggregates, which bw30 and sg30 read; ties
    // of equal weight in the order of the entries.
    void BuildTopN(int n, bool perWeek);
    void RemoveWeeks(const QString& first, const QString& last);
    int WeekCount(TWeekCount kind);
    void DistinctWeights(QStringList& list, const QString& exercise);
    // The athlete's macrocycle covering the date; an engine of the program
    // asks on the shared connection Mysql (which loses its current result).
    QString MazAt(const QString& date);
    QString MazTitle();
    QString MazShortTitle();

    // --- weekly series and look-ups ---------------------------------------------
    bool NextValue(TSeries key, const QString& param);
    QString ValueText(int decimals) const;
    int ValueInt() const;
    double Value() const { return wert; }
    // The current value minus the comparison's; NaN when either is missing.
    double Diff() const { return diff; }
    // The current difference as report cell text (DiffHtml below).
    QString DiffHtml(int decimals) const;
    // A difference as report cell text: red when below 0, green above, the
    // empty text for NaN.
    static QString DiffHtml(double difference, int decimals);
    QString FirstValue(TSeries key, const QString& param, int decimals);
    QString TargetText(const QString& exercise) const;
    // Whether the exercise number belongs to the group code (101 to 107 the
    // complexes K1 to K7, 115 K1-5, 117 K1-7, 120 to 122 the general
    // strength, 1 and 3 the snatch and the clean-and-jerk exercises; any
    // other code is the one exercise of that number).
    static bool InGroup(const QString& code, int exercise);
    static bool InGroup(int code, int exercise);
    QString DataKindText() const;
    QString FullName();
    QString LastName();
    int Age();

    // --- key figures and comparison ---------------------------------------------
    double KeyFigure(TKeyFigure figure, const QString& param);
    int KeyFigureInt(TKeyFigure figure, const QString& param);
    QString KeyFigureText(TKeyFigure figure, const QString& param, int decimals);
    double KeyFigureDiff(TKeyFigure figure, const QString& param);
    QString KeyFigureDiffHtml(TKeyFigure figure, const QString& param, int decimals);
    void SetComparison(const QString& maz, const QString& dataKind);

    // The snatch exercises, which refer to the snatch target.
    static bool IsSnatchExercise(int exercise);
    // Every key figure and every weekly series, in table order, and the
    // name each is known by.
    static QVector<TKeyFigure> KeyFigures();
    static QVector<TSeries> AllSeries();
    static QString Name(TKeyFigure figure);
    static QString Name(TSeries series);

    // --- what a load holds ----------------------------------------------------------
    // One row per load step of the exercise entries in entry order, numbered
    // from 1 (weights in tenths); the exercise as a tinyint column holds it.
    struct TStepRow {
        int id = 0;
        QString wodate;
        int ueb = 0;
        TLoadStep step;
    };
    QVector<TStepRow> Steps() const;
    // The aggregates per exercise and week in (exercise, week) order, each
    // value as the server would send it ("" for NULL): ueb, wodate, wh, anz,
    // t, mhg, bw, bwsg, bwsganz, bwug.
    QVector<QStringList> Aggregates() const;
    // The steps and aggregates of the heaviest sets (BuildTopN).
    QVector<TStepRow> TopSteps() const;
    QVector<QStringList> TopAggregates() const;
    // The weeks: Monday, week text, nr (1 the last week), in date order.
    QVector<QStringList> Weeks() const;

    // --- the fields of the last load ------------------------------------------------
    // Athlete id (for framework data the macrocycle id), macrocycle id (empty
    // for a plain period), exercise filter, data kind.
    const QString& Spid() const { return spid; }
    const QString& Mazid() const { return mazid; }
    const QString& Ueb() const { return ueb; }
    const QString& Spi() const { return spi; }
    // First and last week as week texts and as SQL dates of their Mondays;
    // the start of the ABP and of the LAP phase (OpenMaz only).
    const QString& Wovon() const { return wovon; }
    const QString& Wobis() const { return wobis; }
    const QString& Datvon() const { return datvon; }
    const QString& Datbis() const { return datbis; }
    const QString& AbpVon() const { return abp_von; }
    const QString& LapVon() const { return lap_von; }
    // The reference values in tenths of a kilogram: MAZ target and MAZ
    // competition result in snatch and in clean and jerk (OpenMaz).
    int ZielRei() const { return ziel_rei; }
    int ZielSto() const { return ziel_sto; }
    int WkRei() const { return wk_rei; }
    int WkSto() const { return wk_sto; }
    void SetReferenceValues(int zielRei, int zielSto, int wkRei, int wkSto)
    {
        ziel_rei = zielRei;
        ziel_sto = zielSto;
        wk_rei = wkRei;
        wk_sto = wkSto;
    }
    // The single exercises with aggregates in the load, ascending.
    const QStringList& Uebliste() const { return uebliste; }
    // FirstValue's list of the series' values.
    const QStringList& Werteliste() const { return werteliste; }
    // The comparison engine, or null.
    TMazObj* Vergleich() const { return vergleich.get(); }
    // The engine's own connection, for the callers' look-ups beside it.
    TMysqlObj& Db1() { return db1; }

    // What the callers set before a load or a series: the athlete and the
    // macrocycle (the group analysis before OpenMaz, MazAt's athlete), the
    // exercise a report keeps, the reference mode "kg", "ziel" or "wk", and
    // whether the competition week is kept.
    void SetSpid(const QString& id) { spid = id; }
    void SetMazid(const QString& id) { mazid = id; }
    void SetUeb(const QString& exercise) { ueb = exercise; }
    const QString& Bezug() const { return bezug; }
    void SetBezug(const QString& reference) { bezug = reference; }
    bool Wkwo() const { return wkwo; }
    void SetWkwo(bool on) { wkwo = on; }

private:
    // --- fields (read and set through the accessors above) ------------------------
    QString werttext;
    double wert = NaN;
    double diff = NaN;
    TMysqlObj db1;
    QStringList uebliste;
    QStringList werteliste;
    QString spid;
    QString mazid;
    QString ueb;
    QString spi;
    QString bezug;
    QString wovon, wobis;
    QString datvon, datbis;
    QString abp_von, lap_von;
    int ziel_rei = 0, ziel_sto = 0, wk_rei = 0, wk_sto = 0;
    bool wkwo = true;
    std::unique_ptr<TMazObj> vergleich;

    // Whether this is an engine of the program (see the constructors), and
    // the shared connection it works beside; a comparison is made like its
    // engine.
    bool m_program = true;
    TMysqlObj* m_shared = nullptr;

    // --- what a load holds ----------------------------------------------------------
    // A live entry of the athlete, data kind and period, in key order. Days
    // are Julian day numbers.
    struct TEntry {
        int day = 0;
        int tag = 0, te = 0;
        bool uebNull = true;
        int ueb = 0;  // as stored
        int art = -1;  // -1 for NULL
        QVector<TLoadStep> steps;  // exercise entries (art 0)
        bool amktNull = true;  // general strength (art 1): the number after the last ';'
        double amkt = 0;
    };
    struct TTarget {
        int day = 0;
        int ueb = 0;
        qint64 wh = 0, mhg = 0, bw = 0, bwsg = 0, bwsganz = 0;
        bool whNull = true, mhgNull = true, bwNull = true, bwsgNull = true, bwsganzNull = true;
    };
    struct TStep {
        int id = 0;
        int day = 0;
        int ueb = 0;
        TLoadStep s;
    };
    // A row of the aggregates: each value as the server holds it.
    struct TAgg;
    using TAggKey = std::pair<int, int>;  // exercise, day
    using TAggMap = std::map<TAggKey, std::unique_ptr<TAgg>>;

    std::vector<TEntry> m_entries;
    QString m_entriesKey;  // what m_entries holds (athlete, kind, period)
    bool m_reuseEntries = false;  // the next load may filter the entries held
    // ReadAhead's entries of one athlete and data kind, in key order.
    struct TAhead {
        bool valid = false;
        QString spid, spi;
        std::vector<TEntry> entries;
    } m_ahead;
    std::vector<TEntry> queryEntries(const QString& where);
    std::vector<TTarget> m_targets;  // data kind "S": the ITP targets of the period
    std::vector<TStep> m_steps;
    TAggMap m_agg;
    // The aggregates of a week in exercise order, by day.
    std::map<int, std::vector<const TAgg*>> m_byDay;
    std::vector<int> m_weeks;  // Mondays, ascending; nr = size - index

    // The heaviest sets (BuildTopN) and their aggregates; valid for the
    // steps they were taken from.
    std::vector<TStep> m_top;
    TAggMap m_topAgg;
    bool m_top30 = false;

    // The titles of the macrocycle of the last OpenMaz.
    struct TTitles {
        QString id, title, shortTitle;
    } m_titles;

    // Read on demand, once per load.
    struct TWeekRecord {
        bool belNull = true;
        qint64 bel = 0;
        bool wklgNull = true;
        QString wklg;
        bool verletztNull = true;
        qint64 verletzt = 0;
    };
    struct TCompetition {
        int day = 0;
        qint64 rei[3] = {0, 0, 0}, sto[3] = {0, 0, 0}, zk = 0;
        bool reiNull[3] = {true, true, true}, stoNull[3] = {true, true, true}, zkNull = true;
    };
    bool m_weekRecordsRead = false;
    QHash<int, TWeekRecord> m_weekRecords;
    bool m_competitionsRead = false;
    QString m_competitionsSpid;
    std::vector<TCompetition> m_competitions;

    // The series NextValue hands out and its position (-1: none started).
    QStringList m_series;
    int m_seriesPos = -1;

    void readEntries();
    void readTargets();
    void buildSteps();
    void buildAggregates();
    void aggregateSteps(const std::vector<TStep>& steps, bool perWeek, TAggMap& into) const;
    void addGeneralStrength(TAggMap& into) const;
    void indexByDay();
    void loadChanged();
    const std::vector<TCompetition>& competitions();
    const TWeekRecord* weekRecord(int day);
    const TAgg* aggregate(int exercise, int day) const;
    int dayNr(int index) const { return int(m_weeks.size()) - index; }
    int k17();
    static QVector<QStringList> aggregateRows(const TAggMap& map);

    // The figures and series (mazkennzahlen.cpp, mazserien.cpp).
    struct TScale;
    TScale scaleOf(const QString& exercise) const;
    struct TFigureDef;
    struct TSeriesDef;
    static const TFigureDef& figure(TKeyFigure figure);
    static const TSeriesDef& seriesDef(TSeries series);
    // The weeks' values of a group (or one exercise) over the aggregates.
    bool ownRows(int code) const;
    // Per week of the load: the WH of the group's exercises among K 1-5
    // (k15) or K 1-7, and the WH of K 1-5 or K 1-7 (or, with the ITP's own
    // rows, the group's row and the row of 115 or 117).
    struct TShare {
        TSqlSum part, whole;
    };
    std::vector<TShare> shares(bool k15, int code, bool withOwnRows) const;
};
