#include "itpplanung.h"

#include "html.h"
#include "konst.h"
#include "mazobj.h"
#include "intent.h"
#include "message.h"
#include "mysqlobj.h"
#include "statistik.h"
#include "numbers.h"
#include "settings.h"

#include <QHash>

#include <cmath>
#include <memory>

const QString ItpComplexGroup = QStringLiteral("K1;K2;K3;K4;K5;K6;K7");

namespace {

// The placeholder week while two weeks change places.
const QString kPlaceholder = QStringLiteral("1980-01-01");

// The exercises of each complex (the engine's group condition as ranges).
struct TComplexRange {
    int code, first, last;
};
const TComplexRange kRanges[] = {
    {101, 1, 5}, {102, 6, 12}, {103, 13, 14}, {104, 15, 17}, {105, 18, 21},
    {106, 22, 26}, {107, 27, 29}, {115, 1, 21}, {117, 1, 29},
};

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

QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

double num(const QString& text)
{
    return TextToFloat(text);
}

QString intText(double v)
{
    return QString::number(qint64(RoundHalfEven(v)));
}

// The stamps every write of the grid carries.
QString stamps(const QString& login)
{
    return QStringLiteral("korrektur=NOW(),korrektur2=NOW(),user=") + q(login);
}

int belCode(const QString& letter)
{
    for (int i = 1; i < WeekLoadCodes.size(); ++i)
        if (!letter.isEmpty() && WeekLoadCodes.at(i) == letter)
            return i - 1;
    return -1;
}

const QString kFieldNames[5] = {QStringLiteral("wh"), QStringLiteral("mhg"), QStringLiteral("bw"),
                                QStringLiteral("bwsg"), QStringLiteral("bwsganz")};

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
    Exercises = group.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_complex = group.contains(QLatin1String("K3"));

    engine.OpenMaz(spid, QStringLiteral("0"), QStringLiteral("S"), mazid, true);
    Caption = Framework() ? QStringLiteral("Rahmenorientierung ") + engine.MazTitle()
                          : QStringLiteral("ITP-Planung ") + engine.FullName() + QLatin1Char(' ') + engine.MazTitle();
    Wodates.clear();
    QStringList labels, bel, wklg;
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
    const QString period = Wodates.isEmpty() ? QStringLiteral(" AND 0")
                                             : QStringLiteral(" AND wodate>=") + q(Start()) + QStringLiteral(" AND wodate<=") + q(End());
    m_stored.clear();
    m_codeStored.clear();
    db.Query(QStringLiteral("SELECT wodate,ueb,wh,mhg,bw,bwsg,bwsganz FROM ueb WHERE ") + who
             + QStringLiteral(" AND spi=\"S\" AND del=\"N\"") + period);
    while (db.Next()) {
        const int code = db.FieldInt(2);
        m_stored.insert(db.Field(1) + QLatin1Char('|') + QString::number(code),
                        TStored{db.Field(3), db.Field(4), db.Field(5), db.Field(6), db.Field(7)});
        m_codeStored.insert(code, true);
    }
    m_weekRecord = QVector<bool>(Weeks(), false);
    db.Query(QStringLiteral("SELECT wodate FROM wo WHERE ") + who + QStringLiteral(" AND del=\"N\"") + period);
    while (db.Next()) {
        const int w = int(Wodates.indexOf(db.Field(1)));
        if (w >= 0)
            m_weekRecord[w] = true;
    }
    db.Query(QStringLiteral("SELECT bem FROM maz_sp WHERE ") + who + QStringLiteral(" AND mazid=") + q(mazid));
    m_remarkRow = db.Next();
    Remark = m_remarkRow ? db.Field(1) : QString();
    m_loadedRemark = Remark;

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
    m_loaded = m_cells;
}

void TItpGrid::setupColumns()
{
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
        return FloatToDezText(1, RoundHalfEven(v / 2.5) * 2.5);
    }
    case 3: return it->bwsg;
    default: return it->bwsganz;
    }
}

void TItpGrid::fillExerciseCells(int row)
{
    const int w = row - 2;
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
    const double s7 = s5 + num(Cell(23, row)) + num(Cell(26, row));
    if (s7 > 0)
        SetCell(3, row, intText(s7));
    for (int src = 5; src <= 26; src += 3) {
        const double total = num(Cell(3, row));
        const QString s = Cell(src, row);
        SetCell(src + 1, row, !s.isEmpty() && total > 0 ? FloatToDezText(0, num(s) / total * 100) : QString());
    }
}

void TItpGrid::recomputeComplexRow(int row)
{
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
    static const int widths[5] = {20, 30, 30, 20, 20};
    return widths[col % 5];
}

int TItpGrid::HeaderSpan(int col, int row, int& first) const
{
    first = col;
    if (row != 0 || col < 3 || col >= m_cols - 2)
        return 1;
    if (m_complex) {
        if (col <= 4) {
            first = 3;
            return 2;
        }
        first = 5 + 3 * ((col - 5) / 3);
        return 3;
    }
    if (col < 5)
        return 1;
    first = 5 * (col / 5);
    return 5;
}

int TItpGrid::ExerciseField(int col) const
{
    if (m_complex || col < 5 || col >= m_cols - 2)
        return -1;
    return col % 5;
}

int TItpGrid::ExerciseIndex(int col) const
{
    return ExerciseField(col) < 0 ? -1 : col / 5 - 1;
}

int TItpGrid::ComplexOf(int col) const
{
    if (!m_complex || col < 8 || col > 28)
        return 0;
    return (col - 5) / 3;
}

int TItpGrid::ColourGroup(int col) const
{
    if (col == 0 || col >= m_cols - 2)
        return -1;
    if (m_complex)
        return col <= 7 ? 0 : ComplexOf(col);
    return col <= 4 ? 0 : ExerciseIndex(col) + 1;
}

int TItpGrid::ChartCode(int col) const
{
    if (m_complex) {
        const int h = ComplexOf(col);
        return h > 0 && col == 3 * h + 6 ? 100 + h : 0;
    }
    if (col == 3)
        return 117;
    if (col == 4)
        return 115;
    const int k = ExerciseIndex(col);
    return k < 0 ? 0 : Exercises.at(k).toInt();
}

// --- editing ---------------------------------------------------------------------------

TItpEditor TItpGrid::EditorFor(int col, int row) const
{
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
        if (h > 0 && col == 3 * h + 5) {
            // the sum of the complex's exercise targets, down to a multiple of 5
            const QString sum = Cell(col + 2, row);
            const QString start = sum.isEmpty() ? QStringLiteral("25") : QString::number(qint64(std::floor(num(sum) / 5)) * 5);
            click(3, 0, start, QStringLiteral("5"));
        }
    } else if (col == 3 || col == 4) {
        click(3, 0, QStringLiteral("350"), QStringLiteral("10"));
    } else {
        switch (ExerciseField(col)) {
        case 0: click(3, 0, QStringLiteral("15"), QStringLiteral("5")); break;
        case 1: click(3, 0, QStringLiteral("100"), QStringLiteral("1")); break;
        case 2:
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

bool TItpGrid::EnterText(int col, int row, const QString& text)
{
    if (!IsWeekRow(row) || text == Cell(col, row))
        return false;
    SetCell(col, row, text);
    return true;
}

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
        if (col >= 2) {
            --col;
        } else if (row > first) {
            --row;
            col = 1;
        }
        return true;
    case Qt::Key_Right:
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
    for (int c = 1; c < m_cols; ++c)
        SetCell(c, avg, QString());
    SetCell(3, avg, ColumnMean(3));
    const int k15 = m_complex ? 5 : 4;
    if (m_complex) {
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
        if (i <= Glp)
            phase = 0;
        else if (i <= Glp + Abp)
            phase = 1;
        else if (i <= Glp + Abp + Lap)
            phase = 2;
        for (int pass = 0; pass < 2; ++pass) {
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
    auto line = [this](const QString& head, int weeks, double a, double b) {
        KeyFigureHtml << head + QString::number(weeks) + QStringLiteral("</TD><TD>") + FloatToDezText(0, a / weeks)
                + QStringLiteral("</TD><TD>") + FloatToDezText(0, b / weeks) + QStringLiteral("</TD>");
    };
    const QString phaseRow = QStringLiteral(
        "<TR style={color:#000000;text-align:center;font-size:9pt;font-weight:normal;} bgColor=#FFFFFF><TD class=n_fett>");
    const int weeks[3] = {Glp, Abp, Lap};
    const QString names[3] = {QStringLiteral("GLP"), QStringLiteral("ABP"), QStringLiteral("LAP")};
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
    int c = selectedCol <= 0 ? 5 : selectedCol;
    for (int i = 1; i <= Weeks(); ++i) {
        const int row = i + 1;
        in.labels << Cell(0, row);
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
        const int b = (c / 5) * 5;
        in.caption += QStringLiteral(" TÜ ") + Exercises.at(ExerciseIndex(c));
        in.hasWh = in.hasMhg = in.hasBw = true;
        for (int i = 1; i <= Weeks(); ++i) {
            const int row = i + 1;
            in.wh << Cell(b, row);
            in.mhg << Cell(b + 1, row);
            const QString bw = Cell(b + 2, row), sg = Cell(b + 3, row), anz = Cell(b + 4, row);
            if (bw.isEmpty() || (sg == QLatin1String("1") && anz == QLatin1String("1")))
                in.bw << bw;
            else
                in.bw << bw + QLatin1Char(';') + sg + (anz != QLatin1String("1") ? QStringLiteral("/") + anz : QString());
        }
    }
    return in;
}

// --- saving ----------------------------------------------------------------------------

bool TItpGrid::Modified() const
{
    // what would be written, not what is shown: the average row follows
    // the "all weeks" box, and an edit typed back to its value is no change
    return !SaveStatements(QString()).isEmpty();
}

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
    const int col = r.cols[field];
    if (col < 0)
        return QString();
    const QString t = Cell(col, row);
    if (stored && t == m_loaded[row][col]) {
        const QString* s[5] = {&stored->wh, &stored->mhg, &stored->bw, &stored->bwsg, &stored->bwsganz};
        if (!s[field]->isEmpty())
            return *s[field];
    }
    if (t.isEmpty())
        return QString();
    const double v = num(t);
    if (field == 1 || field == 2)
        return intText(v * 10);
    return intText(v);
}

QStringList TItpGrid::SaveStatements(const QString& login) const
{
    QStringList out;
    const QString who = QStringLiteral("spid=") + q(Spid);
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
        if (belChanged || wklgChanged) {
            // a kept mark stays as stored: the grid shows "v" for an injured week
            const QString bel = QStringLiteral(",bel=") + QString::number(belCode(Cell(1, row)));
            const QString wklg = QStringLiteral(",wklg=") + q(Cell(2, row));
            const QString set = stamps(login) + QStringLiteral(",del=\"N\"") + bel;
            out << QStringLiteral("INSERT INTO wo SET ") + who + QStringLiteral(",wodate=") + week + QLatin1Char(',') + set
                    + wklg + QStringLiteral(" ON DUPLICATE KEY UPDATE ") + set
                    + (wklgChanged || !m_weekRecord.value(w) ? wklg : QString());
        }
        for (const TRowCells& r : rows) {
            bool changed = false, empty = true;
            for (int col : r.cols) {
                if (col < 0)
                    continue;
                changed = changed || Cell(col, row) != m_loaded[row][col];
                empty = empty && Cell(col, row).isEmpty();
            }
            if (!changed || r.code <= 0)
                continue;
            const QString where = QStringLiteral(" WHERE ") + who + QStringLiteral(" AND wodate=") + week
                + QStringLiteral(" AND ueb=") + QString::number(r.code) + QStringLiteral(" AND spi=\"S\"");
            const auto it = m_stored.constFind(key(w, r.code));
            const TStored* stored = it == m_stored.constEnd() ? nullptr : &*it;
            if (empty) {
                if (stored)
                    out << QStringLiteral("UPDATE ueb SET ") + stamps(login) + QStringLiteral(",del=\"Y\"") + where;
                continue;
            }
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
    if (!RunAsOne(db, TWrite::ItpSave, statements))
        return false;
    // what is stored now is the base of the next comparison
    const QString who = QStringLiteral("spid=") + q(Spid);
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
            const int w = int(Wodates.indexOf(db.Field(1)));
            if (w >= 0)
                m_weekRecord[w] = true;
        }
    }
    m_loaded = m_cells;
    m_loadedRemark = Remark;
    return true;
}

// --- undo copies, swap, deletion ----------------------------------------------------------

namespace {

QString periodOf(const QString& spid, const QString& start, const QString& end)
{
    return QStringLiteral(" WHERE spid=") + q(spid) + QStringLiteral(" AND wodate>=") + q(start)
        + QStringLiteral(" AND wodate<=") + q(end);
}

}  // namespace

void ItpMakeBackup(TMysqlObj& db, const QString& spid, const QString& start, const QString& end)
{
    const QString where = periodOf(spid, start, end);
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
        QStringList writes{QStringLiteral("DELETE FROM ueb") + where + QStringLiteral(" AND spi=\"S\""),
                           QStringLiteral("DELETE FROM wo") + where};
        writes << RowsAsReplace(db, QStringLiteral("bakup_ueb"), QStringLiteral("ueb"));
        writes << RowsAsReplace(db, QStringLiteral("bakup_wo"), QStringLiteral("wo"));
        return writes;
    });
}

bool ItpSwapWeeks(TMysqlObj& db, const QString& spid, const QString& a, const QString& b, bool weekRecords)
{
    const QString who = QStringLiteral(" WHERE spid=") + q(spid);
    auto cond = [](const QString& table) {
        return table == QLatin1String("ueb") ? QStringLiteral(" AND spi=\"S\"") : QString();
    };
    QStringList tables{QStringLiteral("ueb")};
    if (weekRecords)
        tables << QStringLiteral("wo");
    // A row already at the placeholder would collide half-way through.
    for (const QString& t : tables) {
        if (db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM ") + t + who + QStringLiteral(" AND wodate=") + q(kPlaceholder)
                        + cond(t))
            > 0) {
            ShowMsg(QStringLiteral("Die Wochen wurden nicht getauscht: es gibt Daten in der Woche ")
                    + TMysqlObj::SqlToWeek(kPlaceholder) + QStringLiteral("!!!"));
            return false;
        }
    }
    // The moves through the placeholder, one unit of the engine. They
    // cannot run twice (a second run swaps back), so what a record holds
    // and runs instead are the swapped rows spelled out: both weeks
    // deleted and written swapped.
    QStringList moves, completion;
    // a read that failed would leave the completion short: nothing is moved then
    auto gate = std::make_unique<TMysqlErrorGate>();
    const QHash<QString, QString> swapped = {
        {QStringLiteral("wodate"), QStringLiteral("IF(wodate=") + q(a) + QLatin1Char(',') + q(b) + QLatin1Char(',') + q(a) + QLatin1Char(')')},
        {QStringLiteral("korrektur"), QStringLiteral("NOW()")},
        {QStringLiteral("korrektur2"), QStringLiteral("NOW()")}};
    for (const QString& t : tables) {
        // the placeholder was empty before: rows a crash left there go too
        completion << QStringLiteral("DELETE FROM ") + t + who + QStringLiteral(" AND wodate IN (") + q(a) + QLatin1Char(',')
                + q(b) + QLatin1Char(',') + q(kPlaceholder) + QLatin1Char(')') + cond(t);
        completion << RowsAsReplace(db, t, t,
                                    QStringLiteral("spid=") + q(spid) + QStringLiteral(" AND (wodate=") + q(a)
                                        + QStringLiteral(" OR wodate=") + q(b) + QLatin1Char(')') + cond(t),
                                    swapped);
        const QString steps[3][2] = {{a, kPlaceholder}, {b, a}, {kPlaceholder, b}};
        for (const auto& m : steps)
            moves << QStringLiteral("UPDATE ") + t + QStringLiteral(" SET korrektur=NOW(),korrektur2=NOW(),wodate=") + q(m[1])
                    + who + QStringLiteral(" AND wodate=") + q(m[0]) + cond(t);
    }
    if (TMysqlErrorGate::Tripped())
        return false;
    gate.reset();
    return RunAsOne(db, TWrite::ItpWeekSwap, moves, completion);
}

void ItpDeleteParts(TMysqlObj& db, const QString& spid, const QString& start, const QString& end,
                    const QString& login, bool weekRecords, bool complexes, bool exercises)
{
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

// --- the chart editor's figures and writes ----------------------------------------------


bool TItpChartPoint::Changed() const
{
    return std::isnan(loaded) || RoundHalfEven(y) != RoundHalfEven(loaded);
}

namespace {

double slopeOf(const TItpChartSeries& s)
{
    TStatistikObj st;
    for (const TItpChartPoint& p : s)
        st.AddPoint(p.x, p.y);
    return st.Slope(QStringLiteral("x"), QStringLiteral("y"));
}

double largest(const TItpChartSeries& s)
{
    double m = 0;
    for (const TItpChartPoint& p : s)
        m = qMax(m, p.y);
    return m;
}

}  // namespace

QString ItpWhFigures(const TItpChartSeries& wh)
{
    if (wh.isEmpty())
        return QString();
    double total = 0;
    for (const TItpChartPoint& p : wh)
        total += RoundHalfEven(p.y);
    return FloatToDezText(0, total) + QStringLiteral(" / ") + FloatToDezText(0, total / wh.size())
        + QStringLiteral(" / ") + FloatToDezText(1, slopeOf(wh));
}

QString ItpBwFigures(const TItpChartSeries& bw)
{
    if (bw.isEmpty())
        return QString();
    TStatistikObj st;
    for (const TItpChartPoint& p : bw)
        st.Add(QStringLiteral("y"), p.y);
    return st.MeanText(QStringLiteral("y"), 0) + QStringLiteral(" / ") + intText(largest(bw)) + QStringLiteral(" / ")
        + FloatToDezText(1, slopeOf(bw));
}

QString ItpMhgFigures(const TItpChartSeries& mhg, const TItpChartSeries& wh, const TItpChartSeries& bw)
{
    const double bestBw = RoundHalfEven(largest(bw));
    if (mhg.isEmpty() || bestBw <= 0)
        return QString();
    double sum = 0, weight = 0;
    for (const TItpChartPoint& p : mhg) {
        double bar = 0;
        for (const TItpChartPoint& w : wh)
            if (RoundHalfEven(w.x) == RoundHalfEven(p.x))
                bar = RoundHalfEven(w.y);
        if (bar > 0) {
            sum += bar * RoundHalfEven(p.y);
            weight += bar;
        } else {
            sum += RoundHalfEven(p.y);
            weight += 1;
        }
    }
    const double best = RoundHalfEven(largest(mhg));
    return intText(sum / weight) + QStringLiteral(" / ") + intText(best) + QStringLiteral(" (")
        + FloatToDezText(0, best / bestBw * 100) + QStringLiteral(" %) / ") + FloatToDezText(1, slopeOf(mhg));
}

bool ItpChartSave(TMysqlObj& db, const QStringList& statements)
{
    return RunAsOne(db, TWrite::ItpChart, statements);
}

QStringList ItpChartSaveStatements(const QString& spid, int code, const QStringList& wodates,
                                   const TItpChartSeries& wh, const TItpChartSeries& mhg,
                                   const TItpChartSeries& bw, const QString& login)
{
    QStringList rows, values;
    const QString ueb = QString::number(code);
    auto week = [&wodates](const TItpChartPoint& p) { return wodates.value(int(RoundHalfEven(p.x)) - 1); };
    auto where = [&](const QString& w) {
        return QStringLiteral(" WHERE spid=") + q(spid) + QStringLiteral(" AND wodate=") + q(w)
            + QStringLiteral(" AND ueb=") + ueb + QStringLiteral(" AND spi=\"S\"");
    };
    QStringList weeksWritten;
    auto use = [&](const QString& w) {
        if (!weeksWritten.contains(w)) {
            weeksWritten << w;
            // a week without a target row gets one, deleted until a value comes
            rows << QStringLiteral("INSERT IGNORE ueb SET spid=") + q(spid) + QStringLiteral(",wodate=") + q(w)
                    + QStringLiteral(",ueb=") + ueb + QStringLiteral(",spi=\"S\",") + stamps(login)
                    + QStringLiteral(",del=\"Y\"");
        }
    };
    const QString set = QStringLiteral("UPDATE ueb SET ") + stamps(login) + QStringLiteral(",del=\"N\",");
    for (const TItpChartPoint& p : wh) {
        const QString w = week(p);
        if (w.isEmpty() || !p.Changed() || RoundHalfEven(p.y) <= 0)
            continue;
        use(w);
        values << set + QStringLiteral("wh=") + intText(p.y) + where(w);
    }
    for (const TItpChartPoint& p : mhg) {
        const QString w = week(p);
        if (w.isEmpty() || !p.Changed() || RoundHalfEven(p.y) <= 0)
            continue;
        use(w);
        values << set + QStringLiteral("mhg=") + intText(RoundHalfEven(p.y) * 10) + where(w);
    }
    for (const TItpChartPoint& p : bw) {
        const QString w = week(p);
        if (w.isEmpty() || !p.Changed() || RoundHalfEven(p.y) <= 0)
            continue;
        use(w);
        const QString v = intText(RoundHalfEven(p.y) * 10);
        values << set + QStringLiteral("bw=") + v + QStringLiteral(",bwsg=1,bwsganz=1") + where(w)
                + QStringLiteral(" AND bwsganz IS NULL");
        values << set + QStringLiteral("bw=") + v + where(w);
    }
    return rows + values;
}
