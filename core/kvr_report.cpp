/*
 * Keeps one table of report bodies keyed by kind and variant, and one shared report engine, both
 * created on first use; an unregistered pair yields a default body.
 */
#include "kvr_report.h"

#include <QHash>

namespace {

QHash<int, TReportBody>& bodies()
{
    static QHash<int, TReportBody> table;
    return table;
}

int bodyKey(quint8 kind, int variant)
{
    return kind * 16 + variant;
}

}  // namespace

void RegisterReportBody(quint8 kind, int variant, TReportBody body)
{
    bodies().insert(bodyKey(kind, variant), std::move(body));
}

TReportBody ReportBody(quint8 kind, int variant)
{
    return bodies().value(bodyKey(kind, variant));
}

TReportEngine& ReportEngine()
{
    static TReportEngine engine;
    return engine;
}
