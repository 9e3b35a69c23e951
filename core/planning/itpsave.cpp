// The statements around the ITP grid: its save (only what the user changed),
// the undo copies and deletion by parts. The week swap is in itpswap.cpp.

#include "itpplanung.h"
#include "itpplanung_p.h"

#include "intent.h"
#include "konst.h"
#include "mysqlobj.h"

using namespace itpimpl;

namespace {

// Searches WeekLoadCodes from index 1 and returns the index minus one, so the letter at index 3 is
// stored as 2. Index 0 is never matched, and an empty letter or one not in the list gives -1.
int belCode(const QString& letter)
{
    for (int i = 1; i < WeekLoadCodes.size(); ++i)
        if (!letter.isEmpty() && WeekLoadCodes.at(i) == letter)
            return i - 1;
    return -1;
}

// The ueb column names in the field order of TRowCells::cols (WH, MHG, BW, SG, Anz), so
// fieldValue's index f picks the matching column.
const QString kFieldNames[5] = {QStringLiteral("wh"), QStringLiteral("mhg"), QStringLiteral("bw"),
                                QStringLiteral("bwsg"), QStringLiteral("bwsganz")};

// The clause covers one athlete's weeks from start to end, both included; callers append further
// AND conditions to it.
QString periodOf(const QString& spid, const QString& start, const QString& end)
{
    return QStringLiteral(" WHERE spid=") + q(spid) + QStringLiteral(" AND wodate>=") + q(start)
        + QStringLiteral(" AND wodate<=") + q(end);
}

}  // namespace

// --- saving ----------------------------------------------------------------------------

bool TItpGrid::Modified() const
{
    // what would be written, not what is shown: the average row follows
    // the "all weeks" box, and an edit typed back to its value is no change
    return !SaveStatements(QString()).isEmpty();
}

// Codes 117 and 115 each have one WH cell: 117 in column 3, and 115 in column 5 in the complex
// view or column 4 in the exercise view. Complex h sits in column 3h+5, so h=1 is column 8 and h=7
// is column 26. Exercise k spans columns 5k to 5k+4, so k=2 is columns 10 to 14. A field in
// Exercises that is not a number gives code 0, which SaveStatements skips.
QVector<TItpGrid::TRowCells> TItpGrid::targetRows() const
{
    QVector<TRowCells> rows;
    rows.append(TRowCells{117, {3, -1, -1, -1, -1}});
    rows.append(TRowCells{115, {m_complex ? 5 : 4, -1, -1, -1, -1}});
    if (m_complex) {
        for (int h = 1; h <= 7; ++h)
            rows.append(TRowCells{100 + h, {3 * h + 5, -1, -1, -1, -1}});
    } else {
        for (int k = 1; k <= Exercises.size(); ++k)
            rows.append(TRowCells{Exercises.at(k - 1).toInt(), {5 * k, 5 * k + 1, 5 * k + 2, 5 * k + 3, 5 * k + 4}});
    }
    return rows;
}

// The stored value of a cell left as loaded (so a rounded display never
// replaces it), else the cell read as typed.
QString TItpGrid::fieldValue(const TRowCells& r, int field, int row, const TStored* stored) const
{
    // A field the row has no cell for yields an empty value, so no assignment for it is written.
    const int col = r.cols[field];
    if (col < 0)
        return QString();
    const QString t = Cell(col, row);
    // A cell still showing its loaded text sends back the stored value: a BW stored as 1025 but
    // shown as "102" stays 1025. An empty stored value falls through to the cell text.
    if (stored && t == m_loaded[row][col]) {
        const QString* s[5] = {&stored->wh, &stored->mhg, &stored->bw, &stored->bwsg, &stored->bwsganz};
        if (!s[field]->isEmpty())
            return *s[field];
    }
    if (t.isEmpty())
        return QString();
    const double v = num(t);
    // MHG and BW are stored in tenths, so a typed 102 becomes 1020. The other fields are rounded
    // half-even to whole numbers, so 2,5 becomes 2.
    if (field == 1 || field == 2)
        return intText(v * 10);
    return intText(v);
}

QStringList TItpGrid::SaveStatements(const QString& login) const
{
    QStringList out;
    const QString who = QStringLiteral("spid=") + q(Spid);
    // The INSERT IGNORE makes sure a maz_sp row exists before the UPDATE that follows sets the
    // remark and clears del.
    if (Remark != m_loadedRemark) {
        out << QStringLiteral("INSERT IGNORE maz_sp SET mazid=") + q(Mazid) + QLatin1Char(',') + who;
        out << QStringLiteral("UPDATE maz_sp SET ") + stamps(login) + QStringLiteral(",del=\"N\",bem=") + q(Remark)
                + QStringLiteral(" WHERE ") + who + QStringLiteral(" AND mazid=") + q(Mazid);
    }
    const QVector<TRowCells> rows = targetRows();
    for (int w = 0; w < Weeks(); ++w) {
        const int row = w + 2;
        const QString week = q(Wodates.at(w));
        const bool belChanged = Cell(1, row) != m_loaded[row][1];
        const bool wklgChanged = Cell(2, row) != m_loaded[row][2];
        // Both bel and wklg are written when either one changed. bel is always sent as the code of
        // the shown letter.
        if (belChanged || wklgChanged) {
            // a kept mark stays as stored: the grid shows "v" for an injured week
            const QString bel = QStringLiteral(",bel=") + QString::number(belCode(Cell(1, row)));
            const QString wklg = QStringLiteral(",wklg=") + q(Cell(2, row));
            const QString set = stamps(login) + QStringLiteral(",del=\"N\"") + bel;
            // On a duplicate key, wklg is overwritten only when its cell changed or the week had
            // no live record. A revived deleted record therefore does not keep its old mark.
            out << QStringLiteral("INSERT INTO wo SET ") + who + QStringLiteral(",wodate=") + week + QLatin1Char(',') + set
                    + wklg + QStringLiteral(" ON DUPLICATE KEY UPDATE ") + set
                    + (wklgChanged || !m_weekRecord.value(w) ? wklg : QString());
        }
        for (const TRowCells& r : rows) {
            bool changed = false, empty = true;
            for (int col : r.cols) {
                if (col < 0)
                    continue;
                // A target row is written only if at least one of its cells differs from its
                // loaded text. It counts as empty only when all of its cells are empty.
                changed = changed || Cell(col, row) != m_loaded[row][col];
                empty = empty && Cell(col, row).isEmpty();
            }
            if (!changed || r.code <= 0)
                continue;
            const QString where = QStringLiteral(" WHERE ") + who + QStringLiteral(" AND wodate=") + week
                + QStringLiteral(" AND ueb=") + QString::number(r.code) + QStringLiteral(" AND spi=\"S\"");
            const auto it = m_stored.constFind(key(w, r.code));
            const TStored* stored = it == m_stored.constEnd() ? nullptr : &*it;
            // When every cell of a row is cleared, the row is soft-deleted only if a live stored
            // row exists; otherwise nothing is written.
            if (empty) {
                if (stored)
                    out << QStringLiteral("UPDATE ueb SET ") + stamps(login) + QStringLiteral(",del=\"Y\"") + where;
                continue;
            }
            // REPLACE rewrites the whole row, so a field left out because its value is empty takes
            // the column default and not its old value.
            QString sql = QStringLiteral("REPLACE ueb SET ") + who + QStringLiteral(",wodate=") + week
                + QStringLiteral(",ueb=") + QString::number(r.code) + QStringLiteral(",spi=\"S\",") + stamps(login)
                + QStringLiteral(",del=\"N\"");
            for (int f = 0; f < 5; ++f) {
                const QString v = fieldValue(r, f, row, stored);
                if (!v.isEmpty())
                    sql += QLatin1Char(',') + kFieldNames[f] + QLatin1Char('=') + v;
            }
            out << sql;
        }
    }
    return out;
}

bool TItpGrid::Save(TMysqlObj& db, const QString& login)
{
    // the grid's changes are written as one (intent): a crash leaves the
    // plan as it was or as it was edited
    const QStringList statements = SaveStatements(login);
    // On failure m_loaded is kept, so the same statements are produced again on the next save.
    if (!RunAsOne(db, TWrite::ItpSave, statements))
        return false;
    // what is stored now is the base of the next comparison
    const QString who = QStringLiteral("spid=") + q(Spid);
    // The stored rows and week records are read back only after something was written. fieldValue
    // and the wklg rule of the next save depend on them. Keys are built like key(): "wodate|code".
    if (!statements.isEmpty() && Weeks() > 0) {
        const QString period = QStringLiteral(" AND wodate>=") + q(Start()) + QStringLiteral(" AND wodate<=") + q(End());
        m_stored.clear();
        db.Query(QStringLiteral("SELECT wodate,ueb,wh,mhg,bw,bwsg,bwsganz FROM ueb WHERE ") + who
                 + QStringLiteral(" AND spi=\"S\" AND del=\"N\"") + period);
        while (db.Next())
            m_stored.insert(db.Field(1) + QLatin1Char('|') + db.Field(2),
                            TStored{db.Field(3), db.Field(4), db.Field(5), db.Field(6), db.Field(7)});
        m_weekRecord.fill(false);
        db.Query(QStringLiteral("SELECT wodate FROM wo WHERE ") + who + QStringLiteral(" AND del=\"N\"") + period);
        while (db.Next()) {
            // Week records outside the loaded weeks are ignored.
            const int w = int(Wodates.indexOf(db.Field(1)));
            if (w >= 0)
                m_weekRecord[w] = true;
        }
    }
    // The shown cells become the base, so Modified is false until the next edit.
    m_loaded = m_cells;
    m_loadedRemark = Remark;
    return true;
}

// --- undo copies, deletion ----------------------------------------------------------------

void ItpMakeBackup(TMysqlObj& db, const QString& spid, const QString& start, const QString& end)
{
    const QString where = periodOf(spid, start, end);
    // Temporary tables live only on this connection, so ItpRestoreBackup and ItpDropBackup must
    // use the same db. There is no del condition, so soft-deleted rows are copied too.
    db.Query(QStringLiteral("CREATE TEMPORARY TABLE bakup_ueb SELECT * FROM ueb") + where + QStringLiteral(" AND spi=\"S\""));
    db.Query(QStringLiteral("CREATE TEMPORARY TABLE bakup_wo SELECT * FROM wo") + where);
}

void ItpDropBackup(TMysqlObj& db)
{
    db.Query(QStringLiteral("DROP TABLE bakup_ueb"));
    db.Query(QStringLiteral("DROP TABLE bakup_wo"));
}

void ItpRestoreBackup(TMysqlObj& db, const QString& spid, const QString& start, const QString& end)
{
    const QString where = periodOf(spid, start, end);
    // one write (intent) whose rows are spelled out: the copies are
    // temporary tables, gone when a crash ends the connection; copies that
    // cannot be read leave the plan as it is
    RunPreparedAsOne(db, TWrite::ItpUndo, [&] {
        // The deletes come first and remove every "S" target row and week record of the period,
        // including rows made after the copy. The copied rows are then written back with REPLACE.
        QStringList writes{QStringLiteral("DELETE FROM ueb") + where + QStringLiteral(" AND spi=\"S\""),
                           QStringLiteral("DELETE FROM wo") + where};
        writes << RowsAsReplace(db, QStringLiteral("bakup_ueb"), QStringLiteral("ueb"));
        writes << RowsAsReplace(db, QStringLiteral("bakup_wo"), QStringLiteral("wo"));
        return writes;
    });
}

void ItpDeleteParts(TMysqlObj& db, const QString& spid, const QString& start, const QString& end,
                    const QString& login, bool weekRecords, bool complexes, bool exercises)
{
    // Each part is a soft delete with stamps over the period. Code 100 itself matches neither the
    // complex condition nor the exercise condition.
    const QString set = QStringLiteral(" SET del=\"Y\",") + stamps(login) + periodOf(spid, start, end);
    QStringList writes;
    if (weekRecords)
        writes << QStringLiteral("UPDATE wo") + set;
    if (complexes)
        writes << QStringLiteral("UPDATE ueb") + set + QStringLiteral(" AND ueb>100");
    if (exercises)
        writes << QStringLiteral("UPDATE ueb") + set + QStringLiteral(" AND ueb<100");
    RunAsOne(db, TWrite::ItpDelete, writes);
}
