#pragma once
// The current training state (report kind 6): for one athlete, how the
// actual training of a recent period stands against the individual training
// plan (ITP) of the same period and against the ITP of the whole macrocycle:
// the best loads of exercises 1 and 3 against the macrocycle's target, per
// planned exercise best load and highest weekly mean load, and the volume of
// the last three weeks.
//
// Parameters from section "trainingsstand" (written by the training-state
// window): "spid", "mazid", and "wovon" / "wobis" as SQL dates of Mondays.
// Three engines: the report window's holds the macrocycle's ITP, two more the
// actual training and the ITP of the period; none has a reference mode, so
// loads are in kg.

#include "report.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TMazObj;
class TMysqlObj;

QString ReadStateString(const QString& key);

class TCurrentStateReport {
public:
    // plan: the engine of the macrocycle's ITP (the report window's).
    TCurrentStateReport(TMazObj& plan, QStringList& page);
    void Build();

private:
    TMazObj& m_plan;
    QStringList& m_page;
};

void RegisterCurrentStateReport();

QStringList CurrentStatePage();

// The macrocycles an athlete takes part in, latest end first, each as the
// end week, the name and the sex, with the macrocycle's id.
QVector<TIdItem> AthleteMazItems(TMysqlObj& db, const QString& spid);
