#pragma once
// The load-level plan of one exercise in an ITP or a framework plan: for each
// weight level and each week of the cycle the repetitions (WH) at that
// weight and the repetitions per set (SG), with the level's per cent of the
// target, its row total, the totals cumulated from the heaviest level down
// and the totals per band of 5 percentage points.
//
// The table has the layout of the window's grid, so the cell rules, loading
// and saving run here on plain texts and the window only mirrors them:
// rows 0-3 are the header (week label, WK/LG mark, week load, "WH"/"SG"),
// levels stand from row 4 on; columns 0 and 1 hold the insert arrows, 2 the
// weight in kg, 3 the per cent, 2w+2 and 2w+3 WH and SG of week w (1..n),
// then the row total, the cumulative total and the band total.
//
// Stored as te_ueb rows of data kind "S": per week and level one row with
// tag = the WH column, te = the level row, pos = ueb = the exercise, and
// lststbem either the placeholder KKKK "00000" (the level exists that week)
// or the load steps that make up WH repetitions at SG per set.

#include "itpvorlage.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TMazObj;
class TMysqlObj;

constexpr int LsHeaderRows = 4;
constexpr int LsColKg = 2;
constexpr int LsColProzent = 3;

// The steps stored for WH repetitions at SG per set at kg (whole kg): SG in
// WH div SG sets, then one set of the remainder. Empty when nothing is lifted.
QString LaststufenSteps(int kg, int wh, int sg);
// The placeholder of a level without repetitions in a week.
QString LaststufenPlatzhalter(int kg);

class TLaststufenTabelle {
public:
    // An empty table for n weeks with one empty level row.
    void Init(int weeks);

    int Weeks() const { return m_weeks; }
    int ColCount() const { return 2 * m_weeks + 7; }
    int RowCount() const { return m_cells.size(); }
    int ColWh(int week) const { return 2 * week + 2; }  // week 1..n
    int ColSumme() const { return 2 * m_weeks + 4; }
    int ColKumuliert() const { return 2 * m_weeks + 5; }
    int ColBand() const { return 2 * m_weeks + 6; }
    bool IsWeekCol(int col) const { return col >= 4 && col < ColSumme(); }

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void SetRowCount(int rows);

    // The target load in whole kg the per cents refer to.
    double Ziellast = 100;

    // The cell rules of every row, then per cents and totals.
    void Pruefen();
    // Per cents and totals alone, as after each edit.
    void Summen();
    // The cell rules of one level row, which need both values of a week (WH
    // and SG): applied when the row is left, not while it is typed. Says
    // what they changed, one line per week; empty when nothing.
    QString ZeileAbschliessen(int row);
    // The row edited last and not yet closed (-1 for none).
    int OffeneZeile() const { return m_offen; }
    // A new empty level below (above) row; its kg one less (more) than the
    // level it was inserted next to.
    void InsertBelow(int row);
    void InsertAbove(int row);
    // Empties every level row; the rows stay.
    void Leeren();
    // Takes an edited text into a kg, per-cent or week cell and updates the
    // totals; the row's cell rules wait until it is closed. False when the
    // input is refused (a negative number) or the text is unchanged.
    bool Eingabe(int col, int row, const QString& text);

private:
    // The rule of week w in row r; what it changed, or empty.
    QString zellregel(int w, int r);

    int m_weeks = 0;
    int m_offen = -1;
    QVector<QStringList> m_cells;  // [row][col]
};

// What loading found besides the table.
struct TLaststufenKopf {
    QString Titel;
};

// Loads the plan of exercise ueb for athlete spid (or the cycle id for the
// framework plan) in cycle mazid into the table, on the given engine; with a
// template (read by an engine connected like db) its levels are scaled to
// the own target and laid over the own weeks aligned at the end.
TLaststufenKopf LaststufenLaden(TMazObj& maz, TMysqlObj& db, const QString& spid, const QString& mazid,
                                const QString& ueb, TLaststufenTabelle& tabelle,
                                const TItpVorlageWahl* vorlage = nullptr);

// Writes the table for exercise ueb, as one write (intent). A framework plan
// asks first and writes nothing on No (false); false too when the write did
// not go through. Every write stamps both change times and db's login, so the
// rows travel with the next export.
bool LaststufenSichern(TMazObj& maz, TMysqlObj& db, const QString& spid, const QString& mazid,
                       const QString& ueb, const TLaststufenTabelle& tabelle);
