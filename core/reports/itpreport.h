#pragma once
// The ITP report (report kind 5): an athlete's individual training plan or a
// cycle's framework plan week by week, with the phase averages of the
// complexes K1-7 and K1-5 and the athlete's remark of the cycle.
//
// The columns (TItpParams) are exercise numbers, or the complex labels
// "K1;...;K7" for the complexes 101 to 107.

#include "report.h"

#include <QString>
#include <QStringList>

class TMazObj;

// Loads the plan into maz (all exercises, data kind "S", the cycle's last
// week included) and appends the body lines of the page (between page head
// and foot).
void ItpReport(const TItpParams& params, TMazObj& maz, TReportSession& session, QStringList& page);
