#pragma once
// The weekly plan report (report kind 1): one athlete's week of plan or
// actual training in printable form -- header, the week's key figures by
// complex and exercise, every training unit with its entries as load steps,
// the unit remarks and the week remark. Layout options come from section
// FEinstellungen_Drucken. The body is built without widgets, so it runs in
// the report window and in tests alike.

#include "report.h"
#include "laststufen.h"

#include <QString>

class TMazObj;

// Registers the body as report kind 1 of the report window; call once at
// program start-up (a static registration object could be dropped by the
// linker together with this unit).
void RegisterWeeklyPlanReport();

// Appends the report's lines to HtmlPage for context.WeekSpid (athlete),
// context.WeekWodate (SQL date of the Monday) and context.WeekSpi ("P" or
// "I"). Uses context.Maz as the engine, or an engine of its own when the
// build brings none.
void WeeklyPlanReportBody(TReportContext& context);

// The key-figure row of one exercise of the opened week; empty when the
// exercise has no repetitions in it.
QString WeeklyPlanExerciseRow(TMazObj& maz, int exercise);

// The lines of one load step's cell in the layout "100/3/2" (variante1) or
// the stacked layout, appended to lines.
void WeeklyPlanStepCell(QStringList& lines, const TLoadStep& step, bool variante1);
