/*
 * Builds a spreadsheet of key figures for chosen athletes' macrocycles, with each cycle placed in
 * a column by the athlete's age. WriteLongTermWorkbook first loads every macrocycle of every
 * athlete through one TMazObj (load, figure) into TMazFigures. It then writes the overview sheet
 * "MAZ" and, for each exercise of LlaExercises, one sheet with a block per kBlocks entry. A figure
 * is found by exercise key and block index, so loading and writing share the order of kBlocks.
 * Cells without a figure stay blank through writeCell, and means and variations are left to
 * spreadsheet formulas.
 */
#include "llaworkbook.h"

#include "excel.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"

#include <QHash>
#include <QVariant>

#include <cmath>

namespace {

// One block of an exercise sheet: its heading, the key figure read, the set size appended to the
// parameter, and the number format, where "0,0" also selects the numeric read in figure.
struct TBlock {
    const char* title;
    TKeyFigure figure;
    int setSize;  // 0: the parameter is the exercise alone
    const char* numberFormat;
};

// Each entry gives one block on every exercise sheet and one value per exercise in
// TMazFigures::figures, at the entry's index; the five bwsg entries differ only in the set size.
const TBlock kBlocks[] = {
    {"Wh/Wo", TKeyFigure::avgwh, 0, "0"},
    {"max. Wo.-MHG in % zur WK-Leistung", TKeyFigure::maxmhg, 0, "0"},
    {"Abschnitts MHG in % zur WK-Leistung", TKeyFigure::avgmhg, 0, "0"},
    {"Durchschnittliche Seriengröße", TKeyFigure::avgsg, 0, "0,0"},
    {"Bestwert (BW) in % zur WK-Leistung", TKeyFigure::maxbw, 0, "0"},
    {"MHG der höchsten 30 Versuche in % zur WK-Leistung", TKeyFigure::bw30, 0, "0"},
    {"Durchschnittliche Seriengröße der 30 höchsten Versuche", TKeyFigure::sg30, 0, "0,0"},
    {"MHG 1er Satz in % zur WK-Leistung", TKeyFigure::bwsg, 1, "0"},
    {"MHG 2er Satz in % zur WK-Leistung", TKeyFigure::bwsg, 2, "0"},
    {"MHG 3er Satz in % zur WK-Leistung", TKeyFigure::bwsg, 3, "0"},
    {"MHG 4er Satz in % zur WK-Leistung", TKeyFigure::bwsg, 4, "0"},
    {"MHG 5er Satz in % zur WK-Leistung", TKeyFigure::bwsg, 5, "0"},
};
constexpr int kBlockCount = int(sizeof(kBlocks) / sizeof(kBlocks[0]));

// What the workbook needs of one macrocycle, read from one load.
struct TMazFigures {
    int age = 0;
    QString lastName;
    QString shortTitle;
    int total = 0;  // whole kilograms
    int weeks = 0;
    QHash<int, QVector<QVariant>> figures;  // exercise -> one value per block
};

// The age's column: B for 15 up to V for 35; none outside.
int ageColumn(int age)
{
    // Worked: age 20 gives 7, column G, while age 14 would give 1, the label column, so the range
    // check turns it into 0, which callers treat as no column.
    const int c = age - 13;
    return c >= 2 && c <= 22 ? c : 0;
}

// Reads one key figure of the loaded macrocycle for one exercise and block; an invalid QVariant
// means there is none, and writeCell turns it into a blank cell.
QVariant figure(TMazObj& maz, const TBlock& block, int exercise)
{
    // Set-size blocks pass "exercise;size", so exercise 7 in the 3er block gives "7;3"; the others
    // pass the exercise alone.
    const QString param = block.setSize ? QStringLiteral("%1;%2").arg(exercise).arg(block.setSize) : QString::number(exercise);
    if (QLatin1String(block.numberFormat) == QLatin1String("0,0")) {
        const double v = maz.KeyFigure(block.figure, param);
        // A NaN from the engine means no value, so it becomes an empty cell rather than a NaN in
        // the sheet.
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    // the figure rounded as the reports print it, but stored as a number so
    // that means and spreads over it compute in any spreadsheet program
    const QString text = maz.KeyFigureText(block.figure, param, 0);
    if (text.isEmpty())
        return QVariant();
    return QVariant(TextToFloat(text));
}

// Opens the macrocycle on the shared engine and copies out everything the writer needs, so the
// next OpenMaz on the same engine leaves earlier cycles' figures intact.
TMazFigures load(TMazObj& maz, const QString& spid, const QString& mazid)
{
    // Same argument shape as the engine's ITP reload, but with data kind "I" and false in the last
    // place.
    maz.OpenMaz(spid, QStringLiteral("0"), QStringLiteral("I"), mazid, false);
    TMazFigures f;
    f.age = maz.Age();
    f.lastName = maz.LastName();
    f.shortTitle = maz.MazShortTitle();
    // Integer division truncates: a sum of 2457 gives 245.
    f.total = (maz.WkRei() + maz.WkSto()) / 10;
    f.weeks = maz.WeekCount(TWeekCount::k17);
    // Every exercise gets kBlockCount values in kBlocks order, so the writer's block index b picks
    // the matching value.
    for (int exercise : LlaExercises()) {
        QVector<QVariant>& values = f.figures[exercise];
        for (const TBlock& b : kBlocks)
            values << figure(maz, b, exercise);
    }
    return f;
}

// Writes only valid values, so a missing figure leaves the cell empty and outside the row's
// AVERAGE and VAR.
void writeCell(const QString& sheet, int row, int column, const QVariant& value)
{
    if (value.isValid())
        ExcelWriteCell(sheet, row, column, value);
}

}  // namespace

QList<int> LlaExercises()
{
    return {26, 25, 20, 19, 14, 13, 7, 3, 1};
}

// The ORDER BY puts the newest end first; reading stops at the first query error and keeps what
// was read.
QStringList LlaMacrocycles(TMysqlObj& db, const QString& spid)
{
    QStringList ids;
    db.Query(QStringLiteral("SELECT mazid FROM maz_sp LEFT JOIN maz ON(mazid=maz.id) WHERE spid=") + TMysqlObj::Quote(spid)
             + QStringLiteral(" AND maz_sp.del=\"N\" AND auswahl=\"Y\" AND bis<\"2007-01-01\" ORDER BY bis DESC"));
    while (db.LastError().isEmpty() && db.Next())
        ids << db.Field(1);
    return ids;
}

// The query itself builds each item as the shown name, then "#I" and the athlete id.
QStringList LlaAthleteItems(TMysqlObj& db)
{
    QStringList items;
    db.Query(QStringLiteral("SELECT CONCAT(name,\", \",vorname,\"#I\",spid) FROM sp WHERE del=\"N\" AND geb<>\"\" "
                            "ORDER BY name,vorname"));
    while (db.LastError().isEmpty() && db.Next())
        items << db.Field(1);
    return items;
}

bool WriteLongTermWorkbook(TMysqlObj& db, const QList<TLlaAthlete>& athletes, const std::function<void(const QString&)>& info,
                           const std::function<void(int)>& athlete)
{
    // Both callbacks are optional; empty std::function values are skipped.
    auto say = [&](const QString& text) {
        if (info)
            info(text);
    };
    auto select = [&](int i) {
        if (athlete)
            athlete(i);
    };
    // One engine serves every load; load copies each cycle's figures out before the next OpenMaz.
    TMazObj maz(db);
    maz.SetBezug(QStringLiteral("wk"));
    QList<QList<TMazFigures>> cycles;  // per chosen athlete, newest first
    say(QStringLiteral("MAZ"));
    // All figures are read before the spreadsheet is opened; cycles[i] belongs to athletes[i] and
    // keeps the newest-first order. select(i) is called again in every later pass, so its callback
    // sees each index many times.
    for (int i = 0; i < athletes.size(); ++i) {
        select(i);
        QList<TMazFigures> list;
        for (const QString& id : LlaMacrocycles(db, athletes[i].Spid))
            list << load(maz, athletes[i].Spid, id);
        cycles << list;
    }

    ExcelOpen(QString());
    const QString overview = QStringLiteral("MAZ");
    ExcelAddSheet(overview);
    ExcelSetFormat(xlLeft, 10, true, QString());
    ExcelWriteCell(overview, 1, 1, QStringLiteral("MAZ-Übersicht"));
    ExcelSetFormat(xlCenter, 8, true, QString());
    ExcelWriteCell(overview, 3, 1, QStringLiteral("Akl"));
    for (int age = 15; age <= 35; ++age)
        ExcelWriteCell(overview, 3, age - 13, age);
    ExcelBorders(3, 1, 3, 22, xlMedium, xlThin, true);
    // r is the first row of the current athlete's block, and m is that athlete's largest stacking
    // offset, so the block is m + 3 rows high.
    int r = 4;
    int m = 0;
    ExcelSetFormat(xlCenter, 8, false, QString());
    for (int i = 0; i < athletes.size(); ++i) {
        select(i);
        m = 0;
        int offset = 0;
        int previousAge = -1;
        for (const TMazFigures& f : cycles[i]) {
            ExcelSetFormat(xlLeft, 8, true, QString());
            ExcelWriteCell(overview, r, 1, f.lastName);
            ExcelSetFormat(xlRight, 8, true, QString());
            ExcelWriteCell(overview, r + 1, 1, QStringLiteral("ZK"));
            ExcelWriteCell(overview, r + 2, 1, QStringLiteral("Wo."));
            ExcelSetFormat(xlCenter, 8, false, QString());
            // Consecutive cycles at the same age stack in row triples below the first, and any
            // change of age returns to the block's top rows. Example: ages 22, 22, 21 give offsets
            // 0, 3, 0, so m is 3 and the block spans six rows.
            offset = f.age == previousAge ? offset + 3 : 0;
            previousAge = f.age;
            m = qMax(m, offset);
            // a cycle at an age the table has no column for stays out
            if (const int c = ageColumn(f.age)) {
                ExcelWriteCell(overview, r + offset, c, f.shortTitle);
                ExcelWriteCell(overview, r + offset + 1, c, f.total);
                ExcelWriteCell(overview, r + offset + 2, c, f.weeks);
            }
        }
        ExcelBorders(r, 1, r + m + 2, 22, xlMedium, xlThin, false);
        ExcelBorders(r, 1, r + m + 2, 1, xlMedium, xlThin, false);
        r += m + 3;
    }
    // After the loop m still holds the last athlete's offset, so r - m - 3 is the first row of
    // that athlete's block, or row 1 with no athletes.
    ExcelAutoFit(overview, 3, 1, r - m - 3, 23);

    // Each sheet repeats, per kBlocks entry, a title row, an age header row, one row per athlete
    // and the MW and V[%] rows, then one blank row.
    for (int exercise : LlaExercises()) {
        const QString sheet = QStringLiteral("TÜ %1").arg(exercise);
        ExcelAddSheet(sheet);
        r = 1;
        for (int b = 0; b < kBlockCount; ++b) {
            const TBlock& block = kBlocks[b];
            const QString f = QLatin1String(block.numberFormat);
            const QString meanFormat = f == QLatin1String("0,0") ? f : QStringLiteral("0");
            say(QLatin1String(block.title));
            ExcelSetFormat(xlLeft, 10, true, QString());
            ExcelWriteCell(sheet, r, 1, QString::fromUtf8(block.title));
            ExcelBorders(r, 1, r, 1, xlThin, xlThin, false);
            ++r;
            // The athlete rows start at h + 1, which the summary formulas take as their first row.
            const int h = r;
            ExcelSetFormat(xlCenter, 8, true, QString());
            ExcelWriteCell(sheet, h, 1, QStringLiteral("Akl"));
            for (int age = 15; age <= 35; ++age)
                ExcelWriteCell(sheet, h, age - 13, age);
            ExcelWriteCell(sheet, h, 23, QStringLiteral("MW"));
            ExcelWriteCell(sheet, h, 24, QStringLiteral("V[%]"));
            ExcelBorders(h, 1, h, 24, xlThin, xlThin, true);
            ++r;
            ExcelSetFormat(xlCenter, 8, false, QString());
            for (int i = 0; i < athletes.size(); ++i) {
                select(i);
                for (const TMazFigures& cycle : cycles[i]) {
                    ExcelSetFormat(xlLeft, 8, true, f);
                    // The name is written once per cycle into the same cell, so an athlete without
                    // cycles gets a row with formulas but no name.
                    ExcelWriteCell(sheet, r, 1, cycle.lastName);
                    ExcelSetFormat(xlCenter, 8, false, f);
                    // an older cycle at the same age overwrites the cell
                    if (const int c = ageColumn(cycle.age))
                        writeCell(sheet, r, c, cycle.figures.value(exercise).value(b));
                }
                ExcelSetFormat(xlCenter, 8, true, f);
                // Row mean and variation over the age columns B to V of this athlete's row.
                ExcelFormulaCell(sheet, r, 23, QStringLiteral("AVERAGE"), r, 2, r, 22, meanFormat);
                ExcelFormulaCell(sheet, r, 24, QStringLiteral("VAR"), r, 2, r, 22, QStringLiteral("0"));
                ExcelBorders(r, 1, r, 24, xlThin, xlThin, false);
                ExcelBorders(r, 23, r, 24, xlThin, xlThin, true);
                ++r;
            }
            // the mean row over the athletes' rows, the spread row below it
            // over the same rows; without athletes the ranges would take in
            // their own rows, so no formulas then
            auto summary = [&](const QString& label, const QString& function, int last, const QString& format) {
                ExcelSetFormat(xlLeft, 8, true, QString());
                ExcelWriteCell(sheet, r, 1, label);
                ExcelSetFormat(xlCenter, 8, true, QString());
                if (!athletes.isEmpty())
                    for (int c = 2; c <= 24; ++c)
                        ExcelFormulaCell(sheet, r, c, function, h + 1, c, last, c, format);
            };
            summary(QStringLiteral("MW"), QStringLiteral("AVERAGE"), r - 1, meanFormat);
            ++r;
            summary(QStringLiteral("V[%]"), QStringLiteral("VAR"), r - 2, QStringLiteral("0"));
            ExcelBorders(r - 1, 1, r, 24, xlThin, xlThin, true);
            // Columns are fitted once per sheet, after the fifth block, over that block's rows.
            if (b == 4)
                ExcelAutoFit(sheet, h, 1, r, 24);
            // Leaves one empty row before the next block's title.
            r += 2;
        }
    }
    // Whether the workbook could be shown is the function's result.
    return ExcelShow();
}
