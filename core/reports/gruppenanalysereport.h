#pragma once
// The group analysis report (report kind 3): the selected athletes of one
// macrocycle side by side, with the macrocycle's framework plan ("RO") as the
// reference row and an average row ("&#216") under every table. Its kinds
// ("art"): the weekly overview of the complexes or of one exercise
// ("gesamt"), the volume key figures ("umfang") and the intensity key figures
// ("intensitaet").
//
// The parameters are those of TGruppenanalyseParams (report.h), filled by the group
// analysis window. The builder needs no window: the report window calls it
// through BuildReport, tests and benchmarks through ReportPage.
//
// Loading an athlete's macrocycle into the engine is by far the dearest step
// of the report, and every table of one report reads the same load: so the
// framework plan and each athlete are loaded once per build and every table
// takes its row from that load, instead of each table loading all athletes
// again.

#include "report.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TGroupTable;
class TMazObj;
class TMysqlObj;

struct TGroupAthlete {
    QString spid;
    QString name;  // surname
};

class TGruppenanalyseReport {
public:
    TGruppenanalyseReport(const TGruppenanalyseParams& params, TMazObj& maz, TReportSession& session,
                          QStringList& page);

    // Engine settings from the parameters, the title block and the tables
    // of the kind they ask for.
    void Build();

    // The nine complex week tables and their legend ("gesamt", "Komplexe").
    void GroupComplexTables();
    // The WH, MHG and BW week tables of one exercise and their legend.
    void GroupExerciseTables(const QString& exercise);
    // The three volume tables ("umfang"): main exercises, complexes,
    // ability complexes, each averaged through the temporary table
    // "statistik" on the session's second connection.
    void VolumeTables();
    // The heading of "intensitaet" and its three tables of four exercises.
    void IntensityTables();

    // The selected athletes of the macrocycle, lightest weight class first.
    QVector<TGroupAthlete> Athletes();

private:
    void title();
    // Loads the framework plan (when a table shows it) and each athlete once
    // and lets every table take its rows from the loads, then appends the
    // tables in their order.
    void runTables(const QVector<TGroupTable*>& tables, bool framework);

    const TGruppenanalyseParams& m_params;
    TMazObj& m_maz;
    TReportSession& m_session;
    QStringList& m_page;
};

// The macrocycles of the group analysis window, latest end first: the end
// week, the name and the sex, with the macrocycle's id.
QVector<TIdItem> GroupMazItems(TMysqlObj& db);
