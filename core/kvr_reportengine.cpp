/*
 * Fills only the still-empty create, free and reopen hooks of the shared report engine, so hooks
 * set before this call stay.
 */
#include "kvr_reportengine.h"

#include "kvr_mazobj.h"
#include "kvr_report.h"

void InstallReportEngine()
{
    TReportEngine& engine = ReportEngine();
    if (!engine.Create)
        engine.Create = [] { return new TMazObj; };
    if (!engine.Free)
        engine.Free = [](TMazObj* maz) { delete maz; };
    if (!engine.Reopen)
        engine.Reopen = [](TMazObj* maz) {
            maz->OpenMaz(maz->spid, QStringLiteral("0"), QStringLiteral("S"), maz->mazid, true);
        };
}
