/*
 * Builds the individual analysis page for one athlete from the engine: Build sets the engine's
 * options, opens a macrocycle or a period, optionally attaches a comparison, then writes either
 * the load level analysis or the section analysis into the page list. The section analysis picks
 * one of four layouts from the parameters: the per-exercise summary, the all-macrocycle summary,
 * the all-macrocycle tables or the week table. Every table row is assembled in m_row through
 * beginRow, cell and endRow, and the Border member in force at each cell call decides that cell's
 * border style. When a comparison is attached, most cells show difference HTML against it instead
 * of plain values.
 */
#include "individualanalysereport.h"

#include "html.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "report.h"
#include "numbers.h"
#include "lists.h"

#include <cmath>

namespace {

// The black table background shows through the one-pixel cell spacing between the white rows,
// which draws the grid lines.
const QString kGridOpen = QStringLiteral("<BR><CENTER><TABLE bgColor=#000000 cellspacing=1 cellpadding=1>");
const QString kGridClose = QStringLiteral("</TABLE></CENTER>");
const QString kTitleOpen =
    QStringLiteral("<CENTER><TABLE class=border_1_1 border=0 cellspacing=1 cellpadding=4 width=450>");

// The groups of the section analysis and of the summary, in their order.
const char* const kGroups[] = {"101", "102", "103", "104", "105", "106", "107", "1", "3", "115", "117"};

// Athlete names, macrocycle titles and typed week marks go through this escape so that their text
// cannot break the HTML.
QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

QString titleRow(const QString& cls, const QString& text)
{
    return QStringLiteral("<TR><TD class=") + cls + QLatin1Char('>') + text + QStringLiteral("</TD></TR>");
}

}  // namespace

TIndividualanalyseReport::TIndividualanalyseReport(const TIndividualanalyseParams& params, TMazObj& maz,
                                                   TReportSession& session, QStringList& page)
    : m_params(params), m_maz(maz), m_session(session), m_page(page)
{
}

// --- helpers -----------------------------------------------------------------------

bool TIndividualanalyseReport::hasComparison() const
{
    // Only the presence of the comparison object counts; every difference cell and comparison row
    // depends on this test.
    return m_maz.Vergleich() != nullptr;
}

bool TIndividualanalyseReport::comparisonIsPlan() const
{
    // An Spi of "S" on the comparison counts as plan here, and plan comparisons hide the rows that
    // have no plan values.
    return hasComparison() && m_maz.Vergleich()->Spi() == QLatin1String("S");
}

bool TIndividualanalyseReport::eitherIsPlan() const
{
    // True when either the own data or the comparison has Spi "S"; this hides the rows with set
    // sizes, MHG and t.
    return m_maz.Spi() == QLatin1String("S") || comparisonIsPlan();
}

void TIndividualanalyseReport::beginRow(const QString& rowClass)
{
    // Starts a fresh row string and drops any unfinished one, so each beginRow needs a matching
    // endRow before the next row.
    m_row = QStringLiteral("<TR class=") + rowClass + QStringLiteral(" bgColor=#FFFFFF>");
}

void TIndividualanalyseReport::endRow()
{
    // The finished row goes into the page as a single entry, and m_row is cleared for the next
    // beginRow.
    m_page << m_row + QStringLiteral("</TR>");
    m_row.clear();
}

void TIndividualanalyseReport::cell(const QString& text, const QString& cls, const QString& extra)
{
    m_row += QStringLiteral("<TD");
    if (!cls.isEmpty())
        m_row += QStringLiteral(" class=") + cls;
    if (!extra.isEmpty())
        m_row += QLatin1Char(' ') + extra;
    // The border style is read from Border at this moment, so callers set Border before each cell
    // and reset it afterwards.
    m_row += HtmlBorderStyle(Border, QString()) + QLatin1Char('>') + text + QStringLiteral("</TD>");
}

// Pads a row with empty cells so that it keeps the column count of the three key-figure columns.
void TIndividualanalyseReport::emptyCells(int count)
{
    for (int i = 0; i < count; ++i)
        cell(QString());
}

// Always writes the own values as escaped plain text, with no difference against the comparison,
// unlike WeekSeriesCells.
void TIndividualanalyseReport::ownSeriesCells(TSeries key, const QString& param, int decimals)
{
    // the week marks are typed text
    while (m_maz.NextValue(key, param))
        cell(html(m_maz.ValueText(decimals)));
}

// Maps group codes to labels, for example "104" gives 104 - 100 = 4, so "K 4"; any other code,
// including non-numeric text that toInt turns into 0, is returned as given.
QString TIndividualanalyseReport::ComplexName(const QString& code)
{
    const int c = code.toInt();
    if (c == 1)
        return QStringLiteral("Reissen");
    if (c == 3)
        return QStringLiteral("Stossen");
    if (c >= 101 && c <= 107)
        return QStringLiteral("K ") + QString::number(c - 100);
    if (c == 115)
        return QStringLiteral("K 1-5");
    if (c == 117)
        return QStringLiteral("K 1-7");
    return code;
}

bool TIndividualanalyseReport::complexShown(const QString& code)
{
    // A NaN repetition sum means the group has no data; the group is hidden when either the own
    // data or the comparison lacks it, so both sides show the same rows.
    if (std::isnan(m_maz.KeyFigure(TKeyFigure::sumk_wh, code)))
        return false;
    if (hasComparison() && std::isnan(m_maz.Vergleich()->KeyFigure(TKeyFigure::sumk_wh, code)))
        return false;
    return true;
}

// --- cell writers ------------------------------------------------------------------

void TIndividualanalyseReport::WeekSeriesCells(TSeries key, const QString& param, int decimals)
{
    // One cell for each week the engine yields; with a comparison each cell holds the difference
    // HTML rather than the value.
    const bool diff = hasComparison();
    while (m_maz.NextValue(key, param))
        cell(diff ? m_maz.DiffHtml(decimals) : m_maz.ValueText(decimals));
}

void TIndividualanalyseReport::KeyFigureCell(TKeyFigure figure, const QString& param, int decimals)
{
    // Same rule as the week cells: difference HTML when a comparison exists, otherwise the
    // formatted value.
    cell(hasComparison() ? m_maz.KeyFigureDiffHtml(figure, param, decimals)
                         : m_maz.KeyFigureText(figure, param, decimals));
}

void TIndividualanalyseReport::KeyFigureCompareCell(TKeyFigure figure, const QString& param, int decimals)
{
    // With a comparison the difference stands on top and the own value below it in the small class
    // k; without one, only the own value is shown in class n.
    QString text;
    if (hasComparison())
        text = m_maz.KeyFigureDiffHtml(figure, param, decimals) + QStringLiteral("<BR><FONT class=k>");
    else
        text = QStringLiteral("<FONT class=n>");
    text += m_maz.KeyFigureText(figure, param, decimals) + QStringLiteral("</FONT>");
    cell(text);
}

// --- the build -----------------------------------------------------------------------

void TIndividualanalyseReport::Build()
{
    const TIndividualanalyseParams& p = m_params;
    // The competition-week option must be set before opening, because OpenMaz reads it back
    // through Wkwo().
    m_maz.SetWkwo(p.WithCompetitionWeek);
    m_maz.SetBezug(p.Reference);
    // the period only: "99" matches no exercise
    if (!p.Mazid.isEmpty())
        m_maz.OpenMaz(p.Spid, QStringLiteral("99"), p.Spi, p.Mazid, m_maz.Wkwo());
    else
        m_maz.Open(p.Spid, QStringLiteral("99"), p.Spi, p.From, p.To);
    // A comparison macrocycle is attached to the already opened data; without one, the engine is
    // opened again with "0" over the bounds (Wovon, Wobis) of what was just loaded.
    if (!p.ComparisonMazid.isEmpty())
        m_maz.SetComparison(p.ComparisonMazid, p.ComparisonSpi);
    else
        m_maz.Open(m_maz.Spid(), QStringLiteral("0"), m_maz.Spi(), m_maz.Wovon(), m_maz.Wobis());

    // Both analyses start from a cell without borders.
    Border = 0;
    if (p.LoadLevels)
        LoadLevelAnalysis();
    else
        SectionAnalysis();
}

void TIndividualanalyseReport::title(bool periodLine)
{
    m_page << kTitleOpen;
    m_page << titleRow(QStringLiteral("g_fett"), QStringLiteral("Abschnittsanalyse"));
    m_page << titleRow(QStringLiteral("n_fett"), html(m_maz.FullName()));
    if (periodLine) {
        // The title shows the k17 week count over the total count, for example 14 of 16 weeks
        // gives "14/16 Wochen", followed by the anzte key figure to one decimal.
        const int training = m_maz.WeekCount(TWeekCount::k17);
        const int all = m_maz.WeekCount(TWeekCount::ges);
        const QString units = m_maz.KeyFigureText(TKeyFigure::anzte, QString(), 1);
        m_page << titleRow(QStringLiteral("n_fett"),
                           html(m_maz.MazTitle()) + QStringLiteral(" (") + m_maz.DataKindText() + QLatin1Char(' ')
                               + QString::number(training) + QLatin1Char('/') + QString::number(all)
                               + QStringLiteral(" Wochen ") + units + QStringLiteral(" TE)"));
    }
    // The comparison's title line is written only while a comparison is attached.
    if (hasComparison())
        m_page << titleRow(QStringLiteral("n_fett"), QStringLiteral("Vergleich ") + html(m_maz.Vergleich()->MazTitle())
                                                         + QStringLiteral(" (") + m_maz.Vergleich()->DataKindText()
                                                         + QLatin1Char(')'));
    m_page << QStringLiteral("</TABLE></CENTER>");
}

void TIndividualanalyseReport::SectionAnalysis()
{
    const bool summaryAll = m_params.AllMazSummary;
    // The all-macrocycle summary leaves out the period line of the title.
    title(!summaryAll);
    m_page << QStringLiteral("<BR>");
    // Summary takes precedence over AllMazSummary, which takes precedence over AllMaz; only when
    // none of them is set is the week table written.
    if (m_params.Summary) {
        summaryTables();
    } else if (summaryAll) {
        AllMazSummary();
    } else if (m_params.AllMaz) {
        // The all-macrocycle tables get one column for every week of the loaded data.
        WeekColumns = m_maz.WeekCount(TWeekCount::ges);
        if (m_params.AllMazComplexes) {
            // Pairs of group code and column label, with K 1-7 and K 1-5 placed ahead of the
            // single complexes.
            static const char* const groups[][2] = {{"117", "1-7"}, {"115", "1-5"}, {"101", "1"}, {"102", "2"},
                                                    {"103", "3"},   {"104", "4"},   {"105", "5"}, {"106", "6"}};
            QList<QPair<QString, QString>> codes;
            for (const auto& g : groups)
                codes.append({QString::fromLatin1(g[0]), QString::fromLatin1(g[1])});
            AllMazComplexTables(TSeries::k_wh, codes);
        } else {
            // The exercise goes into the engine first and is then read back through Ueb().
            m_maz.SetUeb(m_params.Exercise);
            AllMazExerciseTables(m_maz.Ueb());
        }
    } else {
        weekTable();
    }
}

// --- the section analysis proper ------------------------------------------------------

void TIndividualanalyseReport::weekTable()
{
    m_page << kGridOpen;
    TMazObj* cmp = m_maz.Vergleich();

    // week numbers, competition and injury marks, week loads
    const TSeries heads[] = {TSeries::wo, TSeries::wklg, TSeries::bel};
    // Row 0 holds the labels and week numbers; rows 1 and 2 hold the own marks and loads from
    // heads[1] and heads[2], so heads[0] is never read.
    for (int r = 0; r < 3; ++r) {
        beginRow(QStringLiteral("n_fett"));
        Border = 0;
        cell(r == 0 ? QStringLiteral("TÜ") : QString());
        // The right border of the label column separates the row heads from the week cells.
        Border = sfRight;
        cell(r == 0 ? QStringLiteral("Wo.") : QString());
        Border = 0;
        if (r == 0) {
            for (const QString& week : WeekLabels(m_maz))
                cell(week);
        } else {
            ownSeriesCells(heads[r], QString(), 0);
        }
        Border = sfLeft;
        // Only the load row carries the markers 1) to 3) over the three key-figure columns; the
        // legend at the end of the table explains them.
        if (r == 2) {
            cell(QStringLiteral("1)"), QStringLiteral("k"));
            Border = 0;
            cell(QStringLiteral("2)"), QStringLiteral("k"));
            cell(QStringLiteral("3)"), QStringLiteral("k"));
        } else {
            cell(QString());
            Border = 0;
            emptyCells(2);
        }
        endRow();
    }
    // the comparison's marks and loads, when it is another macrocycle
    if (cmp && cmp->Mazid() != m_maz.Mazid()) {
        for (const TSeries key : {TSeries::wklg, TSeries::bel}) {
            beginRow(QStringLiteral("n"));
            Border = 0;
            cell(QString());
            Border = sfRight;
            cell(QString());
            Border = 0;
            while (cmp->NextValue(key, QString()))
                cell(html(cmp->ValueText(0)));
            Border = sfLeft;
            cell(QString());
            Border = 0;
            emptyCells(2);
            endRow();
        }
    }

    // Exercises that the comparison does not list are skipped, so that no row compares against
    // missing data.
    for (const QString& ex : m_maz.Uebliste()) {
        if (cmp && !cmp->Uebliste().contains(ex))
            continue;
        exerciseWeekRows(ex);
    }
    for (const char* code : kGroups)
        ComplexWeekRows(QString::fromLatin1(code));
    // Border goes back to 0 so that the legend and later tables start without borders.
    Border = 0;
    m_page << kGridClose;

    m_page << QStringLiteral("<FONT class=k>");
    m_page << QStringLiteral("<BR> Wh: 1) Gesamtumfang; 2) Wh pro Wo; 3) durchschnittl. Zuwachs von Woche zu Woche "
                             "(Regression)");
    m_page << QStringLiteral("<BR> Mhg: 1) max. Wo.-Mhg; 2) Abschnitts-Mhg; 3) durchschnittl. Zuwachs von Woche zu "
                             "Woche (Regression)");
    m_page << QStringLiteral("<BR> BW: 1) max. BW; 2) Mhg der 30 höchsten Versuche; 3) durchschnittl. Zuwachs von "
                             "Woche zu Woche (Regression)");
    m_page << QStringLiteral("<BR> SG: 1) durchschn. Satzgröße insges.; 2) durchschn. Satzgröße der 30 höchsten "
                             "Versuche; 3) Anzahl der ungültigen Versuche");
    m_page << QStringLiteral("</FONT>");
}

// Returns the top-border bit so that callers can combine it with sfLeft for the key-figure cells
// of the same row.
int TIndividualanalyseReport::startWeekRow(const QString& name, const QString& label, bool first)
{
    // the name (or an empty cell) and the row label; the first row of an
    // exercise or group has a line over all its cells
    const int top = first ? int(sfTop) : 0;
    beginRow(QStringLiteral("n"));
    Border = top;
    cell(first ? name : QString(), QStringLiteral("n_fett_left"));
    Border = top | sfRight;
    cell(label, QStringLiteral("n_right"));
    Border = top;
    return top;
}

void TIndividualanalyseReport::weekMeasureRow(const QString& name, const QString& label, TSeries key,
                                              const QString& param, int decimals, const TFigure (&figures)[3],
                                              bool first)
{
    const int top = startWeekRow(name, label, first);
    WeekSeriesCells(key, param, decimals);
    for (int i = 0; i < 3; ++i) {
        // Only the first key-figure cell gets a left border, which separates the weeks from the
        // figures.
        Border = top | (i == 0 ? int(sfLeft) : 0);
        KeyFigureCell(figures[i].figure, param, figures[i].decimals);
    }
    endRow();
}

void TIndividualanalyseReport::exerciseWeekRows(const QString& ex)
{
    // The padded name is printed only on the first row of the exercise, because each row helper
    // clears first once it has written its row.
    const QString name = QLatin1Char(' ') + ex + QLatin1Char(' ');
    bool first = true;
    auto measure = [&](const QString& label, TSeries key, int decimals, const TFigure (&figures)[3]) {
        weekMeasureRow(name, label, key, ex, decimals, figures, first);
        first = false;
    };

    // The repetition row is left out when the comparison is plan, so the exercise then begins with
    // its Mhg row.
    if (!comparisonIsPlan())
        measure(QStringLiteral("Wh"), TSeries::wh, 0, {{TKeyFigure::sumwh, 0}, {TKeyFigure::avgwh, 0}, {TKeyFigure::regwh, 1}});
    measure(QStringLiteral("Mhg"), TSeries::mhg, 0, {{TKeyFigure::maxmhg, 0}, {TKeyFigure::avgmhg, 0}, {TKeyFigure::regmhg, 1}});
    measure(QStringLiteral("BW"), TSeries::bw, -1, {{TKeyFigure::maxbw, -1}, {TKeyFigure::bw30, 0}, {TKeyFigure::regbw, 1}});

    // The set size row appears only when neither side is plan.
    if (!eitherIsPlan()) {
        const int top = startWeekRow(name, QStringLiteral("SG/Anz"), first);
        while (m_maz.NextValue(TSeries::bwsg_anz_ug, ex)) {
            const QString v = m_maz.ValueText(0);
            QString text;
            // Fields 1 to 3 of the week value hold set size, count and invalid attempts; for
            // example 4.2, 3 and 1 give "4.2/3/-1", while a count of 1 and no invalid attempts
            // give just "4.2"; an empty value leaves the cell empty.
            if (!v.isEmpty()) {
                text = ListField(v, 1);
                if (ListFieldInt(v, 2) > 1)
                    text += QLatin1Char('/') + ListField(v, 2);
                if (ListFieldInt(v, 3) > 0)
                    text += QStringLiteral("/-") + ListField(v, 3);
            }
            cell(text);
        }
        Border = top | sfLeft;
        cell(m_maz.KeyFigureText(TKeyFigure::avgsg, ex, 1));
        Border = top;
        cell(m_maz.KeyFigureText(TKeyFigure::sg30, ex, 1));
        cell(QLatin1Char('-') + m_maz.KeyFigureText(TKeyFigure::ug, ex, 0));
        endRow();
        first = false;
    }

    // Only exercises "1" and "3" get a competition row, fed from the snatch or the clean and jerk
    // series.
    if (ex == QLatin1String("1") || ex == QLatin1String("3")) {
        const bool snatch = ex == QLatin1String("1");
        const int top = startWeekRow(name, QStringLiteral("WK"), first);
        ownSeriesCells(snatch ? TSeries::wkrei : TSeries::wksto, QString(), 0);
        Border = top | sfLeft;
        cell(m_maz.KeyFigureText(snatch ? TKeyFigure::wkrei : TKeyFigure::wksto, QString(), 0), QStringLiteral("n_fett"));
        Border = top;
        // Exercise "3" also shows the wkzk figure; each branch fills the three figure columns,
        // with one or two empty cells.
        if (ex == QLatin1String("3")) {
            cell(m_maz.KeyFigureText(TKeyFigure::wkzk, QString(), 0), QStringLiteral("n_fett"));
            emptyCells(1);
        } else {
            emptyCells(2);
        }
        endRow();
    }
    Border = 0;
}

void TIndividualanalyseReport::ComplexWeekRows(const QString& code)
{
    // Hidden groups write no rows at all, the same rule that the summary uses.
    if (!complexShown(code))
        return;
    const int c = code.toInt();
    const QString name = ComplexName(code);
    bool first = true;
    auto row = [&](const QString& label, TSeries key, int decimals, const TFigure (&figures)[3]) {
        weekMeasureRow(name, label, key, code, decimals, figures, first);
        first = false;
    };
    row(QStringLiteral("Wh"), TSeries::k_wh, 0, {{TKeyFigure::sumk_wh, 0}, {TKeyFigure::avgk_wh, 0}, {TKeyFigure::regk_wh, 1}});
    if (!eitherIsPlan()) {
        row(QStringLiteral("MHG"), TSeries::k_mhg, 0, {{TKeyFigure::maxk_mhg, 0}, {TKeyFigure::avgk_mhg, 0}, {TKeyFigure::regk_mhg, 1}});
        row(QStringLiteral("t"), TSeries::k_t, 1, {{TKeyFigure::sumk_t, 0}, {TKeyFigure::avgk_t, 1}, {TKeyFigure::regk_t, 1}});
    }
    // The share rows appear only where they add something: the K 1-5 share for 1, 3 and 101 to
    // 105, and the K 1-7 share for every group except the combined groups 115 and 117.
    if (c == 1 || c == 3 || (c >= 101 && c <= 105))
        row(QStringLiteral("K 1-5"), TSeries::k_ant15, 0, {{TKeyFigure::maxk_ant15, 0}, {TKeyFigure::avgk_ant15, 0}, {TKeyFigure::regk_ant15, 1}});
    if (c != 115 && c != 117)
        row(QStringLiteral("K 1-7"), TSeries::k_ant17, 0, {{TKeyFigure::maxk_ant17, 0}, {TKeyFigure::avgk_ant17, 0}, {TKeyFigure::regk_ant17, 1}});
    Border = 0;
}

// --- the summary per exercise -----------------------------------------------------------

void TIndividualanalyseReport::summaryTables()
{
    Border = 0;
    // Two tables follow: the key figures per exercise, then the key figures per complex group.
    m_page << kGridOpen;
    m_page << QStringLiteral("<TR class=n_fett bgColor=#FFFFFF><TD rowspan=2> TÜ </TD><TD colspan=2>Anw</TD><TD "
                             "colspan=3>Wh</TD><TD colspan=4>Mhg</TD><TD colspan=6>BW</TD><TD colspan=10>BW/SG</TD></TR>");
    beginRow(QStringLiteral("n_fett"));
    // Together with the ten set size columns, these 15 headers make up the 25 columns of the spans
    // above (2+3+4+6+10).
    for (const char* h : {"ges", "Wo", "ges", "Wo", "Reg", "Ab", "Reg", "SG", "Max", "Ab", "30", "SG", "Max", "SG", "Reg"})
        cell(QString::fromLatin1(h));
    for (int n = 10; n >= 1; --n)
        cell(QString::number(n));
    endRow();

    static const TFigure columns[] = {{TKeyFigure::sumanw, 0}, {TKeyFigure::avganw, 1}, {TKeyFigure::sumwh, 0},  {TKeyFigure::avgwh, 0},   {TKeyFigure::regwh, 1},
                                      {TKeyFigure::avgmhg, 0}, {TKeyFigure::regmhg, 1}, {TKeyFigure::avgsg, 1},  {TKeyFigure::maxmhg, 0},  {TKeyFigure::avgbw, 0},
                                      {TKeyFigure::bw30, 0},   {TKeyFigure::sg30, 1},   {TKeyFigure::maxbw, -1}, {TKeyFigure::maxbwsg, 0}, {TKeyFigure::regbw, 1}};
    TMazObj* cmp = m_maz.Vergleich();
    for (const QString& ex : m_maz.Uebliste()) {
        beginRow(QStringLiteral("n"));
        cell(QLatin1Char(' ') + ex + QLatin1Char(' '), QStringLiteral("n_fett"));
        for (const TFigure& f : columns)
            KeyFigureCompareCell(f.figure, ex, f.decimals);
        // Set sizes run from 10 down to 1, each asked for with the parameter "exercise;n", for
        // example "1;10".
        for (int n = 10; n >= 1; --n) {
            const QString param = ex + QLatin1Char(';') + QString::number(n);
            const double own = m_maz.KeyFigure(TKeyFigure::bwsg, param);
            // Without a comparison the plain value is written; with one, the difference stands
            // above the own value only when both values exist, and a NaN own value leaves the cell
            // empty.
            if (!cmp) {
                cell(FloatToDezText(0, own), QStringLiteral("n"));
                continue;
            }
            QString text;
            if (!std::isnan(own)) {
                const double other = cmp->KeyFigure(TKeyFigure::bwsg, param);
                if (!std::isnan(other))
                    text = SignedHtml(1, own - other) + QStringLiteral("<BR>");
                text += FloatToDezText(0, own);
            }
            cell(text, QStringLiteral("k"));
        }
        endRow();
    }
    m_page << kGridClose;

    m_page << kGridOpen;
    m_page << QStringLiteral("<TR class=n_fett bgColor=#FFFFFF><TD rowspan=2>Komplex</TD><TD colspan=3 "
                             "width=100>Anw</TD><TD colspan=3 width=100>Wh</TD><TD colspan=4 width=100>Ant</TD><TD "
                             "colspan=3 width=100>t</TD><TD colspan=2 width=100>MHG</TD></TR>");
    beginRow(QStringLiteral("n_fett"));
    // The 15 headers line up with the 15 entries of the columns array in ComplexSummaryRow.
    for (const char* h :
         {"TÜ", "ges", "Wo", "ges", "Wo", "Reg", "K1-5", "Reg", "K1-7", "Reg", "ges", "Wo", "Reg", "Ab", "Reg"})
        cell(QString::fromUtf8(h));
    endRow();
    for (const char* code : kGroups)
        ComplexSummaryRow(QString::fromLatin1(code));
    m_page << kGridClose;
}

void TIndividualanalyseReport::ComplexSummaryRow(const QString& code)
{
    // Same visibility rule as the week rows, so both tables list the same groups.
    if (!complexShown(code))
        return;
    static const TFigure columns[] = {{TKeyFigure::anzk_ueb, 0},  {TKeyFigure::sumk_anw, 0},   {TKeyFigure::avgk_anw, 1},   {TKeyFigure::sumk_wh, 0},
                                      {TKeyFigure::avgk_wh, 0},   {TKeyFigure::regk_wh, 1},    {TKeyFigure::avgk_ant15, 0}, {TKeyFigure::regk_ant15, 1},
                                      {TKeyFigure::avgk_ant17, 0}, {TKeyFigure::regk_ant17, 1}, {TKeyFigure::sumk_t, 0},     {TKeyFigure::avgk_t, 1},
                                      {TKeyFigure::regk_t, 1},    {TKeyFigure::avgk_mhg, 0},   {TKeyFigure::regk_mhg, 1}};
    beginRow(QStringLiteral("n"));
    cell(ComplexName(code), QStringLiteral("n_fett_left"));
    for (const TFigure& f : columns)
        KeyFigureCompareCell(f.figure, code, f.decimals);
    endRow();
}

void BuildReportBody(const TIndividualanalyseParams& params, const TPageSettings&, TReportSession& session,
                     QStringList& page)
{
    // The engine comes from the session and is owned here, so it lives exactly as long as the
    // build; the page settings are not used.
    const std::unique_ptr<TMazObj> maz = session.NewEngine();
    TIndividualanalyseReport(params, *maz, session, page).Build();
}
