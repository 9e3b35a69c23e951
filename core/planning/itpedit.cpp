// What an edit of the ITP grid does: the editor a cell gets, a typed value
// and the cells that follow it, the keyboard moves, and the key figures and
// info chart recomputed from the cells.

#include "itpplanung.h"
#include "itpplanung_p.h"

#include "html.h"
#include "numbers.h"
#include "settings.h"

#include <cmath>

using namespace itpimpl;

// --- editing ---------------------------------------------------------------------------

TItpEditor TItpGrid::EditorFor(int col, int row) const
{
    // The default editor is returned for header and average rows and for the two trailing columns.
    // Columns 1 and 2 get the same editor in both modes.
    TItpEditor e;
    if (!IsWeekRow(row) || col >= m_cols - 2)
        return e;
    auto click = [&e](int len, int dec, const QString& start, const QString& step) {
        e.kind = TItpEditor::Click;
        e.maxLength = len;
        e.decimals = dec;
        e.startValue = start;
        e.step = step;
    };
    if (col == 1) {
        e.kind = TItpEditor::Bel;
    } else if (col == 2) {
        e.kind = TItpEditor::WkLg;
        e.maxLength = 5;
    } else if (m_complex) {
        const int h = ComplexOf(col);
        // In complex mode only each complex's WH column (8, 11, …, 26) is editable.
        if (h > 0 && col == 3 * h + 5) {
            // the sum of the complex's exercise targets, down to a multiple of 5
            const QString sum = Cell(col + 2, row);
            // The start value is the exercise sum two columns to the right, cut down to a multiple
            // of 5: 47 gives 45, and an empty sum gives 25.
            const QString start = sum.isEmpty() ? QStringLiteral("25") : QString::number(qint64(std::floor(num(sum) / 5)) * 5);
            click(3, 0, start, QStringLiteral("5"));
        }
    } else if (col == 3 || col == 4) {
        click(3, 0, QStringLiteral("350"), QStringLiteral("10"));
    } else {
        // Exercise fields by column: 0 WH, 1 MHG, 2 BW, 3 SG, 4 Anz.
        switch (ExerciseField(col)) {
        case 0: click(3, 0, QStringLiteral("15"), QStringLiteral("5")); break;
        case 1: click(3, 0, QStringLiteral("100"), QStringLiteral("1")); break;
        case 2:
            // With Step25 a load takes one decimal and moves in steps of 2,5, so five characters
            // allow "102,5".
            if (Step25)
                click(5, 1, QStringLiteral("100"), QStringLiteral("2,5"));
            else
                click(3, 0, QStringLiteral("100"), QStringLiteral("1,0"));
            break;
        case 3: click(2, 0, QStringLiteral("1"), QStringLiteral("1")); break;
        case 4: click(1, 0, QStringLiteral("1"), QStringLiteral("1")); break;
        default: break;
        }
    }
    return e;
}

// Returns true only when a cell really changed, and then recomputes the average row and the
// key-figure HTML.
bool TItpGrid::EnterNumber(int col, int row, const QString& text)
{
    const QString t = text.trimmed();
    if (!IsWeekRow(row) || t == Cell(col, row))
        return false;
    // 0 and below are no targets: only emptying a cell removes one
    if (!t.isEmpty() && RoundHalfEven(num(t)) <= 0)
        return false;
    SetCell(col, row, t);
    if (m_complex) {
        recomputeComplexRow(row);
    } else {
        const int f = ExerciseField(col);
        const int base = col - f;
        // A load typed into a row without sets fills SG and Anz with 1. A set count typed without
        // Anz fills Anz with 1. The chart input then shows such a load plainly.
        if (f == 2 && !t.isEmpty() && Cell(base + 3, row).isEmpty()) {
            SetCell(base + 3, row, QStringLiteral("1"));
            SetCell(base + 4, row, QStringLiteral("1"));
        } else if (f == 3 && !t.isEmpty() && Cell(base + 4, row).isEmpty()) {
            SetCell(base + 4, row, QStringLiteral("1"));
        }
    }
    KeyFigures();
    return true;
}

// Stores any text as typed, without checks, and leaves the key figures as they are.
bool TItpGrid::EnterText(int col, int row, const QString& text)
{
    if (!IsWeekRow(row) || text == Cell(col, row))
        return false;
    SetCell(col, row, text);
    return true;
}

// Returns true for every handled key even when the position stays, for example Down in the last
// row of the last column.
bool TItpGrid::Navigate(int key, int& col, int& row) const
{
    const int first = FirstWeekRow(), last = LastWeekRow();
    // moves never land on the swap arrows: a key press must not ask to
    // swap weeks
    const int lastData = m_cols - 3;
    const int wide = m_complex ? 3 : 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (row < last) {
            ++row;
        } else {
            // In complex mode, leaving the last row jumps three columns, to the next complex's WH
            // column, but only when there are at least two weeks.
            const int step = m_complex && Weeks() >= 2 ? 3 : 1;
            if (col + step <= lastData) {
                col += step;
                row = first;
            }
        }
        return true;
    case Qt::Key_Up:
        if (row > first)
            --row;
        else if (col >= 2)
            --col;
        return true;
    case Qt::Key_Left:
        // Left never reaches column 0: from column 1 it goes to column 1 of the row above.
        if (col >= 2) {
            --col;
        } else if (row > first) {
            --row;
            col = 1;
        }
        return true;
    case Qt::Key_Right:
        // Right jumps three columns in complex mode. Past the last data column it wraps to column
        // 1 of the next row, and stays put after the last row.
        if (col + wide <= lastData) {
            col += wide;
        } else if (row < last) {
            ++row;
            col = 1;
        }
        return true;
    default:
        return false;
    }
}

// --- key figures -----------------------------------------------------------------------

QString TItpGrid::ColumnMean(int col, int weightCol) const
{
    // Rows from 2 to the last week row are scanned and empty cells are skipped. Where the weight
    // column holds a value, the cell counts with that weight, otherwise with 1. MHG 80 at WH 10
    // and MHG 90 at WH 30 give (800 + 2700) / 40 = 87,5.
    double sum = 0, divisor = 0;
    for (int row = 2; row <= LastWeekRow(); ++row) {
        const QString c = Cell(col, row);
        if (c.isEmpty())
            continue;
        const QString w = weightCol >= 0 ? Cell(weightCol, row) : QString();
        if (!w.isEmpty()) {
            sum += num(c) * num(w);
            divisor += num(w);
        } else {
            sum += num(c);
            divisor += 1;
        }
    }
    if (sum <= 0 || divisor <= 0)
        return QString();
    // Over all weeks only a plain column: a weighted mean load divided by
    // the number of weeks would be no load at all.
    if (AllWeeks && weightCol < 0)
        return FloatToDezText(0, sum / Weeks());
    return FloatToDezText(0, sum / divisor);
}

QString TItpGrid::ColumnMax(int col) const
{
    // Starting at 0 leaves a column with no positive value empty. With Step25 the best load keeps
    // one decimal, as in 102,5.
    double best = 0;
    for (int row = 2; row <= LastWeekRow(); ++row)
        best = qMax(best, num(Cell(col, row)));
    if (best <= 0)
        return QString();
    return FloatToDezText(Step25 ? 1 : 0, best);
}

void TItpGrid::KeyFigures()
{
    const int avg = AverageRow();
    // The whole average row except its "Ø" label is cleared first. In exercise mode this leaves SG
    // and Anz empty.
    for (int c = 1; c < m_cols; ++c)
        SetCell(c, avg, QString());
    SetCell(3, avg, ColumnMean(3));
    // The column of the K1-5 total: 5 in complex mode, 4 otherwise.
    const int k15 = m_complex ? 5 : 4;
    if (m_complex) {
        // Columns 4 to 28 of complex mode include the % columns, which get plain means too.
        for (int c = 4; c <= 28; ++c)
            SetCell(c, avg, ColumnMean(c));
    } else {
        SetCell(4, avg, ColumnMean(4));
        for (int k = 1; k <= Exercises.size(); ++k) {
            SetCell(5 * k, avg, ColumnMean(5 * k));
            SetCell(5 * k + 1, avg, ColumnMean(5 * k + 1, 5 * k));
            SetCell(5 * k + 2, avg, ColumnMax(5 * k + 2));
        }
    }

    // phase sums of K1-7 and K1-5: GLP, ABP, LAP, MAZ
    double s17[4] = {0, 0, 0, 0}, s15[4] = {0, 0, 0, 0};
    for (int i = 1; i <= Weeks(); ++i) {
        const int row = i + 1;
        int phase = -1;
        // With Glp 4, Abp 3 and Lap 2, week 5 falls in ABP. Week 10 belongs to no phase but still
        // counts in the MAZ total s[3].
        if (i <= Glp)
            phase = 0;
        else if (i <= Glp + Abp)
            phase = 1;
        else if (i <= Glp + Abp + Lap)
            phase = 2;
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 sums the K1-7 column 3, pass 1 the K1-5 column.
            const QString c = Cell(pass ? k15 : 3, row);
            if (c.isEmpty())
                continue;
            double* s = pass ? s15 : s17;
            if (phase >= 0)
                s[phase] += num(c);
            s[3] += num(c);
        }
    }
    HtmlHead(KeyFigureHtml, ReadHtmlFontSizes());
    KeyFigureHtml << QStringLiteral(
        "<TABLE class=border_1 style=\"position:absolute;top:12px;left:25px\" bgColor=#000000 cellspacing=1 "
        "cellpadding=2><TR style={color:#000000;text-align:center;font-size:9pt;font-weight:bold;} bgColor=#FFFFFF>"
        "<TD>&nbsp;</TD><TD>Wo</TD><TD>K 1-7</TD><TD>K 1-5</TD>");
    // Each row shows the week count and the per-week average of both sums.
    auto line = [this](const QString& head, int weeks, double a, double b) {
        KeyFigureHtml << head + QString::number(weeks) + QStringLiteral("</TD><TD>") + FloatToDezText(0, a / weeks)
                + QStringLiteral("</TD><TD>") + FloatToDezText(0, b / weeks) + QStringLiteral("</TD>");
    };
    const QString phaseRow = QStringLiteral(
        "<TR style={color:#000000;text-align:center;font-size:9pt;font-weight:normal;} bgColor=#FFFFFF><TD class=n_fett>");
    const int weeks[3] = {Glp, Abp, Lap};
    const QString names[3] = {QStringLiteral("GLP"), QStringLiteral("ABP"), QStringLiteral("LAP")};
    // Phases without weeks get no row, so the division in line never uses 0. The MAZ row needs at
    // least one week for the same reason.
    for (int p = 0; p < 3; ++p)
        if (weeks[p] > 0)
            line(phaseRow + names[p] + QStringLiteral("</TD><TD>"), weeks[p], s17[p], s15[p]);
    if (Weeks() > 0)
        line(QStringLiteral("<TR style={color:#000000;text-align:center;font-size:9pt;font-weight:bold;} "
                            "bgColor=#FFFFFF><TD>MAZ</TD><TD>"),
             Weeks(), s17[3], s15[3]);
    KeyFigureHtml << QStringLiteral("</TABLE>")
                  << QStringLiteral(
                         "<DIV style=\"position:absolute;top:2px;left:270px\"><FONT "
                         "style={color:#000000;text-align:center;font-size:9pt;font-weight:bold;} "
                         "bgColor=#FFFFFF>Bemerkung</FONT></DIV>");
    HtmlFoot(KeyFigureHtml);
}

TItpChartInput TItpGrid::ChartInput(int selectedCol) const
{
    TItpChartInput in;
    // With no selected column the first exercise's WH column, 5, is charted.
    int c = selectedCol <= 0 ? 5 : selectedCol;
    for (int i = 1; i <= Weeks(); ++i) {
        const int row = i + 1;
        in.labels << Cell(0, row);
        // Bel and WK/LG marks are built for every week in both modes, before complex mode hides
        // the chart.
        in.belMarks << QString::number(i) + QStringLiteral(";2;") + Cell(1, row);
        in.wklgMarks << QString::number(i) + QStringLiteral(";92;") + Cell(2, row);
    }
    if (m_complex) {
        in.hide = true;
        return in;
    }
    in.caption = QStringLiteral("ITP-Planung");
    if (c == 3 || c == 4) {
        in.caption += c == 3 ? QStringLiteral(" K1-7") : QStringLiteral(" K1-5");
        in.hasWh = true;
        for (int i = 1; i <= Weeks(); ++i)
            in.wh << Cell(c, i + 1);
    } else if (ExerciseIndex(c) >= 0) {
        // b is the exercise's WH column: for column 12 it is 10.
        const int b = (c / 5) * 5;
        in.caption += QStringLiteral(" TÜ ") + Exercises.at(ExerciseIndex(c));
        in.hasWh = in.hasMhg = in.hasBw = true;
        for (int i = 1; i <= Weeks(); ++i) {
            const int row = i + 1;
            in.wh << Cell(b, row);
            in.mhg << Cell(b + 1, row);
            const QString bw = Cell(b + 2, row), sg = Cell(b + 3, row), anz = Cell(b + 4, row);
            // A load with one set of one repetition stays plain. Otherwise SG is added, and Anz
            // too when it is not 1: load 100 with SG 3 and Anz 2 gives "100;3/2", and with Anz 1
            // gives "100;3".
            if (bw.isEmpty() || (sg == QLatin1String("1") && anz == QLatin1String("1")))
                in.bw << bw;
            else
                in.bw << bw + QLatin1Char(';') + sg + (anz != QLatin1String("1") ? QStringLiteral("/") + anz : QString());
        }
    }
    return in;
}
