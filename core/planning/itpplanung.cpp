// The ITP grid read from the plan (weeks, week records, phases, the stored
// target rows) and the cells' layout: columns, headers, widths, what each
// column holds. Editing is in itpedit.cpp, saving in itpsave.cpp.

#include "itpplanung.h"
#include "itpplanung_p.h"

#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"

#include <cmath>

using namespace itpimpl;

// Load switches to complex mode when a group contains "K3", which this list does.
const QString ItpComplexGroup = QStringLiteral("K1;K2;K3;K4;K5;K6;K7");

namespace {

// The exercises of each complex (the engine's group condition as ranges).
struct TComplexRange {
    // Exercise codes first to last belong to complex code. 101-107 are K1-K7; 115 spans 1-21
    // (K1-K5) and 117 spans 1-29 (K1-K7).
    int code, first, last;
};
const TComplexRange kRanges[] = {
    {101, 1, 5}, {102, 6, 12}, {103, 13, 14}, {104, 15, 17}, {105, 18, 21},
    {106, 22, 26}, {107, 27, 29}, {115, 1, 21}, {117, 1, 29},
};

// An unknown code leaves first and last untouched, so a plain exercise code stays a range of one.
bool rangeOf(int code, int& first, int& last)
{
    for (const TComplexRange& r : kRanges)
        if (r.code == code) {
            first = r.first;
            last = r.last;
            return true;
        }
    return false;
}

}  // namespace

QStringList ItpDefaultGroups()
{
    return {QStringLiteral("1;3;5;26;13;14;19;20"), QStringLiteral("2;6;7;8;15;18;22;23"),
            QStringLiteral("4;9;10;11;12;16;17"), QStringLiteral("21;24;25;27;28;29"), QStringLiteral("30;31;34;35;36")};
}

// --- loading ---------------------------------------------------------------------------

void TItpGrid::Load(TMazObj& engine, const QString& spid, const QString& mazid, const QString& group, bool step25)
{
    Spid = spid;
    Mazid = mazid;
    Step25 = step25;
    Group = group;
    // Empty entries are dropped, so a trailing ';' adds no exercise.
    Exercises = group.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_complex = group.contains(QLatin1String("K3"));

    engine.OpenMaz(spid, QStringLiteral("0"), QStringLiteral("S"), mazid, true);
    Caption = Framework() ? QStringLiteral("Rahmenorientierung ") + engine.MazTitle()
                          : QStringLiteral("ITP-Planung ") + engine.FullName() + QLatin1Char(' ') + engine.MazTitle();
    Wodates.clear();
    QStringList labels, bel, wklg;
    // Each series is read until the engine reports no further value. The lists are matched by
    // index when the rows are filled.
    while (engine.NextValue(TSeries::wodate, QString()))
        Wodates << engine.ValueText(0);
    while (engine.NextValue(TSeries::wo, QString()))
        labels << engine.ValueText(0);
    while (engine.NextValue(TSeries::bel, QString()))
        bel << engine.ValueText(0);
    while (engine.NextValue(TSeries::wklg, QString()))
        wklg << engine.ValueText(0);
    Glp = engine.WeekCount(TWeekCount::glp);
    Abp = engine.WeekCount(TWeekCount::abp);
    Lap = engine.WeekCount(TWeekCount::lap);

    TMysqlObj& db = engine.Db1();
    const QString who = QStringLiteral("spid=") + q(spid);
    // Without weeks the condition " AND 0" keeps both period queries below empty.
    const QString period = Wodates.isEmpty() ? QStringLiteral(" AND 0")
                                             : QStringLiteral(" AND wodate>=") + q(Start()) + QStringLiteral(" AND wodate<=") + q(End());
    m_stored.clear();
    m_codeStored.clear();
    db.Query(QStringLiteral("SELECT wodate,ueb,wh,mhg,bw,bwsg,bwsganz FROM ueb WHERE ") + who
             + QStringLiteral(" AND spi=\"S\" AND del=\"N\"") + period);
    while (db.Next()) {
        const int code = db.FieldInt(2);
        // Stored rows are keyed "wodate|code". m_codeStored records every code that has any row in
        // the period.
        m_stored.insert(db.Field(1) + QLatin1Char('|') + QString::number(code),
                        TStored{db.Field(3), db.Field(4), db.Field(5), db.Field(6), db.Field(7)});
        m_codeStored.insert(code, true);
    }
    m_weekRecord = QVector<bool>(Weeks(), false);
    db.Query(QStringLiteral("SELECT wodate FROM wo WHERE ") + who + QStringLiteral(" AND del=\"N\"") + period);
    while (db.Next()) {
        // Week records whose date is not one of the plan's weeks are ignored.
        const int w = int(Wodates.indexOf(db.Field(1)));
        if (w >= 0)
            m_weekRecord[w] = true;
    }
    db.Query(QStringLiteral("SELECT bem FROM maz_sp WHERE ") + who + QStringLiteral(" AND mazid=") + q(mazid));
    // m_remarkRow records whether the plan already has a remark row, separately from the remark
    // text.
    m_remarkRow = db.Next();
    Remark = m_remarkRow ? db.Field(1) : QString();
    m_loadedRemark = Remark;

    // The layout must be set before the rows are filled, because SetCell ignores cells outside the
    // grid.
    setupColumns();
    for (int w = 0; w < Weeks(); ++w) {
        const int row = w + 2;
        SetCell(0, row, labels.value(w));
        SetCell(1, row, bel.value(w));
        SetCell(2, row, wklg.value(w));
        if (m_complex)
            fillComplexRow(row);
        else
            fillExerciseCells(row);
    }
    SetCell(0, AverageRow(), QStringLiteral("Ø"));
    KeyFigures();
    // The snapshot is taken after the key figures, so it includes the computed average row.
    m_loaded = m_cells;
}

void TItpGrid::setupColumns()
{
    // Complex mode has 31 columns: 0-2 fixed, 3-7 totals, 8-28 seven complexes with three columns
    // each, and two trailing columns. Otherwise each exercise takes five columns from 5 on, so two
    // exercises give 17.
    m_cols = m_complex ? 31 : 5 * int(Exercises.size()) + 7;
    m_cells = QVector<QStringList>(RowCount(), QStringList(m_cols, QString()));
    auto head = [this](int col, const QString& r0, const QString& r1) {
        SetCell(col, 0, r0);
        SetCell(col, 1, r1);
    };
    head(0, QStringLiteral("Wo"), QString());
    head(1, QStringLiteral("Bel"), QString());
    head(2, QStringLiteral("WK/"), QStringLiteral("LG"));
    head(3, QStringLiteral("K1-7"), QStringLiteral("WH"));
    if (m_complex) {
        head(4, QStringLiteral("K1-7"), QStringLiteral("(WH)"));
        head(5, QStringLiteral("K1-5"), QStringLiteral("WH"));
        head(6, QStringLiteral("K1-5"), QStringLiteral("%"));
        head(7, QStringLiteral("K1-5"), QStringLiteral("(WH)"));
        for (int h = 1; h <= 7; ++h) {
            const QString name = QStringLiteral("K") + QString::number(h);
            // Complex h starts at column 3h+5: K1 covers 8-10 and K7 covers 26-28.
            head(3 * h + 5, name, QStringLiteral("WH"));
            head(3 * h + 6, name, QStringLiteral("%"));
            head(3 * h + 7, name, QStringLiteral("(WH)"));
        }
    } else {
        head(4, QStringLiteral("K1-5"), QStringLiteral("WH"));
        static const QString names[5] = {QStringLiteral("WH"), QStringLiteral("MHG"), QStringLiteral("BW"),
                                         QStringLiteral("SG"), QStringLiteral("Anz")};
        for (int k = 1; k <= Exercises.size(); ++k)
            for (int f = 0; f < 5; ++f)
                head(5 * k + f, Exercises.at(k - 1), names[f]);
    }
}

// Adds the stored WH of every exercise in the code's range. The result stays empty, not "0", when
// none of them has a value.
QString TItpGrid::exerciseSum(int week, int code) const
{
    int first = code, last = code;
    rangeOf(code, first, last);
    bool any = false;
    qint64 sum = 0;
    for (int e = first; e <= last; ++e) {
        const auto it = m_stored.constFind(key(week, e));
        if (it != m_stored.constEnd() && !it->wh.isEmpty()) {
            any = true;
            sum += it->wh.toLongLong();
        }
    }
    return any ? QString::number(sum) : QString();
}

// A complex's own target where the plan holds any of that code, else the
// sum of its exercises' targets (as the engine's "k_wh" of data kind "S").
QString TItpGrid::complexWh(int week, int code) const
{
    if (m_codeStored.value(code))
        return storedShown(week, code, 0);
    return exerciseSum(week, code);
}

QString TItpGrid::storedShown(int week, int code, int field) const
{
    const auto it = m_stored.constFind(key(week, code));
    if (it == m_stored.constEnd())
        return QString();
    switch (field) {
    case 0: return it->wh;
    // MHG is stored tenfold and shown rounded half away from zero: 845 gives 85.
    case 1: return it->mhg.isEmpty() ? QString() : QString::number(qint64(std::round(num(it->mhg) / 10.0)));
    case 2: {
        if (it->bw.isEmpty())
            return QString();
        // the engine's best load: whole kilograms, rounded down
        const double v = std::floor(num(it->bw) / 10.0);
        if (!Step25)
            return QString::number(qint64(v));
        if (v <= 0)
            return QString();
        // With Step25 the load snaps to the nearest 2,5: 102 / 2,5 = 40,8 rounds to 41, giving
        // 102,5.
        return FloatToDezText(1, RoundHalfEven(v / 2.5) * 2.5);
    }
    case 3: return it->bwsg;
    default: return it->bwsganz;
    }
}

void TItpGrid::fillExerciseCells(int row)
{
    const int w = row - 2;
    // In exercise mode the two totals show the K1-7 (117) and K1-5 (115) targets. A group entry
    // that is no number becomes code 0.
    SetCell(3, row, complexWh(w, 117));
    SetCell(4, row, complexWh(w, 115));
    for (int k = 1; k <= Exercises.size(); ++k) {
        const int code = Exercises.at(k - 1).toInt();
        for (int f = 0; f < 5; ++f)
            SetCell(5 * k + f, row, storedShown(w, code, f));
    }
}

void TItpGrid::fillComplexRow(int row)
{
    const int w = row - 2;
    // Columns 3 and 5 first get the stored complex targets. Below they are replaced by the sums of
    // the complexes' WH columns when those sums are positive.
    SetCell(3, row, complexWh(w, 117));
    SetCell(4, row, exerciseSum(w, 117));
    SetCell(5, row, complexWh(w, 115));
    SetCell(7, row, exerciseSum(w, 115));
    for (int h = 1; h <= 7; ++h) {
        SetCell(3 * h + 5, row, complexWh(w, 100 + h));
        SetCell(3 * h + 7, row, exerciseSum(w, 100 + h));
    }
    double s5 = 0;
    for (int h = 1; h <= 5; ++h)
        s5 += num(Cell(3 * h + 5, row));
    if (s5 > 0)
        SetCell(5, row, intText(s5));
    // Columns 23 and 26 are the WH of K6 and K7.
    const double s7 = s5 + num(Cell(23, row)) + num(Cell(26, row));
    if (s7 > 0)
        SetCell(3, row, intText(s7));
    // Each % column holds its WH column's share of the K1-7 total. K1 20 against 110 gives about
    // 18 %.
    for (int src = 5; src <= 26; src += 3) {
        const double total = num(Cell(3, row));
        const QString s = Cell(src, row);
        SetCell(src + 1, row, !s.isEmpty() && total > 0 ? FloatToDezText(0, num(s) / total * 100) : QString());
    }
}

void TItpGrid::recomputeComplexRow(int row)
{
    // Unlike fillComplexRow, an empty sum clears the totals instead of keeping a stored complex
    // target. The (WH) exercise sums stay untouched.
    double s5 = 0, s7 = 0;
    for (int h = 1; h <= 7; ++h) {
        const double v = num(Cell(3 * h + 5, row));
        s7 += v;
        if (h <= 5)
            s5 += v;
    }
    SetCell(5, row, s5 > 0 ? intText(s5) : QString());
    SetCell(3, row, s7 > 0 ? intText(s7) : QString());
    for (int src = 5; src <= 26; src += 3) {
        const double total = num(Cell(3, row));
        const QString s = Cell(src, row);
        SetCell(src + 1, row, !s.isEmpty() && total > 0 ? FloatToDezText(0, num(s) / total * 100) : QString());
    }
}

// --- cells -----------------------------------------------------------------------------

QString TItpGrid::Cell(int col, int row) const
{
    // Out-of-range cells read as empty text, so callers may probe past the grid, as with col + 2.
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cols)
        return QString();
    return m_cells[row][col];
}

void TItpGrid::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cols)
        return;
    m_cells[row][col] = text;
}

int TItpGrid::ColWidth(int col) const
{
    if (col == 0)
        return 30;
    if (col == 1)
        return 21;
    if (col == 2)
        return 40;
    if (col >= m_cols - 2)
        return 20;
    if (m_complex)
        return col <= 7 ? 32 : 30;
    if (col <= 4)
        return 32;
    // Indexed by exercise field: WH 20, MHG 30, BW 30, SG 20, Anz 20.
    static const int widths[5] = {20, 30, 30, 20, 20};
    return widths[col % 5];
}

int TItpGrid::HeaderSpan(int col, int row, int& first) const
{
    first = col;
    // Only header row 0 is merged; columns 0-2 and the trailing two never are.
    if (row != 0 || col < 3 || col >= m_cols - 2)
        return 1;
    if (m_complex) {
        if (col <= 4) {
            first = 3;
            return 2;
        }
        // Column 13 belongs to the group starting at 5 + 3 × 2 = 11, which is K2. Column 6 belongs
        // to the K1-5 group at 5.
        first = 5 + 3 * ((col - 5) / 3);
        return 3;
    }
    if (col < 5)
        return 1;
    // Column 12 lies in the group 10-14.
    first = 5 * (col / 5);
    return 5;
}

int TItpGrid::ExerciseField(int col) const
{
    // The field is -1 in complex mode, for the total and fixed columns, and for the trailing two.
    if (m_complex || col < 5 || col >= m_cols - 2)
        return -1;
    return col % 5;
}

int TItpGrid::ExerciseIndex(int col) const
{
    // Column 12 gives 12 / 5 − 1 = 1, the second exercise.
    return ExerciseField(col) < 0 ? -1 : col / 5 - 1;
}

int TItpGrid::ComplexOf(int col) const
{
    if (!m_complex || col < 8 || col > 28)
        return 0;
    // Columns 8-10 give 1, and 26-28 give 7.
    return (col - 5) / 3;
}

int TItpGrid::ColourGroup(int col) const
{
    if (col == 0 || col >= m_cols - 2)
        return -1;
    // Totals and the fixed columns 1 and 2 share group 0. Each complex or exercise has its own
    // group from 1 on.
    if (m_complex)
        return col <= 7 ? 0 : ComplexOf(col);
    return col <= 4 ? 0 : ExerciseIndex(col) + 1;
}

int TItpGrid::ChartCode(int col) const
{
    if (m_complex) {
        const int h = ComplexOf(col);
        // In complex mode only the % column of each complex (3h+6) charts, with code 100 + h.
        // Every other column gives 0.
        return h > 0 && col == 3 * h + 6 ? 100 + h : 0;
    }
    if (col == 3)
        return 117;
    if (col == 4)
        return 115;
    const int k = ExerciseIndex(col);
    return k < 0 ? 0 : Exercises.at(k).toInt();
}
