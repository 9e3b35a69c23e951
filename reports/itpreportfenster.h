#pragma once
// The ITP report of a plan shown in the report window, printed in
// landscape.

#include "report.h"

class QWidget;

// The report of params, with the print settings in landscape until the
// report window is freed.
void ShowItpReport(QWidget* owner, const TItpParams& params);
