#pragma once
// The analysis engine: the training of one athlete (or of one macrocycle's
// framework plan) of one data kind over a run of whole weeks, held as
// temporary tables on a connection of its own, with the weekly series, the
// key figures over the period and the comparison with a second engine
// aligned week for week.
//
// Temporary tables (on db1): tmp (one row per load step, weights in tenths),
// tmp_zf/tmp_zf2 (aggregates per exercise and week, kg), tmp_wo (the weeks,
// nr 1 = last week), tmp30/tmp30_zf/tmp30_zf2 (the heaviest 30 repetitions).
//
// A weekly series keeps its result open on db1 between NextValue calls; no
// other statement may run on db1 until the series has reported its end.

#include "mysqlobj.h"
#include "numbers.h"
#include "laststufen.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <QStringList>
#include <memory>

class TMazObj {
public:
    // An engine of the program: connects with the login of the configuration
    // file, and at its end sends "SELECT NOW()" on the shared connection
    // Mysql (with no window events let through), which discards that
    // connection's current result.
    TMazObj();
    // An engine of its own, for a build on any thread: connects like the
    // connection given and never uses the shared connections.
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
    void BuildZf(const QString& base, bool perWeek);
    void BuildTopN(const QString& name, int n, bool perWeek);
    void RemoveWeeks(const QString& first, const QString& last);
    int WeekCount(const QString& kind);
    void DistinctWeights(QStringList& list, const QString& exercise);
    // The athlete's macrocycle covering the date; an engine of the program
    // asks on the shared connection Mysql (which loses its current result).
    QString MazAt(const QString& date);
    QString MazTitle();
    QString MazShortTitle();

    // --- weekly series and look-ups ---------------------------------------------
    bool NextValue(const QString& key, const QString& param);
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
    QString FirstValue(const QString& key, const QString& param, int decimals);
    QString TargetText(const QString& exercise) const;
    QString TargetScaleSql(const QString& exercise) const;
    static QString GroupCondition(const QString& alias, const QString& code);
    QString DataKindText() const;
    QString FullName();
    QString LastName();
    int Age();

    // --- key figures and comparison ---------------------------------------------
    double KeyFigure(const QString& name, const QString& param);
    int KeyFigureInt(const QString& name, const QString& param);
    QString KeyFigureText(const QString& name, const QString& param, int decimals);
    double KeyFigureDiff(const QString& name, const QString& param);
    QString KeyFigureDiffHtml(const QString& name, const QString& param, int decimals);
    void SetComparison(const QString& maz, const QString& dataKind);

    // The snatch exercises, which refer to the snatch target.
    static bool IsSnatchExercise(int exercise);
    // All key-figure names and weekly-series keys, in table order.
    static QStringList KeyFigureNames();
    static QStringList SeriesKeys();

    // Which statements answer a figure or a series. Most have two: one for
    // the single exercise or group asked, and one grouped over all exercises
    // (or all weeks) that a report asking for many is served from. Auto
    // chooses as fits the requests; Single and Grouped force one, so that a
    // test can show that both give the same answer.
    enum class TPath { Auto, Single, Grouped };
    TPath Path() const { return path; }
    void SetPath(TPath p) { path = p; }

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
    // The single exercises with rows in the load, ascending.
    const QStringList& Uebliste() const { return uebliste; }
    // FirstValue's list of the series' values.
    const QStringList& Werteliste() const { return werteliste; }
    // The comparison engine, or null.
    TMazObj* Vergleich() const { return vergleich.get(); }
    // The engine's own connections: db1 holds the temporary tables.
    TMysqlObj& Db1() { return db1; }
    TMysqlObj& Db2() { return db2; }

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
    TPath path = TPath::Auto;
    QString werttext;
    double wert = NaN;
    double diff = NaN;
    bool serie_offen = false;
    TMysqlObj db1;
    TMysqlObj db2;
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
    QString basis = QStringLiteral("tmp");
    std::unique_ptr<TMazObj> vergleich;

    // Whether this is an engine of the program (see the constructors); a
    // comparison is made like its engine.
    bool m_program = true;

    // The tables of figures and series (mazkennzahlen.cpp, mazserien.cpp).
    struct TArgs;
    struct TFigure;
    struct TSeriesArgs;
    struct TSeries;
    static const QVector<TFigure>& figures();
    static const TFigure* figure(const QString& name);
    static const QVector<TSeries>& seriesTable();
    static const TSeries* seriesDef(const QString& key);
    TArgs args(const QString& param) const;
    double singleFigure(const TFigure& f, const TArgs& a);
    bool groupedFigure(const TFigure& f, const TArgs& a, double& value);
    bool exerciseStatement(int rows, const TArgs& a, QString& key, QString& sql);
    bool groupedSeries(const TSeries& s, const QString& param, QStringList& values);
    QString athleteSql() const;  // spid escaped, for use between double quotes
    double number(const QString& sql);
    double regression(const QString& sql);
    static double regression(const QVector<QStringList>& rows, int y);
    static double maxOfWeeks(const QVector<QStringList>& rows, int column);
    static double firstValue(const QVector<QStringList>& rows, int column);
    QVector<QStringList> queryRows(const QString& sql);
    const QVector<QStringList>& weekRows(const QString& key, const QString& sql);
    bool complexOwnRows(const QString& code, const QString& probeSql);
    void emptyStepTable(const QString& name, bool exerciseFirst);
    void emptyTable(const QString& name, const QString& createSql);
    QString weekJoinZf(const QString& cond) const;
    QString competitionJoin() const;
    int k17();

    // What one load computes once and several figures reuse: every
    // statement costs the embedded server a fixed share, and every row of a
    // permanent table read again costs a disk read. All of it belongs to the
    // tables of the current load and is dropped whenever they change.
    struct TStepEntry {
        QString wodate;  // escaped
        QString exNo;
        QVector<TLoadStep> steps;
    };
    void insertSteps(const QVector<TStepEntry>& entries);
    int m_stepNumbers = 0;  // rows 0, 1, ... of tmp_stepnr
    void tablesChanged();
    bool entriesCopied() const;
    QString entriesFrom(const QString& cond) const;
    void copyEntries();
    double competitionFigure(int column);

    // tmp_teueb: the live entries of spid, spi and the period, copied once per
    // load so that the entry counts and the AMKT aggregates need not read
    // te_ueb again; valid for the athlete, data kind and period copied.
    bool m_entriesTable = false;
    bool m_reuseEntries = false;  // the next load may keep a copy that fits
    bool m_entriesValid = false;
    QString m_entriesKey;
    // The first and last Monday of tmp_wo; empty when it has no weeks.
    QString m_weeksFrom, m_weeksTo;
    // Training weeks ("k17") of <basis>_zf, -1 when not counted yet.
    int m_k17 = -1;
    QString m_k17Basis;
    // Trailing weeks without repetitions ("bis_wk"), -1 when not counted yet.
    int m_bisWk = -1;
    QString m_bisWkBasis;
    // The temporary tables this engine has created on db1.
    QSet<QString> m_created;
    // tmp30 holds the heaviest 30 repetitions of the period of <basis>.
    bool m_top30 = false;
    QString m_top30Basis;
    // The competition figures wkrei, wksto, wkzk of the athlete's weeks.
    bool m_competitions = false;
    QString m_competitionsSpid;
    double m_competition[3] = {NaN, NaN, NaN};
    // Rows of grouped figure statements over the load's tables, by statement.
    QHash<QString, QVector<QStringList>> m_weekRows;

    // The per-week rows of a group: 1000-nr, SUM(wh), its MHG rounded and
    // not, SUM(t)/1000 and its t rounded; and the group's share of K 1-5 or
    // K 1-7: 1000-nr, the share rounded and not.
    const QVector<QStringList>& groupWeekRows(const QString& code);
    const QVector<QStringList>& shareWeekRows(bool k15, const QString& code);
    // The group's share of K 1-5 or K 1-7 over the period, rounded.
    double shareOfPeriod(bool k15, const QString& code);

    // A report asks for the same figures and weekly series of every exercise,
    // each of which would be a statement of its own: one statement grouped by
    // exercise reads each kind for all exercises of the load at once. The
    // rows of one statement by exercise, read once per load and basis; null
    // when the statement failed or at the first request (the caller then
    // asks as before).
    using TExerciseRows = QHash<QString, QVector<QStringList>>;
    const TExerciseRows* exerciseRows(const QString& key, const QString& sql);
    // The weeks of tmp_wo in order, read once per load.
    const QStringList* loadWeeks();
    QHash<QString, TExerciseRows> m_exerciseRows;
    QSet<QString> m_exerciseAsked;
    QStringList m_weeks;
    bool m_weeksRead = false;
    // The series NextValue hands out from memory, and its position (-1: the
    // series runs on db1).
    QStringList m_series;
    int m_seriesPos = -1;
};
