#pragma once
// The current training state (report kind 6): for one athlete, how the
// actual training of a recent period stands against the individual training
// plan (ITP) of the same period and against the ITP of the whole macrocycle:
// the best loads of exercises 1 and 3 against the macrocycle's target, per
// planned exercise best load and highest weekly mean load, and the volume of
// the last three weeks.
//
// The parameters are those of TTrainingsstandParams (report.h), filled by the
// training-state window. Three engines: the build's holds the macrocycle's
// ITP, two more the actual training and the ITP of the period; none has a
// reference mode, so loads are in kg.

#include "report.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TMazObj;
class TMysqlObj;

class TTrainingsstandReport {
public:
    // plan: the engine of the macrocycle's ITP.
    TTrainingsstandReport(const TTrainingsstandParams& params, TMazObj& plan, TReportSession& session,
                        QStringList& page);
    void Build();

private:
    const TTrainingsstandParams& m_params;
    TMazObj& m_plan;
    TReportSession& m_session;
    QStringList& m_page;
};
