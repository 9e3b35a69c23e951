#pragma once
// The ITP report (report kind 5): an athlete's individual training plan or a
// cycle's framework plan week by week, with the phase averages of the
// complexes K1-7 and K1-5 and the athlete's remark of the cycle. It works on
// the caller's engine (its athlete and cycle), which the report window has
// reloaded with all exercises of the plan before the body runs.
//
// The columns come from section "itp" key "awuebung": exercise numbers, or
// the complex labels "K1;...;K7" for the complexes 101 to 107.

#include <QString>
#include <QStringList>

class TMazObj;

extern const QString ItpReportSection;

// The body lines of the page (between page head and foot).
void ItpReportBody(TMazObj& maz, QStringList& page);

// The body of report kind 5, registered once.
void RegisterItpReport();
