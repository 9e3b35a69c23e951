#pragma once
// The weekly plan report (report kind 1): one athlete's week of plan or
// actual training in printable form -- header, the week's key figures by
// complex and exercise, every training unit with its entries as load steps,
// the unit remarks and the week remark, laid out by the weekly plan options
// of the print settings. The body is built without widgets, so it runs in
// the report window and in tests alike.

#include "report.h"
#include "laststufen.h"

#include <QString>

class TMazObj;

// Appends the report's body lines to page for the athlete, week and data
// kind of params, on an engine and the connections of the session.
void WochenplanReport(const TWochenplanParams& params, const TWeeklyPlanLayout& layout, TReportSession& session,
                      QStringList& page);

// The key-figure row of one exercise of the opened week; empty when the
// exercise has no repetitions in it.
QString WeeklyPlanExerciseRow(TMazObj& maz, int exercise);

// The lines of one load step's cell in the layout "100/3/2" (variante1) or
// the stacked layout, appended to lines.
void WeeklyPlanStepCell(QStringList& lines, const TLoadStep& step, bool variante1);
