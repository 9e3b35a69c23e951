#pragma once
// The squad reports (report kind 4): for a squad, a coach's group, a training
// base, the army athletes, one sex or everybody, one row per athlete and one
// column per week of a period, showing whether training (the weekly
// repetitions of the complexes K1 to K7) or competitions (the week's results)
// have been recorded.
//
// The parameters are those of TTrainingsdatenParams (report.h), filled by the squad
// training-data window. The label selects the athletes whose current
// information record of that code matches it (LIKE).

#include "report.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TMazObj;
class TMysqlObj;

// The 21 entries of the squad list: eleven squads ("Kad"), the federal
// coaches ("ABT"), the training bases with "ohne BSP" ("BSP") and the army
// ("BW"); the id is the code.
QVector<TIdItem> SquadEntries();

class TTrainingsdatenReport {
public:
    TTrainingsdatenReport(const TTrainingsdatenParams& params, TMazObj& maz, TReportSession& session,
                          QStringList& page);
    // The training-data report or the competitions report.
    void Build();

    // The athletes the parameters select: men before women, then by surname
    // and first name.
    QStringList Athletes();
    // The title text after "Trainingsdaten " / "Wettkämpfe ".
    QString TitleText() const;

private:
    const TTrainingsdatenParams& m_params;
    TMazObj& m_maz;
    TReportSession& m_session;
    QStringList& m_page;
};
