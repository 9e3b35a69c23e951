#pragma once
// The squad reports (report kind 4): for a squad, a coach's group, a training
// base, the army athletes, one sex or everybody, one row per athlete and one
// column per week of a period, showing whether training (the weekly
// repetitions of the complexes K1 to K7) or competitions (the week's results)
// have been recorded.
//
// The parameters come from section "trainingsdaten" (written by the squad
// training-data window): "kader" is the chosen entry's label and code
// ("<label>;<code>", "%;BW" for the army), "sex" "", "0" or "1", "wovon" and
// "wobis" the week texts of the period. The label selects the athletes whose
// current information record of that code matches it (LIKE).

#include "report.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TMazObj;
class TMysqlObj;

QString ReadSquadString(const QString& key);

// The 21 entries of the squad list: eleven squads ("Kad"), the federal
// coaches ("ABT"), the training bases with "ohne BSP" ("BSP") and the army
// ("BW"); the id is the code.
QVector<TIdItem> SquadEntries();

// The preset period: from the week seventy days ago to the current week, as
// week texts (the server's clock decides "now").
struct TSquadPeriod {
    QString from;
    QString to;
};
TSquadPeriod DefaultSquadPeriod(TMysqlObj& db);

class TSquadReport {
public:
    TSquadReport(TMazObj& maz, QStringList& page);
    // The training-data report (variant rvTrainingData) or the competitions
    // report (rvCompetitions).
    void Build(int variant);

    // The athletes the section selects: men before women, then by surname
    // and first name.
    QStringList Athletes();
    // The title text after "Trainingsdaten " / "Wettkämpfe ".
    QString TitleText() const;

private:
    TMazObj& m_maz;
    QStringList& m_page;
};

// Both bodies of report kind 4, registered once.
void RegisterSquadReports();

// The whole page of a squad report with the parameters of the section.
QStringList SquadReportPage(int variant);
