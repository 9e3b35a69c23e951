#pragma once
// The group analysis report (report kind 3): the selected athletes of one
// macrocycle side by side, with the macrocycle's framework plan ("RO") as the
// reference row and an average row ("&#216") under every table. Its kinds
// ("art"): the weekly overview of the complexes or of one exercise
// ("gesamt"), the volume key figures ("umfang") and the intensity key figures
// ("intensitaet").
//
// Every parameter comes from section "gruppenanalyse" of the configuration
// file, which the group analysis window writes, so a rebuild after a change
// of the print settings shows the parameters last written. The builder needs
// no window: the report window calls it through the registered body of kind
// 3, tests and benchmarks through GroupAnalysisPage.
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

// Booleans and texts of section "gruppenanalyse" (false / "" when missing).
bool ReadGroupBool(const QString& key);
QString ReadGroupString(const QString& key);

struct TGroupAthlete {
    QString spid;
    QString name;  // surname
};

class TGroupReport {
public:
    TGroupReport(TMazObj& maz, QStringList& page);

    // Engine settings from the section, the title block and the tables of
    // the kind the section asks for.
    void Build();

    // The nine complex week tables and their legend ("gesamt", "Komplexe").
    void GroupComplexTables();
    // The WH, MHG and BW week tables of one exercise and their legend.
    void GroupExerciseTables(const QString& exercise);
    // The three volume tables ("umfang"): main exercises, complexes,
    // ability complexes, each averaged through the temporary table
    // "statistik" on Mysql2.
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

    TMazObj& m_maz;
    QStringList& m_page;
};

// The body of report kind 3 and the engine of the report window's builds,
// registered once (later calls do nothing).
void RegisterGroupAnalysisReport();

// The whole page of a group analysis with the parameters of the section,
// built on a fresh engine as the report window builds it.
QStringList GroupAnalysisPage();

// The macrocycles of the group analysis window, latest end first: the end
// week, the name and the sex, with the macrocycle's id.
QVector<TIdItem> GroupMazItems(TMysqlObj& db);
