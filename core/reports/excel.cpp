/*
 * Keeps one workbook in memory for the whole program run, fills it through the Excel* calls and
 * writes it out as an .xlsx file with libxlsxwriter when it is shown. ExcelOpen resets the
 * workbook and picks the target file. The sheet, format, cell, formula, border and width calls
 * then change the sheets, the current format and the cells, which are stored per (row, column).
 * Looking up a sheet by name for a write also makes it the active sheet, and ExcelBorders acts on
 * that sheet, so borders land on the sheet named last. ExcelShow computes the cached formula
 * results in the order the formulas were written, writes the file and hands it to the viewer,
 * which tests can replace with SetExcelViewer.
 */
#include "excel.h"

#include "message.h"
#include "numbers.h"
#include "files.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

#include <cmath>

namespace {

// Cells are keyed by (row, column), so the QMap iterates them row by row and, within a row, column
// by column; widths hold only the columns that were fitted.
struct TSheet {
    QString name;
    QMap<QPair<int, int>, TExcelCell> cells;  // (row, column)
    QMap<int, double> widths;
};

// The current format, set by ExcelSetFormat, that each cell written afterwards takes on.
struct TFormat {
    int alignment = xlLeft;
    int fontSize = 10;
    bool bold = false;
    QString numberFormat;
};

// The one workbook of the program run, as the automation object was.
struct TWorkbook {
    QList<TSheet> sheets;
    int active = -1;
    TFormat format;
    QString fileName;
    // A formula as it was written, with its sheet, function, target cell and range, kept so that
    // writeXlsx can compute its result again.
    struct TFormula {
        QString sheet, function;
        int row, column, r1, c1, r2, c2;
    };
    QList<TFormula> formulas;  // in the order written

    // Matches names without regard to case and makes the found sheet the active one as a side
    // effect; when no sheet matches it returns null and active keeps its old value.
    TSheet* sheet(const QString& name)
    {
        for (int i = 0; i < sheets.size(); ++i)
            if (sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                active = i;
                return &sheets[i];
            }
        return nullptr;
    }
    // Null until the first sheet is added, because active starts at -1.
    TSheet* activeSheet() { return active >= 0 && active < sheets.size() ? &sheets[active] : nullptr; }
};

// The single workbook of the run, created on first use.
TWorkbook& book()
{
    static TWorkbook b;
    return b;
}

// Empty until SetExcelViewer is called; ExcelShow then falls back to desktopViewer.
TExcelViewer& viewer()
{
    static TExcelViewer v;
    return v;
}

// Writes to cells outside these bounds are dropped without any notice.
bool validCell(int row, int column)
{
    return row >= 1 && column >= 1 && column <= 32 && row <= 1048576;
}

// withNumberFormat is false for formula cells, which take the number format passed to
// ExcelFormulaCell instead.
void applyFormat(TExcelCell& cell, bool withNumberFormat)
{
    const TFormat& f = book().format;
    cell.fontSize = f.fontSize;
    cell.bold = f.bold;
    cell.alignment = f.alignment;
    if (withNumberFormat)
        cell.numberFormat = f.numberFormat;
}

// Values of a range that count as numbers: numbers and formula results that
// are numbers; texts and empty cells are left out, as the functions do.
QList<double> numbers(const TSheet& s, int r1, int c1, int r2, int c2)
{
    QList<double> v;
    for (auto it = s.cells.constBegin(); it != s.cells.constEnd(); ++it) {
        const int r = it.key().first, c = it.key().second;
        // The whole sheet is scanned, so the cost grows with the number of cells rather than with
        // the size of the range.
        if (r < r1 || r > r2 || c < c1 || c > c2)
            continue;
        // A formula cell contributes its cached result, so a formula over other formulas sees only
        // the results evaluated before it.
        const QVariant& x = it->formula.isEmpty() ? it->value : it->result;
        if (x.isValid() && x.typeId() != QMetaType::QString)
            v << x.toDouble();
    }
    return v;
}

double mean(const QList<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s / v.size();
}

// Sample standard deviation (divides by n-1); the callers pass at least two values.
double stdev(const QList<double>& v)
{
    const double m = mean(v);
    double q = 0;
    for (double x : v)
        q += (x - m) * (x - m);
    return std::sqrt(q / (v.size() - 1));
}

// The result the spreadsheet program computes for the formulas this unit
// writes, cached in the file so that a reader that does not recalculate
// shows the same figures.
QVariant evaluate(const TSheet& s, const QString& function, int r1, int c1, int r2, int c2)
{
    const QList<double> v = numbers(s, r1, c1, r2, c2);
    double sum = 0;
    for (double x : v)
        sum += x;
    // The function name is compared in upper case here.
    const QString f = function.toUpper();
    // Each branch mirrors the IF wrapper written by ExcelFormula: AVERAGE gives empty text unless
    // the sum is above zero, so 2 and 4 give 3, while -1 and 0 give "".
    if (f == QLatin1String("AVERAGE"))
        return sum > 0 ? QVariant(mean(v)) : QVariant(QString());
    if (f == QLatin1String("STDEV"))
        return v.size() > 1 ? QVariant(stdev(v)) : QVariant(QString());
    // VAR here is the coefficient of variation in percent: 9 and 11 give a mean of 10 and a stdev
    // of about 1.414, so the result is about 14.14. A zero mean gives the error text that the
    // division shows in the sheet.
    if (f == QLatin1String("VAR")) {
        if (v.size() < 2)
            return QString();
        const double m = mean(v);
        return m == 0 ? QVariant(QStringLiteral("#DIV/0!")) : QVariant(stdev(v) / m * 100);
    }
    if (f == QLatin1String("SUM"))
        return sum;
    if (f == QLatin1String("COUNT"))
        return double(v.size());
    // An empty range gives 0, as MIN and MAX do in the spreadsheet.
    if (f == QLatin1String("MIN") || f == QLatin1String("MAX")) {
        if (v.isEmpty())
            return 0.0;
        double m = v.first();
        for (double x : v)
            m = f == QLatin1String("MIN") ? qMin(m, x) : qMax(m, x);
        return m;
    }
    // Any other function gets an invalid result, which writeXlsx then caches as the number 0.
    return QVariant();
}

// Number formats are given as the German spreadsheet program shows them
// ("0,0" one decimal); the file keeps them in the neutral form ("0.0").
QString fileNumberFormat(const QString& format)
{
    // Swaps both separators in a single pass, so "#.##0,00" becomes "#,##0.00"; two separate
    // replacements would turn both into the same character.
    QString f = format;
    for (QChar& ch : f)
        if (ch == QLatin1Char(','))
            ch = QLatin1Char('.');
        else if (ch == QLatin1Char('.'))
            ch = QLatin1Char(',');
    return f;
}

// Text shown for a cell, for the width estimate.
QString shownText(const TExcelCell& c)
{
    const QVariant& v = c.formula.isEmpty() ? c.value : c.result;
    if (!v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // The decimals are counted after the comma of the German format, so "0,00" gives 2; an empty
    // format also gives 2, and a format without a comma gives 0.
    const int decimals = c.numberFormat.contains(QLatin1Char(',')) ? c.numberFormat.section(QLatin1Char(','), 1).size()
                                                                    : (c.numberFormat.isEmpty() ? 2 : 0);
    return FloatToDezText(decimals, v.toDouble());
}

lxw_format* xlsxFormat(lxw_workbook* wb, QHash<QString, lxw_format*>& cache, const TExcelCell& c)
{
    // Cells with the same look share one format. The key joins every field that reaches the xlsx
    // format, so cells that differ in any of them get formats of their own.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(c.fontSize)
                            .arg(c.bold)
                            .arg(c.alignment)
                            .arg(c.numberFormat)
                            .arg(c.shaded)
                            .arg(c.left)
                            .arg(c.top)
                            .arg(c.right)
                            .arg(c.bottom);
    if (lxw_format* f = cache.value(key))
        return f;
    lxw_format* f = workbook_add_format(wb);
    format_set_font_size(f, c.fontSize);
    if (c.bold)
        format_set_bold(f);
    format_set_align(f, c.alignment == xlCenter ? LXW_ALIGN_CENTER
                        : c.alignment == xlRight ? LXW_ALIGN_RIGHT
                                                 : LXW_ALIGN_LEFT);
    // libxlsxwriter keeps the horizontal and vertical alignment apart, so this second call does
    // not undo the first one.
    format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
    if (!c.numberFormat.isEmpty())
        format_set_num_format(f, fileNumberFormat(c.numberFormat).toUtf8().constData());
    auto border = [](int weight) -> uint8_t {
        // xlMedium becomes a medium line, every other non-zero weight (xlThin among them) a thin
        // line, and 0 no line.
        return weight == xlMedium ? LXW_BORDER_MEDIUM : weight ? LXW_BORDER_THIN : LXW_BORDER_NONE;
    };
    format_set_left(f, border(c.left));
    format_set_top(f, border(c.top));
    format_set_right(f, border(c.right));
    format_set_bottom(f, border(c.bottom));
    if (c.shaded) {
        // colour index 15 of the default palette: grey 25 %
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, 0xC0C0C0);
    }
    cache.insert(key, f);
    return f;
}

bool writeXlsx(const QString& fileName, QString& error)
{
    TWorkbook& b = book();
    // cached results in the order the formulas were written: a later formula
    // may read an earlier one (the mean row over the mean column)
    for (const TWorkbook::TFormula& f : std::as_const(b.formulas))
        for (TSheet& s : b.sheets)
            if (s.name == f.sheet && s.cells.value({f.row, f.column}).formula.endsWith(
                                         ExcelFormula(f.function, f.r1, f.c1, f.r2, f.c2)))
                s.cells[{f.row, f.column}].result = evaluate(s, f.function, f.r1, f.c1, f.r2, f.c2);
    // encodeName gives the local 8-bit form of the file name that the C library opens.
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        error = QStringLiteral("Die Datei kann nicht angelegt werden");
        return false;
    }
    QHash<QString, lxw_format*> formats;
    for (const TSheet& s : std::as_const(b.sheets)) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        // libxlsxwriter rejects names it cannot store; the file written so far is then closed and
        // removed.
        if (!ws) {
            error = QStringLiteral("Ungültiger Blattname \"%1\"").arg(s.name);
            workbook_close(wb);
            QFile::remove(fileName);
            return false;
        }
        for (auto w = s.widths.constBegin(); w != s.widths.constEnd(); ++w)
            worksheet_set_column(ws, lxw_col_t(w.key() - 1), lxw_col_t(w.key() - 1), w.value(), nullptr);
        for (auto it = s.cells.constBegin(); it != s.cells.constEnd(); ++it) {
            const lxw_row_t r = lxw_row_t(it.key().first - 1);
            const lxw_col_t c = lxw_col_t(it.key().second - 1);
            const TExcelCell& cell = *it;
            lxw_format* f = xlsxFormat(wb, formats, cell);
            if (!cell.formula.isEmpty()) {
                const QByteArray a1 = R1C1ToA1(cell.formula, it.key().first, it.key().second).toUtf8();
                // A text result, such as the empty text of an IF wrapper, is cached as a string;
                // anything else is cached as a number.
                if (cell.result.typeId() == QMetaType::QString)
                    worksheet_write_formula_str(ws, r, c, a1.constData(), f, cell.result.toString().toUtf8().constData());
                else
                    worksheet_write_formula_num(ws, r, c, a1.constData(), f, cell.result.toDouble());
            } else if (!cell.value.isValid() || (cell.value.typeId() == QMetaType::QString && cell.value.toString().isEmpty())) {
                worksheet_write_blank(ws, r, c, f);
            } else if (cell.value.typeId() == QMetaType::QString) {
                worksheet_write_string(ws, r, c, cell.value.toString().toUtf8().constData(), f);
            } else {
                worksheet_write_number(ws, r, c, cell.value.toDouble(), f);
            }
        }
    }
    // The file is actually written on close; if that fails, the partial file is removed and the
    // library's error text is passed back.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(rc));
        QFile::remove(fileName);
        return false;
    }
    return true;
}

// A program for spreadsheets is installed when the desktop names one for
// the file type; without that, handing the file over would fail silently.
bool desktopViewer(const QString& fileName)
{
    const QString mime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // Without xdg-mime the check is skipped and openUrl decides alone. A query that has not
    // finished within five seconds, or that names no program, counts as no viewer.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
        if (!query.waitForFinished(5000) || query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

}  // namespace

QString ExcelColumnLetters(int column)
{
    // Only one or two letters are produced: 26 gives "Z", 27 gives "AA" and 32 gives "AF"; any
    // other column gives empty text.
    if (column < 1 || column > 32)
        return QString();
    if (column <= 26)
        return QString(QLatin1Char(char('A' + column - 1)));
    return QStringLiteral("A") + QLatin1Char(char('A' + column - 27));
}

void ExcelOpen(const QString& fileName)
{
    TWorkbook& b = book();
    // Replaces everything (sheets, active index, format and recorded formulas), so nothing of an
    // earlier report carries over.
    b = TWorkbook();
    b.fileName = fileName.isEmpty() ? QDir(WorkDir()).filePath(QStringLiteral("Mappe1.xlsx")) : fileName;
}

void ExcelAddSheet(const QString& name)
{
    TWorkbook& b = book();
    TSheet s;
    s.name = name;
    // a sheet added without a position goes before the active sheet and
    // becomes the active one
    const int at = b.active < 0 ? 0 : b.active;
    // Adding "A" and then "B" gives the order B, A with B active, because active is 0 after the
    // first insert.
    b.sheets.insert(at, s);
    b.active = at;
}

void ExcelSetFormat(int horizontalAlignment, int fontSize, bool bold, const QString& numberFormat)
{
    // Only cells written after this call take the new format; cells already written keep theirs.
    book().format = {horizontalAlignment, fontSize, bold, numberFormat};
}

void ExcelWriteCell(const QString& sheet, int row, int column, const QVariant& value)
{
    TSheet* s = book().sheet(sheet);
    if (!s || !validCell(row, column))
        return;
    // Creates the cell if needed. Borders and shading set earlier survive, because only the format
    // fields, formula and value are replaced.
    TExcelCell& cell = s->cells[{row, column}];
    applyFormat(cell, true);
    cell.formula.clear();
    // With the formula cleared, writeXlsx no longer recomputes this cell, even if it is still
    // recorded in formulas.
    cell.result = QVariant();
    cell.value = value;
}

void ExcelBorders(int firstRow, int firstColumn, int lastRow, int lastColumn, int outerWeight, int innerWeight,
                  bool shaded)
{
    // Works on the active sheet, which is the one named last by a write, fit or formula call, or
    // the one added last.
    TSheet* s = book().activeSheet();
    if (!s || !validCell(firstRow, firstColumn) || !validCell(lastRow, lastColumn))
        return;
    // Creates every cell in the range, so even empty cells are written to the file as formatted
    // blanks.
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c) {
            TExcelCell& cell = s->cells[{r, c}];
            // edges of the range take the outer weight, lines inside it the inner one
            cell.left = c == firstColumn ? outerWeight : innerWeight;
            cell.right = c == lastColumn ? outerWeight : innerWeight;
            cell.top = r == firstRow ? outerWeight : innerWeight;
            cell.bottom = r == lastRow ? outerWeight : innerWeight;
            // Shading is only ever switched on here, never removed.
            if (shaded)
                cell.shaded = true;
        }
}

void ExcelAutoFit(const QString& sheet, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    TSheet* s = book().sheet(sheet);
    if (!s)
        return;
    // an estimate of what the program's own fitting would give: the widest
    // shown text in character widths of the standard font, scaled by size
    for (int c = qMax(1, firstColumn); c <= qMin(32, lastColumn); ++c) {
        double width = 0;
        for (auto it = s->cells.constBegin(); it != s->cells.constEnd(); ++it)
            if (it.key().second == c && it.key().first >= firstRow && it.key().first <= lastRow) {
                const QString text = shownText(*it);
                if (!text.isEmpty())
                    width = qMax(width, text.size() * it->fontSize / 10.0 * (it->bold ? 1.1 : 1.0) + 1.5);
            }
        // A column with no shown text in the range keeps any width it had before.
        if (width > 0)
            s->widths[c] = qMin(255.0, width);
    }
}

QString ExcelFormula(const QString& function, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // The range is always written with absolute R1C1 numbers, such as "R2C3:R5C3", which R1C1ToA1
    // turns into "$C$2:$C$5".
    const QString r = QStringLiteral("R%1C%2:R%3C%4").arg(firstRow).arg(firstColumn).arg(lastRow).arg(lastColumn);
    const QString empty = QStringLiteral("\"\"");
    // These three functions are wrapped in IF, so an empty or too small range shows empty text
    // instead of an error; evaluate mirrors the same rules.
    if (function == QLatin1String("AVERAGE"))
        return QStringLiteral("IF(SUM(%1)>0,AVERAGE(%1),%2)").arg(r, empty);
    if (function == QLatin1String("STDEV"))
        return QStringLiteral("IF(COUNT(%1)>1,STDEV(%1),%2)").arg(r, empty);
    if (function == QLatin1String("VAR"))
        return QStringLiteral("IF(COUNT(%1)>1,STDEV(%1)/AVERAGE(%1)*100,%2)").arg(r, empty);
    // Any other function name is used as given, for example "SUM(R2C3:R5C3)".
    return function + QLatin1Char('(') + r + QLatin1Char(')');
}

void ExcelFormulaCell(const QString& sheet, int row, int column, const QString& function, int firstRow,
                      int firstColumn, int lastRow, int lastColumn, const QString& numberFormat)
{
    TWorkbook& b = book();
    TSheet* s = b.sheet(sheet);
    if (!s || !validCell(row, column))
        return;
    TExcelCell& cell = s->cells[{row, column}];
    applyFormat(cell, false);
    // The format is applied before this check, so a range with a zero bound, or with an odd number
    // of negative bounds, leaves the cell formatted but with its old content.
    if (qint64(firstRow) * firstColumn * lastRow * lastColumn <= 0)
        return;
    cell.value = QVariant();
    cell.formula = QLatin1Char('=') + ExcelFormula(function, firstRow, firstColumn, lastRow, lastColumn);
    cell.numberFormat = numberFormat;
    // Writing the same cell again appends a second entry; writeXlsx evaluates every entry whose
    // text still matches the cell's formula.
    b.formulas.append({s->name, function, row, column, firstRow, firstColumn, lastRow, lastColumn});
}

QString R1C1ToA1(const QString& formula, int row, int column)
{
    // R<n>, R[<n>] or R (this row), then C likewise; text constants are kept
    static const QRegularExpression ref(QStringLiteral("\"[^\"]*\"|\\bR(\\[-?\\d+\\]|\\d+)?C(\\[-?\\d+\\]|\\d+)?(?![A-Za-z0-9_(])"));
    QString out;
    int last = 0;
    auto it = ref.globalMatch(formula);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += formula.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        // Quoted text is matched first by the alternation and copied unchanged, so anything inside
        // string constants is never translated.
        if (m.captured(0).startsWith(QLatin1Char('"'))) {
            out += m.captured(0);
            continue;
        }
        auto part = [](const QString& p, int base, bool& absolute) {
            // A plain number is absolute, a number in brackets is an offset from the given cell,
            // and an empty part means the cell's own row or column.
            absolute = !p.isEmpty() && !p.startsWith(QLatin1Char('['));
            if (p.isEmpty())
                return base;
            if (absolute)
                return p.toInt();
            return base + p.mid(1, p.size() - 2).toInt();
        };
        bool absRow = false, absCol = false;
        const int r = part(m.captured(1), row, absRow);
        const int c = part(m.captured(2), column, absCol);
        // At row 10, column 4, "R2C[-1]" becomes "C$2" and "R[1]C" becomes "D11".
        out += (absCol ? QStringLiteral("$") : QString()) + ExcelColumnLetters(c) + (absRow ? QStringLiteral("$") : QString())
               + QString::number(r);
    }
    return out + formula.mid(last);
}

bool ExcelShow()
{
    TWorkbook& b = book();
    QString error;
    // The file is written before any viewer is tried; the message names it with native separators.
    if (!writeXlsx(b.fileName, error)) {
        ShowMsg(QStringLiteral("Die Arbeitsmappe %1 konnte nicht geschrieben werden: %2!!!")
                    .arg(QDir::toNativeSeparators(b.fileName), error));
        return false;
    }
    // Falls back to the desktop viewer when no viewer has been set.
    const TExcelViewer& v = viewer() ? viewer() : TExcelViewer(desktopViewer);
    if (!v(b.fileName)) {
        ShowMsg(QStringLiteral("Die Arbeitsmappe wurde als %1 gespeichert. Es ist kein Programm installiert, das sie "
                               "anzeigen kann!!!")
                    .arg(QDir::toNativeSeparators(b.fileName)));
        return false;
    }
    return true;
}

QStringList ExcelSheetNames()
{
    QStringList names;
    for (const TSheet& s : std::as_const(book().sheets))
        names << s.name;
    return names;
}

TExcelCell ExcelCell(const QString& sheet, int row, int column)
{
    // Sheet names must match exactly here, unlike the case-insensitive lookup used by the write
    // calls; an unknown sheet or cell gives a default TExcelCell.
    for (const TSheet& s : std::as_const(book().sheets))
        if (s.name == sheet)
            return s.cells.value({row, column});
    return TExcelCell();
}

double ExcelColumnWidth(const QString& sheet, int column)
{
    for (const TSheet& s : std::as_const(book().sheets))
        if (s.name == sheet)
            return s.widths.value(column);
    return 0;
}

QString ExcelFileName()
{
    return book().fileName;
}

void SetExcelViewer(const TExcelViewer& v)
{
    // Setting an empty function brings back the desktop default, because ExcelShow tests the
    // viewer before using it.
    viewer() = v;
}
