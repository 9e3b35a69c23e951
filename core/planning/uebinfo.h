#pragma once
// What the entry windows' two companions show of one exercise: the history
// of its last actual uses, and the weekly figures of its info chart (actual
// volume, mean and best load over the athlete's macrocycle, the ITP's
// targets, the week loads and competition marks, the week's plan).

#include <QString>
#include <QStringList>
#include <QVector>

class TMysqlObj;
class TMazObj;

// How many actual uses the history lists.
constexpr int HistoryLength = 20;

// One use as a history list item: "#L" week "#Z" weekday "#Z" BW "#Z" MHG
// "#Z" WH "#L#L" the steps shown "#I" the steps for the take-over. Steps
// are weight in whole kg (halves to even) "/" SG "/" ANZ; UG is left out.
// MHG and BW are empty where nothing was lifted.
QString ExerciseHistoryItem(const QString& wodate, int tag, const QString& lststbem);

// The athlete's newest actual uses of the exercise, newest week first and
// within a week the later day first.
QStringList ExerciseHistoryItems(TMysqlObj& db, const QString& spid, int ueb);

// The label of a best-load point from SG, ANZ and UG of its set: SG, except
// for a single repetition; "/" ANZ when there are several sets; "-" UG when
// some failed.
QString InfoSetLabel(int sg, int anz, int ug);

// The figures of one chart; every per-week list runs over the chart's weeks
// in date order (x = index + 1), NaN where no value is plotted.
struct TInfoChart {
    QString caption;
    QStringList weeks;          // axis labels "ww."
    QStringList wodates;        // SQL dates of the Mondays
    QVector<double> wh, mhg, bw;
    QStringList bwLabels;       // label of each best-load point
    QStringList bel, wklg;      // week load letters and competition marks
    QVector<double> itpMhg, itpBw;
    int weekIndex = 0;          // x of the entry's week
};

// The week's plan as drawn over the chart.
struct TInfoPlan {
    double wh = 0;
    double mhg = 0;
    double bw = 0;
    QString bwLabel;
};

// Loads the chart of an exercise for the week (SQL date of its Monday): the
// athlete's macrocycle that covers the week, or else the eleven weeks up to
// it. The engine keeps the macrocycle it found.
TInfoChart LoadInfoChart(TMazObj& maz, const QString& wodate, const QString& spid, int ueb);
// The week's plan figures of the exercise; zeros for a week without plan.
TInfoPlan LoadInfoPlan(TMazObj& maz, const QString& wodate, const QString& spid, int ueb);
