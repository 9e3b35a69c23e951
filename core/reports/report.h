#pragma once
// The report kinds of the report window and what their builders get. The
// window (TFWndHtml) runs the steps every build shares (new page, engine,
// page head and foot, showing the page); the body of each report kind is
// registered here by its builder unit, so the window calls it by kind and a
// kind whose builder is not registered just yields an empty page.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TMazObj;
class TMysqlObj;

enum TReportKind : quint8 {
    rkNone = 0,
    rkWeeklyPlan = 1,
    rkIndividualAnalysis = 2,
    rkGroupAnalysis = 3,
    rkSquad = 4,  // training data or competitions of a squad
    rkItp = 5,    // individual training plan or framework plan, on the caller's engine
    rkCurrentState = 6,
};

// Kind 4 has two builders; the variant tells them apart (and the rebuild
// repeats the one that built the shown page). Other kinds use variant 0.
enum TReportVariant { rvDefault = 0, rvTrainingData = 0, rvCompetitions = 1 };

struct TReportContext {
    quint8 Kind = rkNone;
    int Variant = rvDefault;
    // The engine of this build: a new one for kinds 1-4 and 6, the caller's
    // for kind 5; null while no engine factory is installed.
    TMazObj* Maz = nullptr;
    // Arguments of the weekly plan: athlete id, SQL date of the Monday, data
    // kind "P" or "I".
    QString WeekSpid;
    QString WeekWodate;
    QString WeekSpi;
};

// Appends the report's body lines to HtmlPage, which holds the page head.
using TReportBody = std::function<void(TReportContext&)>;

void RegisterReportBody(quint8 kind, int variant, TReportBody body);
// The registered body, or an empty function.
TReportBody ReportBody(quint8 kind, int variant);

// How a build gets its analysis engine: the engine unit installs these.
// Create makes a fresh engine for kinds 1-4 and 6 (freed by the build with
// Free); Reopen reloads the caller's engine of kind 5 (its own athlete, all
// exercises "0", data kind "S", its own macrocycle, last week included).
struct TReportEngine {
    std::function<TMazObj*()> Create;
    std::function<void(TMazObj*)> Free;
    std::function<void(TMazObj*)> Reopen;
};
TReportEngine& ReportEngine();

// The whole page of a report kind as the report window builds it, without a
// window: a fresh engine, the page head, the registered body and the foot
// (for tests and benchmarks; the body must be registered).
QStringList ReportPage(quint8 kind, int variant = rvDefault);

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
