/*
 * Fills each unset hook of the shared report engine: creating and deleting a plain TMazObj, and
 * reloading an engine's own athlete and macrocycle.
 */
#include "reportengine.h"

#include "mazobj.h"
#include "report.h"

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
