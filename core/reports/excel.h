#pragma once
// A workbook built cell by cell through the calls a spreadsheet program's
// automation offers: sheets added before the active one, a current cell
// format, values, R1C1 formulas, borders and shading, fitted column widths.
// The workbook is held in memory and, when it is to be shown, written as a
// real .xlsx file (formulas translated to A1 with their results cached) and
// opened in the desktop's spreadsheet program.
//
// Rows and columns are 1-based; a range is addressed by column letters, so
// only the columns 1 to 32 ("A" to "AF") can be reached.

#include <QString>
#include <QVariant>

#include <functional>

// Horizontal alignments, border weights and the other constants of the
// automation interface, with their documented values.
enum : int {
    xlLeft = -4131,
    xlCenter = -4108,
    xlRight = -4152,
    xlThin = 2,
    xlMedium = -4138,
};

// The column letters of the columns 1 to 32.
QString ExcelColumnLetters(int column);

// Starts a workbook: with a file name an existing .xlsx is taken as the
// target file, else a new one "Mappe1" in the working directory.
void ExcelOpen(const QString& fileName);
void ExcelAddSheet(const QString& name);
void ExcelSetFormat(int horizontalAlignment, int fontSize, bool bold, const QString& numberFormat);
// value: text, integer or double.
void ExcelWriteCell(const QString& sheet, int row, int column, const QVariant& value);
void ExcelBorders(int firstRow, int firstColumn, int lastRow, int lastColumn, int outerWeight, int innerWeight,
                  bool shaded);
void ExcelAutoFit(const QString& sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);
void ExcelFormulaCell(const QString& sheet, int row, int column, const QString& function, int firstRow,
                      int firstColumn, int lastRow, int lastColumn, const QString& numberFormat);
// Writes the workbook and opens it in the spreadsheet program; false (after
// a message naming the file) when it could not be written or shown.
bool ExcelShow();

// The formula text of ExcelFormulaCell for a function over the R1C1 range.
QString ExcelFormula(const QString& function, int firstRow, int firstColumn, int lastRow, int lastColumn);
// An R1C1 formula in A1 notation, relative references taken from the cell
// at row/column.
QString R1C1ToA1(const QString& formula, int row, int column);

// What the current workbook holds, for the caller and its tests.
struct TExcelCell {
    QVariant value;      // text or number; invalid when empty
    QString formula;     // R1C1, with "=" in front; empty for a value
    QVariant result;     // cached result of a formula (number or text)
    QString numberFormat;
    int fontSize = 10;
    bool bold = false;
    int alignment = xlLeft;
    bool shaded = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // border weights, 0 none
};
QStringList ExcelSheetNames();  // in workbook order
TExcelCell ExcelCell(const QString& sheet, int row, int column);
double ExcelColumnWidth(const QString& sheet, int column);  // 0 when not fitted
// The file ExcelShow writes (and wrote).
QString ExcelFileName();

// Opens a written workbook; the default hands it to the desktop and yields
// false when no program for spreadsheets is installed. Tests replace it.
using TExcelViewer = std::function<bool(const QString& fileName)>;
void SetExcelViewer(const TExcelViewer& viewer);
