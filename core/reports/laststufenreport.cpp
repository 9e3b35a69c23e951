// The load-level analysis of one exercise: one row per weight, heaviest
// first, with the repetitions per week, the running total from the heaviest
// weight down and subtotals per intensity band, then the exercise's weekly
// measures with their key figures.

#include "individualanalysereport.h"

#include "mazobj.h"
#include "numbers.h"
#include "html.h"

#include <cmath>

namespace {

// A share of the total as cell text; empty when there is no total, so an
// exercise with weights but no valid repetition shows no "inf" or "nan".
QString share(double part, int total)
{
    // For example, a part of 150 repetitions out of a total of 600 gives "25%".
    if (total <= 0)
        return QString();
    return FloatToDezText(0, part / total * 100) + QLatin1Char('%');
}

}  // namespace

bool TIndividualanalyseReport::BandEnds(double p, double next)
{
    // For example, 92.4 rounds to 92 and 89.6 rounds to 90: both fall in the 5 per cent band 90 to
    // 94, so false is returned. For 85 followed by 78, the 10 per cent bands are 8 and 7, so true
    // is returned.
    const int P = int(RoundHalfEven(p));
    const int N = int(RoundHalfEven(next));
    // bands of 5 per cent from 90 on, of 10 per cent below
    if (P > 89)
        return N / 5 != P / 5;
    return N / 10 != P / 10;
}

void TIndividualanalyseReport::LoadLevelAnalysis()
{
    const QString ex = m_params.LoadLevelExercise;
    m_maz.SetUeb(ex);
    const QString target = m_maz.TargetText(ex);
    // R is the reference weight that counts as 100 per cent: 100 kg when the target is given in
    // kg, and otherwise the target's number.
    const double R = target == QLatin1String("kg") ? 100.0 : TextToFloat(target);
    // T, the exercise's total repetitions, is the base of both share columns.
    const int T = m_maz.KeyFigureInt(TKeyFigure::sumwh, ex);
    const QString sectionBezug = m_params.Reference;

    // title
    m_page << QStringLiteral("<CENTER><TABLE class=border_1_1 border=0 cellspacing=1 cellpadding=4 width=450>");
    m_page << QStringLiteral("<TR><TD class=g_fett>Laststufenanalyse TÜ ") + HtmlText(ex) + QStringLiteral("</TD></TR>");
    m_page << QStringLiteral("<TR><TD class=n_fett>") + m_maz.FullName().toHtmlEscaped() + QStringLiteral("</TD></TR>");
    QString period = m_maz.MazTitle().toHtmlEscaped() + QStringLiteral(" (") + m_maz.DataKindText() + QLatin1Char(' ');
    // Apart from the ITP, the title also shows the K1-7 week count over all weeks of the cycle.
    if (m_maz.DataKindText() != QLatin1String("ITP"))
        period += QString::number(m_maz.WeekCount(TWeekCount::k17)) + QLatin1Char('/')
            + QString::number(m_maz.WeekCount(TWeekCount::ges)) + QStringLiteral(" Wochen ");
    period += FloatToDezText(1, R) + QStringLiteral("kg=100%)");
    m_page << QStringLiteral("<TR><TD class=n_fett>") + period + QStringLiteral("</TD></TR>");
    m_page << QStringLiteral("</TABLE></CENTER>");

    m_page << QStringLiteral("<BR><CENTER><TABLE bgColor=#000000 cellspacing=1 cellpadding=1>");

    // the five trailing cells, the first with a line on its left, the last on its right
    auto trailing = [&](int lines, const QString (&texts)[5], const QString (&classes)[5]) {
        for (int i = 0; i < 5; ++i) {
            // Each of the five trailing cells takes the row's line flags, with a left line on the
            // first cell and a right line on the fifth, so the five cells form a framed block.
            Border = lines | (i == 0 ? int(sfLeft) : 0) | (i == 4 ? int(sfRight) : 0);
            cell(texts[i], classes[i]);
        }
    };
    const QString none[5];

    // header rows
    const struct {
        const char* label;
        TSeries key;
    } heads[] = {{"Woche", TSeries::wo}, {"WK/LG", TSeries::wklg}, {"Last", TSeries::bel}};
    // Three header rows are written, with a top line only on the first: the week labels, then the
    // engine's own WK/LG and load series.
    for (int r = 0; r < 3; ++r) {
        const int top = r == 0 ? int(sfTop) : 0;
        beginRow(QStringLiteral("n_fett"));
        Border = top | sfLeft | sfRight;
        cell(QString::fromLatin1(heads[r].label), QString(), QStringLiteral("colspan=2"));
        Border = top;
        if (r == 0) {
            for (const QString& week : WeekLabels(m_maz))
                cell(week);
        } else {
            ownSeriesCells(heads[r].key, QString(), 0);
        }
        trailing(top, none, none);
        endRow();
    }

    // weight rows
    QStringList weights;
    m_maz.DistinctWeights(weights, ex);
    // C is the running total from the heaviest weight down, and B is the subtotal of the current
    // band. bandStart gives the first row, and each row after a band ends, a top line.
    double C = 0, B = 0;
    bool bandStart = true;
    const QString fett = QStringLiteral("n_fett");
    for (int i = 0; i < weights.size(); ++i) {
        const int w = weights[i].toInt();
        // Weights are held in tenths of a kilogram. For example, w = 1150 with R = 130 shows
        // "115kg" and 1150 / 130 * 10 = 88.46, which prints as "88%". The integer division by 10
        // drops the tenth, so 1125 shows as "112kg".
        const double p = w / R * 10;
        const int top = bandStart ? int(sfTop) : 0;
        beginRow(QStringLiteral("n_fett"));
        Border = top | sfLeft;
        cell(QString::number(w / 10) + QStringLiteral("kg"), QStringLiteral("n"));
        Border = top | sfRight;
        cell(FloatToDezText(0, p) + QLatin1Char('%'), QStringLiteral("n"));
        Border = top;
        const QString param = ex + QLatin1Char(';') + QString::number(w);
        while (m_maz.NextValue(TSeries::kg_wh_sg, param)) {
            const QString v = m_maz.ValueText(0);
            // A week with "0/0" for this weight is left blank.
            cell(v == QLatin1String("0/0") ? QString() : v, QStringLiteral("n"));
        }
        const double sum = m_maz.KeyFigure(TKeyFigure::sumsg, param);
        const double maxSet = m_maz.KeyFigure(TKeyFigure::maxsg, param);
        // A NaN sum is kept out of both totals.
        if (!std::isnan(sum)) {
            C += sum;
            B += sum;
        }
        const bool last = i + 1 == weights.size();
        // The last weight always ends its band. The short circuit keeps weights[i + 1] from being
        // read past the end.
        const bool ends = last || BandEnds(p, weights[i + 1].toInt() / R * 10);
        QString texts[5] = {FloatToDezText(0, sum) + QLatin1Char('/') + FloatToDezText(0, maxSet),
                            FloatToDezText(0, C), share(C, T)};
        QString classes[5];
        // Where a band ends, its subtotal and share are shown bold in the fourth and fifth cells,
        // and B restarts at zero for the next band.
        if (ends) {
            texts[3] = FloatToDezText(0, B);
            texts[4] = share(B, T);
            classes[3] = classes[4] = fett;
            B = 0;
        }
        trailing(top, texts, classes);
        endRow();
        bandStart = ends;
    }

    // the exercise's measures; the kilogram rows without reference, the
    // per-cent rows with the section's reference (both engines alike, so a
    // comparison compares like with like)
    auto setBezug = [&](const QString& b) {
        // The reference is set on the comparison engine too, so both columns are measured against
        // the same reference.
        m_maz.SetBezug(b);
        if (m_maz.Vergleich())
            m_maz.Vergleich()->SetBezug(b);
    };
    // Each measure row gives a two-column label, the weekly series, and then exactly five
    // key-figure cells. emptyFirst shifts the figures right by one, and unused cells are filled
    // with blanks. For example, the SG row reads: blank, avgsg, regsg, blank, blank.
    auto measure = [&](const QString& label, TSeries key, int decimals, bool emptyFirst,
                       const std::vector<TFigure>& figures, int lines) {
        beginRow(QStringLiteral("n"));
        Border = lines | sfLeft | sfRight;
        cell(label, QStringLiteral("n_fett_right"), QStringLiteral("colspan=2"));
        Border = lines;
        WeekSeriesCells(key, ex, decimals);
        int col = 0;
        auto nextBorder = [&] {
            Border = lines | (col == 0 ? int(sfLeft) : 0) | (col == 4 ? int(sfRight) : 0);
            ++col;
        };
        if (emptyFirst) {
            nextBorder();
            cell(QString());
        }
        for (const TFigure& f : figures) {
            nextBorder();
            KeyFigureCell(f.figure, ex, f.decimals);
        }
        while (col < 5) {
            nextBorder();
            cell(QString());
        }
        endRow();
    };
    const std::vector<TFigure> wh = {{TKeyFigure::sumwh, 0}, {TKeyFigure::avgwh, 0}, {TKeyFigure::regwh, 1}};
    const std::vector<TFigure> sg = {{TKeyFigure::avgsg, 1}, {TKeyFigure::regsg, 1}};
    const std::vector<TFigure> mhg = {{TKeyFigure::maxmhg, 0}, {TKeyFigure::avgmhg, 0}, {TKeyFigure::regmhg, 1}};
    const std::vector<TFigure> bw = {{TKeyFigure::maxbw, -1}, {TKeyFigure::bw30, 0}, {TKeyFigure::regbw, 1}};
    measure(QStringLiteral("Wh"), TSeries::wh, 0, false, wh, sfTop);
    measure(QStringLiteral("SG"), TSeries::avgsg, 1, true, sg, 0);
    // SetBezug is state kept by the engine, so each row depends on the call before it. The
    // kilogram and per-cent rows must stay interleaved with their SetBezug calls, and the engines
    // are left holding the section's reference.
    setBezug(QStringLiteral("I"));
    measure(QStringLiteral("Mhg"), TSeries::mhg, 0, false, mhg, 0);
    setBezug(sectionBezug);
    measure(QStringLiteral("%"), TSeries::mhg, 0, false, mhg, 0);
    setBezug(QStringLiteral("I"));
    measure(QStringLiteral("BW"), TSeries::bw, -1, false, bw, 0);
    setBezug(sectionBezug);
    measure(QStringLiteral("%"), TSeries::bw, -1, false, bw, sfBottom);
    // Border is reset so that later cell writers start without lines.
    Border = 0;

    m_page << QStringLiteral("</TABLE></CENTER>");
}
