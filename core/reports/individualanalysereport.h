#pragma once
// The individual analysis report (report kind 2): the analysis of one
// athlete over one macrocycle or run of weeks, in one of its variants -- the
// section analysis week by week, the summary per exercise, the load-level
// analysis of one exercise, or the overviews over all macrocycles.
//
// The parameters are those of TIndividualanalyseParams (report.h), filled by the
// individual analysis window or the load-level planning. The builder writes
// HTML lines into a page and needs no window: the report window calls it
// through BuildReport, tests and benchmarks through ReportPage.

#include "mazobj.h"
#include "report.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <vector>

class TMysqlObj;

class TIndividualanalyseReport {
public:
    TIndividualanalyseReport(const TIndividualanalyseParams& params, TMazObj& maz, TReportSession& session,
                             QStringList& page);

    // Engine settings, loading (with the comparison when one is set) and the
    // body of the variant the parameters ask for.
    void Build();

    // --- the variants -----------------------------------------------------------
    void SectionAnalysis();
    void LoadLevelAnalysis();
    // The three exercise tables (Wh, MHG, BW) and the tables of several
    // groups (code, label) as one overview: each macrocycle is loaded once.
    void AllMazExerciseTables(const QString& exercise);
    void AllMazComplexTables(TSeries key, const QList<QPair<QString, QString>>& groups);
    // Side by side: one column per selected macrocycle.
    void AllMazSummary();

    // --- cell writers (use the current border flags) -----------------------------------
    void WeekSeriesCells(TSeries key, const QString& param, int decimals);
    void KeyFigureCell(TKeyFigure figure, const QString& param, int decimals);
    void KeyFigureCompareCell(TKeyFigure figure, const QString& param, int decimals);
    void ComplexWeekRows(const QString& code);
    void ComplexSummaryRow(const QString& code);

    // One key figure of a row with its decimals.
    struct TFigure {
        TKeyFigure figure;
        int decimals;
    };

    // The current border flags (sfLeft, sfRight, sfTop, sfBottom).
    int Border = 0;
    // Number of week columns of the all-macrocycle week tables.
    int WeekColumns = 0;

    // The row name of an exercise group ("Reissen", "K 1-5", ...).
    static QString ComplexName(const QString& code);
    // The caption of the load-level bands: true when the row of per cent p
    // (rounded half to even) ends its band before a next weight of per cent
    // next.
    static bool BandEnds(double p, double next);

private:
    bool hasComparison() const;
    bool comparisonIsPlan() const;   // comparison of data kind "S"
    bool eitherIsPlan() const;       // engine or comparison of data kind "S"
    bool complexShown(const QString& code);

    // row assembly: one HTML line per table row
    void beginRow(const QString& rowClass);
    void endRow();
    void cell(const QString& text, const QString& cls = QString(), const QString& extra = QString());
    void ownSeriesCells(TSeries key, const QString& param, int decimals);
    void emptyCells(int count);

    void title(bool periodLine);
    void weekTable();
    void exerciseWeekRows(const QString& ex);
    int startWeekRow(const QString& name, const QString& label, bool first);
    void weekMeasureRow(const QString& name, const QString& label, TSeries key, const QString& param, int decimals,
                        const TFigure (&figures)[3], bool first);
    void summaryTables();
    struct TAllMazTable {
        TSeries key;
        QString param, heading;
    };
    void allMazTables(const QString& filter, const std::vector<TAllMazTable>& tables);
    QStringList mazList(bool selectedOnly);

    const TIndividualanalyseParams& m_params;
    TMazObj& m_maz;
    TReportSession& m_session;
    QStringList& m_page;
    QString m_row;
};
