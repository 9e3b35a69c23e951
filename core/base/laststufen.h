#pragma once
// The load-step notation of an exercise entry (column te_ueb.lststbem):
// steps of nine digits -- weight in tenths of a kilogram (4), repetitions per
// set SG (2), sets ANZ (2), failed repetitions UG (1) -- joined by ';'.
// Example: 100 kg 3x2 then 102,5 kg 2x1 with one failed is
// "100003020;102502011". Plain functions, shared by the entry windows, the
// weekly plan, the exercise history and the analysis engine.

#include "numbers.h"

#include <QString>
#include <QVector>
#include <functional>

// One decoded step; kg in tenths of a kilogram.
struct TLoadStep {
    int kg = 0;
    int sg = 0;
    int anz = 0;
    int ug = 0;
    int Reps() const { return sg * anz; }
    int ValidReps() const { return sg * anz - ug; }
};

// The editors of one step as the entry windows hold them: weight in kg, the
// counts as typed; NaN stands for an empty editor.
struct TLoadStepEdit {
    double kg = NaN;
    double sg = NaN;
    double anz = NaN;
    double ug = NaN;
};

// Number of steps a text holds: (length + 1) div 10.
int LoadStepCount(const QString& text);
// One step as its nine digits (fields left-padded with '0').
QString LoadStepText(const TLoadStep& step);
// The editors of one entry row to its text; steps whose weight, SG or ANZ
// rounds below 1 are left out.
QString EncodeLoadSteps(const QVector<TLoadStepEdit>& edits);
// The text to its steps. Fields are read by position; a field that is not
// all digits counts its leading digits only (none: 0), and an incomplete
// last step (fewer than nine characters) is dropped.
QVector<TLoadStep> DecodeLoadSteps(const QString& text);
// The same from a column's bytes as the server sends them (the analysis
// engine reads the entries without making texts of them).
QVector<TLoadStep> DecodeLoadSteps(const char* text, int length);
// Replaces the four weight digits of every step by scale(weight in tenths);
// SG, ANZ, UG and the separators stay as they are. A scaled weight that does
// not fit four digits (negative or above 9999) leaves that step unchanged.
QString RescaleLoadSteps(const QString& text, const std::function<int(int)>& scale);
// The plan insertion's scaling: each weight k becomes trunc(k * ratio / step) * step
// (all in tenths; step 10 for 1,0 kg or 25 for 2,5 kg).
QString ScaleLoadSteps(const QString& text, double ratio, int stepTenths);

// Which caller's rules a summary follows.
enum class TSummaryVariant {
    EntryRow,  // entry rows of the training-unit and exercise entry
    WeekBox,   // week boxes of the weekly plan and its report
    History,   // exercise history
    Engine     // the analysis engine's weekly aggregates
};

struct TLoadStepSummary {
    int wh = 0;          // repetitions WH
    int sets = 0;        // sets of the counted steps (engine variant)
    double t = 0;        // tonnage kg x repetitions of the counted steps
    double mhg = NaN;    // mean weight per repetition in kg; NaN without repetitions
    double bw = NaN;     // best weight in kg; NaN when no step qualifies
    int bwStep = -1;     // index of the BW step in the decoded list, -1 when none
    int bwsg = 0;        // SG, ANZ and UG of the best set (engine: its tie rule)
    int bwsganz = 0;
    int bwug = 0;
    QString setText;     // "3", "2/3", "1/-1", "2/3/-1"; empty when no BW step
    QString whText;      // the figures as the variant shows them
    QString mhgText;
    QString bwText;
};

// The aggregate of steps as the analysis engine keeps it per exercise and
// week: only steps with valid repetitions (SG x ANZ - UG above 0) count. The
// best set is found as the server found it, by the largest text
// "weight+100 kg#SG#ANZ" (the weight with one decimal for BW, cut to whole
// kilograms for its SG, ANZ and UG), so that ties fall alike: SG compares as
// text ("9" above "10"), 100,5 kg x 1 beats 100,0 kg x 3 for BW while the
// set of the whole kilogram 100 is the one with the larger SG.
class TStepAggregate {
public:
    void Add(const TLoadStep& step);
    // Valid repetitions (WH), sets, and tenths of a kilogram times valid repetitions.
    qint64 Wh() const { return m_wh; }
    qint64 Sets() const { return m_sets; }
    qint64 Weighted() const { return m_weighted; }
    // BW in kg as the server computes it: the key's weight text less 100.
    double Bw() const;
    int BestSg() const { return m_set.sg; }
    int BestAnz() const { return m_set.anz; }
    int BestUg() const { return m_ug.ug; }

private:
    int m_steps = 0;
    qint64 m_wh = 0, m_sets = 0, m_weighted = 0;
    TLoadStep m_bw, m_set, m_ug;  // the steps of the three largest keys
};

TLoadStepSummary LoadStepSummary(const QVector<TLoadStep>& steps, TSummaryVariant variant);
TLoadStepSummary LoadStepSummary(const QString& text, TSummaryVariant variant);
// SG, then "/ANZ" when ANZ > 1, then "/-UG" when UG > 0.
QString LoadStepSetText(const TLoadStep& step);
