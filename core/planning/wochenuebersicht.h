#pragma once
// What the weekly plan does with a whole week: the summary page that sets
// the week's plan or actual training against the athlete's ITP targets, the
// insertion of a copied week's plan (weights scaled to another athlete), the
// transfer of a week's plan into its actual training, the time stamps and
// the complete removal. Without widgets; questions are the window's job.

#include <QString>
#include <QStringList>

class TMazObj;
class TMysqlObj;

// The summary page of the week: week opened for spid, all exercises, kind
// spi; target for the ITP targets ("S") of the same week. monday: SQL date.
QStringList WeekSummaryHtml(TMazObj& week, TMazObj& target, TMysqlObj& db, const QString& spid,
                            const QString& monday, const QString& spi);
// The rows of one exercise: the week's figures and the target row.
QStringList WeekSummaryExerciseRows(TMazObj& week, TMazObj& target, int exercise);

struct TPlanSource {
    QString Spid;
    QString Wodate;  // SQL date of the Monday
    QString Spi;
    bool Set() const { return !Spid.isEmpty() && !Wodate.isEmpty() && !Spi.isEmpty(); }
};

// Live plan entries of the week ("P").
int PlanEntryCount(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi);

// Replaces the plan of (spid, wodate) by the units and entries of source;
// when the athletes differ, the weights are scaled (weight step in tenths:
// 10 for 1,0 kg, 25 for 2,5 kg).
void InsertPlan(TMysqlObj& db, const TPlanSource& source, const QString& spid, const QString& wodate,
                int stepTenths);
// Scales the weights of db's tmp_te_ueb from the source athlete's to the
// target athlete's mean loads of the week and the five weeks before, which
// engines connected like db read.
void ScalePlan(TMysqlObj& db, const TPlanSource& source, const QString& spid, const QString& wodate, int stepTenths);
// The week's plan becomes its actual training.
void TransferPlanToActual(TMysqlObj& db, const QString& spid, const QString& wodate);
// Whether the week of the Monday began before today (the server's day):
// only such a week can hold actual training.
bool MondayBeforeToday(TMysqlObj& db, const QString& monday);
// Stamps every row of the week and kind, deleted ones too, as changed now.
void StampWeek(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi, const QString& login);
// Removes every row of the week and kind for good.
void RemoveWeek(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi);
