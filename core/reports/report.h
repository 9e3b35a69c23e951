#pragma once
// The report kinds of the report window and what a build of one gets. Each
// kind has a parameter struct that its window fills; a build is a function
// of those parameters, the page settings of the print settings and the
// connections it is given (TReportSession), and writes the whole page into
// a list of the caller's. Nothing of a build reads the configuration file,
// uses the program's shared connections or touches a widget, so a build runs
// on any thread.
//
// TReportParams holds exactly one kind's parameters. A kind is its struct
// below, with the name its print-outs get (PrintName; a kind without one
// does not compile), its place in TReportParams and TReportKind, and the
// body of its page (BuildReportBody, defined beside its builder; a kind
// without one does not link).

#include "mysqlobj.h"
#include "settings.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <variant>

class TMazObj;

// The report window's kind numbers, in the order of TReportParams.
enum TReportKind : quint8 {
    rkNone = 0,
    rkWochenplan = 1,
    rkIndividualanalyse = 2,
    rkGruppenanalyse = 3,
    rkTrainingsdaten = 4,  // training data or competitions of a squad
    rkItp = 5,             // individual training plan or framework plan
    rkTrainingsstand = 6,
};

// Kind 1: one athlete's week of plan or actual training.
struct TWochenplanParams {
    QString Spid;
    QString Wodate;  // SQL date of the Monday
    QString Spi;     // "P" or "I"

    QString PrintName() const { return QStringLiteral("Wochenplan"); }
};

// Kind 2: the individual analysis of one athlete, in one of its variants.
// The defaults are those of an empty parameter section.
struct TIndividualanalyseParams {
    QString Spid;
    QString Mazid;            // when set, the period is the macrocycle
    QString ComparisonMazid;  // when set, the comparison macrocycle
    QString From, To;         // week texts: the period without a macrocycle
    bool WithCompetitionWeek = false;
    bool LoadLevels = false;
    QString LoadLevelExercise;
    QString Intvers;  // kept with the others, read by no build
    QString Spi;        // "I", "P", "S"
    QString Reference;  // "kg", "ziel", "wk"
    bool Summary = false;
    bool AllMaz = false;
    bool AllMazComplexes = false;
    bool AllMazSummary = false;
    QString Exercise;       // of the overview of all macrocycles
    QString ComparisonSpi;  // "I", "P", "S", "R"

    QString PrintName() const { return QStringLiteral("Individualanalyse"); }
};

// Kind 3: the group analysis of one macrocycle's selected athletes.
struct TGruppenanalyseParams {
    QString Mazid;
    bool WithCompetitionWeek = false;
    QString Exercise;
    bool Complexes = false;
    QString Reference;  // "kg", "ziel", "wk"
    QString Spi;        // the athletes' rows: "S" ITP targets, else actual training
    QString Kind;       // "gesamt", "umfang", "intensitaet"

    QString PrintName() const { return QStringLiteral("Gruppenanalyse"); }
};

// Kind 4: training data or competitions of a squad over a period.
struct TTrainingsdatenParams {
    bool Competitions = false;
    // The chosen entry: its label (LIKE pattern of the current information
    // record, "%" for the army) and the record's code; both empty: everybody.
    QString Label;
    QString Code;
    QString Sex;  // "", "0" men, anything else women
    QString From, To;  // week texts

    QString PrintName() const
    {
        return Competitions ? QStringLiteral("Wettkämpfe") : QStringLiteral("Trainingsdaten");
    }
};

// Kind 5: an athlete's ITP, or a macrocycle's framework plan when Spid is
// the macrocycle's id.
struct TItpParams {
    QString Spid;
    QString Mazid;
    // Exercise numbers, or the complex labels "K1;...;K7", ';'-separated.
    QString Columns = QStringLiteral("1");

    QString PrintName() const { return QStringLiteral("ITP"); }
};

// Kind 6: the current training state of one athlete.
struct TTrainingsstandParams {
    QString Spid;
    QString Mazid;
    QString From, To;  // SQL dates of Mondays

    QString PrintName() const { return QStringLiteral("Trainingsstand"); }
};

using TReportParams = std::variant<TWochenplanParams, TIndividualanalyseParams, TGruppenanalyseParams,
                                   TTrainingsdatenParams, TItpParams, TTrainingsstandParams>;
static_assert(std::variant_size_v<TReportParams> == rkTrainingsstand,
              "every report kind has its parameters in TReportParams, in the order of the kind numbers");

// The kind number of the parameters.
quint8 ReportKind(const TReportParams& params);
// What a print-out of the kind's report is called (a file's name).
QString ReportPrintName(const TReportParams& params);

// The connections of one build: two of its own, opened (when first used) on
// the build's thread with the login given, and every analysis engine of the
// build connects the same way. Everything the build leaves on them,
// temporary tables included, goes with the session.
class TReportSession {
public:
    explicit TReportSession(const TLogin& like);
    ~TReportSession();
    TReportSession(const TReportSession&) = delete;
    TReportSession& operator=(const TReportSession&) = delete;

    // For the builders' own statements.
    TMysqlObj& Db();
    // For statements while Db holds a result.
    TMysqlObj& Db2();
    // A new engine on connections of its own.
    std::unique_ptr<TMazObj> NewEngine();

private:
    TMysqlObj& connected(std::unique_ptr<TMysqlObj>& db);
    const TLogin m_like;
    std::unique_ptr<TMysqlObj> m_db, m_db2;
};

// The body of each kind's page, each defined with its builder.
void BuildReportBody(const TWochenplanParams& params, const TPageSettings& settings, TReportSession& session,
                     QStringList& page);
void BuildReportBody(const TIndividualanalyseParams& params, const TPageSettings& settings, TReportSession& session,
                     QStringList& page);
void BuildReportBody(const TGruppenanalyseParams& params, const TPageSettings& settings, TReportSession& session,
                     QStringList& page);
void BuildReportBody(const TTrainingsdatenParams& params, const TPageSettings& settings, TReportSession& session,
                     QStringList& page);
void BuildReportBody(const TItpParams& params, const TPageSettings& settings, TReportSession& session,
                     QStringList& page);
void BuildReportBody(const TTrainingsstandParams& params, const TPageSettings& settings, TReportSession& session,
                     QStringList& page);

// Builds the whole page: the head with the settings' font sizes, the body of
// the kind and the foot.
void BuildReport(const TReportParams& params, const TPageSettings& settings, TReportSession& session,
                 QStringList& page);

// The same on a session like the given connection, for tests and benchmarks.
QStringList ReportPage(const TReportParams& params, const TMysqlObj& like, const TPageSettings& settings);

// The weeks of the engine's period as a page heads its columns or rows with
// them: "05." each, or "05/2008" each when the weeks run over more than one
// year, so that a week is known on any part of the page (a sheet printed
// beside the first) without the period's first week.
QStringList WeekLabels(TMazObj& maz);

// A run of weeks as week texts.
struct TWeekPeriod {
    QString from;
    QString to;
};

// An entry of the analysis windows' choosers: the shown text and the hidden
// id (an athlete, a macrocycle, a squad code).
struct TIdItem {
    QString text;
    QString id;
};

// The macrocycles of a statement selecting von, bis, bez, kbez, sex and the
// id, in its order: the end week, the name and the sex, with the id.
QVector<TIdItem> MazItems(TMysqlObj& db, const QString& sql);
// One such entry (bis as SQL date).
TIdItem MazItem(const QString& bis, const QString& bez, int sex, const QString& id);

// The macrocycles an athlete takes part in, latest end first, as such entries.
QVector<TIdItem> AthleteMazItems(TMysqlObj& db, const QString& spid);

// The preset period of the analysis windows: from the week seventy days ago
// to the current week (the server's clock decides "now").
TWeekPeriod RecentWeeks(TMysqlObj& db);
