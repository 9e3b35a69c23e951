#pragma once
// The ITP report of a plan shown in the report window, on an engine of its
// own, printed in landscape.

#include <QString>

class QWidget;

void ShowItpReport(QWidget* owner, const QString& spid, const QString& mazid);
