#pragma once
// The individual training plan (ITP) of one athlete and macrocycle as the
// planning grid shows it: one row per week, one group of columns per exercise
// (WH, MHG, BW, SG, Anz) or per complex (WH, share of K1-7, sum of the
// exercise targets), with the week load and the WK/LG mark in front. This
// unit holds the cells, what an edit does to its neighbours, the key figures,
// the keyboard moves and every statement the grid sends (save, undo copies,
// week swap, deletion by parts), so all of it runs and is tested without a
// window; the window only mirrors the cells into its grid control.
//
// Saving compares each row of the table with the cells as they were loaded
// and writes only what the user changed: a plan opened and saved unchanged
// writes nothing, and a value the grid shows rounded (a BW of 102,5 shown as
// 102) goes back as stored unless its cell was edited.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class TMazObj;
class TMysqlObj;

// The framework plan is stored with the macrocycle id in place of the
// athlete id; this equality alone tells it.
inline bool ItpIsFramework(const QString& spid, const QString& mazid)
{
    return !mazid.isEmpty() && spid == mazid;
}

// The five exercise groups of the configuration (keys "0" to "4" of section
// FITP_Planung) and the complex group that selects the complex view.
QStringList ItpDefaultGroups();
extern const QString ItpComplexGroup;

// The in-place editor a week cell gets.
struct TItpEditor {
    enum Kind { None, Bel, WkLg, Click };
    Kind kind = None;
    int maxLength = 0;
    int decimals = 0;
    QString startValue;  // first click into an empty cell
    QString step;        // each further click
};

// What the info chart of the selected column draws (lists per week).
struct TItpChartInput {
    bool hide = false;  // complex view: the info chart is hidden
    QString caption;
    QStringList labels, wh, mhg, bw, belMarks, wklgMarks;
    bool hasWh = false, hasMhg = false, hasBw = false;
};

class TItpGrid {
public:
    // --- the plan ------------------------------------------------------------------
    QString Spid, Mazid;
    bool Framework() const { return ItpIsFramework(Spid, Mazid); }
    bool Step25 = false;    // weight step 2,5 kg instead of 1,0
    bool AllWeeks = false;  // "Durchschnitt alle Wo.": averages over all weeks
    QString Group;          // the ';'-list of the shown group
    QStringList Exercises;  // its fields
    bool ComplexView() const { return m_complex; }
    QString Caption;
    QString Remark;         // the athlete's macrocycle remark (maz_sp.bem)
    QStringList Wodates;    // Mondays of the weeks, SQL dates
    QString Start() const { return Wodates.value(0); }
    QString End() const { return Wodates.isEmpty() ? QString() : Wodates.last(); }
    int Weeks() const { return int(Wodates.size()); }
    int Glp = 0, Abp = 0, Lap = 0;

    // Loads the plan of the group through the engine (weeks, week records,
    // phases, names) and the stored target rows.
    void Load(TMazObj& engine, const QString& spid, const QString& mazid, const QString& group, bool step25);

    // --- cells ---------------------------------------------------------------------
    int ColCount() const { return m_cols; }
    int RowCount() const { return Weeks() + 4; }
    int FirstWeekRow() const { return 2; }
    int LastWeekRow() const { return Weeks() + 1; }
    int AverageRow() const { return Weeks() + 2; }
    int ChartRow() const { return Weeks() + 3; }
    bool IsWeekRow(int row) const { return row >= 2 && row <= LastWeekRow(); }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    int ColWidth(int col) const;
    // A header cell drawn over several columns: the first column and how many
    // it covers (1 for a plain cell).
    int HeaderSpan(int col, int row, int& first) const;
    // Column kinds of the exercise view: 0 WH, 1 MHG, 2 BW, 3 SG, 4 Anz, -1
    // outside the exercises. The exercise's index from 0, -1 outside.
    int ExerciseField(int col) const;
    int ExerciseIndex(int col) const;
    // Complex h (1..7) of a complex-view column, 0 outside.
    int ComplexOf(int col) const;
    // The group of a column for its colour: k from 1, 0 for the front columns
    // and the arrows.
    int ColourGroup(int col) const;
    bool IsSwapNextCol(int col) const { return col == m_cols - 2; }
    bool IsSwapPrevCol(int col) const { return col == m_cols - 1; }
    // Week rows that show the swap arrows.
    bool HasSwapNext(int col, int row) const { return IsSwapNextCol(col) && row >= 2 && row < LastWeekRow(); }
    bool HasSwapPrev(int col, int row) const { return IsSwapPrevCol(col) && row > 2 && row <= LastWeekRow(); }
    // The code the chart row's cell edits, 0 for none.
    int ChartCode(int col) const;

    // --- editing -------------------------------------------------------------------
    TItpEditor EditorFor(int col, int row) const;
    // A typed text for a number cell: taken only when it is empty or its
    // value rounded is above 0; the dependent cells follow (sums and shares
    // of the complex view; SG and Anz of a new BW). True when the cell changed.
    bool EnterNumber(int col, int row, const QString& text);
    // The week-load and WK/LG cells take any text that differs.
    bool EnterText(int col, int row, const QString& text);
    // The cell the keyboard moves to (Enter and arrows); false for other keys.
    bool Navigate(int key, int& col, int& row) const;

    // --- key figures ---------------------------------------------------------------
    // Recomputes the average row and the phase table (KeyFigureHtml).
    void KeyFigures();
    QStringList KeyFigureHtml;
    QString ColumnMean(int col, int weightCol = -1) const;
    QString ColumnMax(int col) const;
    TItpChartInput ChartInput(int selectedCol) const;

    // --- saving --------------------------------------------------------------------
    // True when saving would write something.
    bool Modified() const;
    // The statements that write the changes (empty when nothing changed).
    QStringList SaveStatements(const QString& login) const;
    // Runs them on db; afterwards what was written is the new base. False
    // when a statement failed (the others still ran).
    bool Save(TMysqlObj& db, const QString& login);

private:
    struct TStored {
        QString wh, mhg, bw, bwsg, bwsganz;  // as stored; mhg and bw in tenths
    };
    QString key(int week, int code) const { return Wodates.value(week) + QLatin1Char('|') + QString::number(code); }
    void setupColumns();
    void fillComplexRow(int row);
    void fillExerciseCells(int row);
    QString storedShown(int week, int code, int field) const;
    QString complexWh(int week, int code) const;
    QString exerciseSum(int week, int code) const;
    void recomputeComplexRow(int row);
    // (code, columns) of the rows a week writes: the number cells by field
    // (WH, MHG, BW, SG, Anz), -1 where the row has no such cell.
    struct TRowCells {
        int code;
        int cols[5];
    };
    QVector<TRowCells> targetRows() const;
    QString fieldValue(const TRowCells& r, int field, int row, const TStored* stored) const;

    bool m_complex = false;
    int m_cols = 0;
    QVector<QStringList> m_cells;   // [row][col]
    QVector<QStringList> m_loaded;  // the cells as loaded or last saved
    QString m_loadedRemark;
    bool m_remarkRow = false;                 // maz_sp row exists
    QHash<QString, TStored> m_stored;          // live ueb rows "wodate|code"
    QHash<int, bool> m_codeStored;             // a code with any live row
    QVector<bool> m_weekRecord;                // live wo row per week
};

// --- statements around the grid (on the engine's first connection) ------------------

// The undo copies: every target row (data kind "S") and week record of the
// athlete between start and end, deleted ones included.
void ItpMakeBackup(TMysqlObj& db, const QString& spid, const QString& start, const QString& end);
void ItpDropBackup(TMysqlObj& db);
// Returns the plan to the copies: rows made since are removed for good.
void ItpRestoreBackup(TMysqlObj& db, const QString& spid, const QString& start, const QString& end);

// Swaps every target row (and, with weekRecords, the week records) of the
// weeks a and b through the placeholder week "1980-01-01", as one write
// (intent): a crash or a failure half-way ends swapped once the write is
// completed; an occupied placeholder week swaps nothing. False (with a
// message) when the swap did not go through now.
bool ItpSwapWeeks(TMysqlObj& db, const QString& spid, const QString& a, const QString& b, bool weekRecords);

// Deletion by parts, each soft: the week records, the complex targets
// (codes above 100), the exercise targets (below 100) of the period.
void ItpDeleteParts(TMysqlObj& db, const QString& spid, const QString& start, const QString& end,
                    const QString& login, bool weekRecords, bool complexes, bool exercises);

// --- the chart editor's figures and writes ----------------------------------------------

// A point of an edited chart series: x the week position from 1, y the
// value (kg or repetitions); loaded the value it was drawn with, NaN for a
// point added by the user.
struct TItpChartPoint {
    double x = 0;
    double y = 0;
    double loaded = 0;
    bool Changed() const;
};
using TItpChartSeries = QVector<TItpChartPoint>;

// The figure labels under the chart: WH "total / mean / slope", BW "mean /
// largest / slope", MHG "mean / largest (share of the largest BW %) / slope"
// with the mean weighted by the WH of the same week. Empty for a series
// without points; MHG also empty when there is no positive BW (the label then
// keeps its text).
QString ItpWhFigures(const TItpChartSeries& wh);
QString ItpBwFigures(const TItpChartSeries& bw);
QString ItpMhgFigures(const TItpChartSeries& mhg, const TItpChartSeries& wh, const TItpChartSeries& bw);

// The statements that write the dragged and added points of one code: a
// week gets a (deleted) target row when it has none, then each changed
// point's value; points left as drawn are not written, so a value the chart
// shows rounded stays as stored. A BW for a row without sets gets SG and Anz 1.
QStringList ItpChartSaveStatements(const QString& spid, int code, const QStringList& wodates,
                                   const TItpChartSeries& wh, const TItpChartSeries& mhg,
                                   const TItpChartSeries& bw, const QString& login);
// Runs those statements on db as one write (intent); true when they ran.
bool ItpChartSave(TMysqlObj& db, const QStringList& statements);
