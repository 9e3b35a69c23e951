#include "laststufen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A character's code, of a text or of a column's bytes.
unsigned codeOf(QChar c)
{
    return c.unicode();
}

unsigned codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

// Leading digits of a fixed-width field, as the server reads a number from
// text: "0800" is 800, " 12" or "x" is 0, "1a" is 1.
template <class TChar>
int fieldValue(const TChar* text, int length, int from, int width)
{
    int v = 0;
    for (int i = from; i < from + width && i < length; ++i) {
        const unsigned c = codeOf(text[i]);
        if (c < '0' || c > '9')
            break;
        v = v * 10 + int(c - '0');
    }
    return v;
}

template <class TChar>
QVector<TLoadStep> decodeSteps(const TChar* text, int length)
{
    QVector<TLoadStep> steps;
    const int n = (length + 1) / 10;
    steps.reserve(n);
    for (int k = 0; k < n; ++k) {
        const int at = 10 * k;
        if (at + 9 > length)
            break;
        steps.append(TLoadStep{fieldValue(text, length, at, 4), fieldValue(text, length, at + 4, 2),
                               fieldValue(text, length, at + 6, 2), fieldValue(text, length, at + 8, 1)});
    }
    return steps;
}

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Decimal rounding of a non-negative quotient num/den to tenths, halves up,
// as the server rounds decimal values.
double tenthsHalfUp(qint64 num, qint64 den)
{
    // num/den in tenths -> round(num*1/den) with halves up
    const qint64 q = (2 * num + den) / (2 * den);
    return double(q) / 10.0;
}

}  // namespace

int LoadStepCount(const QString& text)
{
    return (int(text.size()) + 1) / 10;
}

QString LoadStepText(const TLoadStep& step)
{
    return padded(step.kg, 4) + padded(step.sg, 2) + padded(step.anz, 2) + QString::number(step.ug % 10);
}

QString EncodeLoadSteps(const QVector<TLoadStepEdit>& edits)
{
    QStringList parts;
    // Each field is bounded to its width: a wider number would push its
    // digits into the next field and the step would read back as another.
    const auto field = [](double v, double max) { return std::isnan(v) ? 0.0 : qBound(0.0, RoundHalfEven(v), max); };
    for (const TLoadStepEdit& e : edits) {
        const double kg = std::isnan(e.kg) ? 0 : e.kg;
        const double sg = field(e.sg, 99);
        const double anz = field(e.anz, 99);
        const double ug = field(e.ug, 9);
        if (RoundHalfEven(kg) < 1 || sg < 1 || anz < 1)
            continue;
        TLoadStep s;
        s.kg = int(field(kg * 10, 9999));
        s.sg = int(sg);
        s.anz = int(anz);
        s.ug = int(ug);
        parts << LoadStepText(s);
    }
    return parts.join(QLatin1Char(';'));
}

QVector<TLoadStep> DecodeLoadSteps(const QString& text)
{
    return decodeSteps(text.constData(), int(text.size()));
}

QVector<TLoadStep> DecodeLoadSteps(const char* text, int length)
{
    return decodeSteps(text, length);
}

QString RescaleLoadSteps(const QString& text, const std::function<int(int)>& scale)
{
    QString out = text;
    const int n = LoadStepCount(text);
    for (int k = 0; k < n; ++k) {
        const int at = 10 * k;
        if (at + 4 > out.size())
            break;
        const int w = scale(fieldValue(text.constData(), int(text.size()), at, 4));
        if (w < 0 || w > 9999)
            continue;
        out.replace(at, 4, padded(w, 4));
    }
    return out;
}

QString ScaleLoadSteps(const QString& text, double ratio, int stepTenths)
{
    if (stepTenths <= 0)
        stepTenths = 10;
    // a ratio without a value (or one that makes every weight unwritable)
    // leaves the text as it is
    if (!std::isfinite(ratio))
        return text;
    return RescaleLoadSteps(text, [ratio, stepTenths](int k) {
        const double w = std::trunc(double(k) * ratio / double(stepTenths)) * stepTenths;
        return w < 0 || w > 9999 ? -1 : int(w);
    });
}

QString LoadStepSetText(const TLoadStep& step)
{
    QString t = QString::number(step.sg);
    if (step.anz > 1)
        t += QLatin1Char('/') + QString::number(step.anz);
    if (step.ug > 0)
        t += QStringLiteral("/-") + QString::number(step.ug);
    return t;
}

TLoadStepSummary LoadStepSummary(const QString& text, TSummaryVariant variant)
{
    return LoadStepSummary(DecodeLoadSteps(text), variant);
}

namespace {

// Text comparison of two numbers' decimal digits ("9" above "10", "3" below
// "31"), as the key's fields compare; the fields of the notation (0 to 99)
// by a table of their ranks.
int compareDigits(int a, int b)
{
    static const struct TRanks {
        int rank[100];
        TRanks()
        {
            char texts[100][4];
            int order[100];
            for (int i = 0; i < 100; ++i) {
                std::snprintf(texts[i], sizeof texts[i], "%d", i);
                order[i] = i;
            }
            std::sort(order, order + 100, [&](int x, int y) { return std::strcmp(texts[x], texts[y]) < 0; });
            for (int r = 0; r < 100; ++r)
                rank[order[r]] = r;
        }
    } ranks;
    if (a == b)
        return 0;
    if (a >= 0 && a < 100 && b >= 0 && b < 100)
        return ranks.rank[a] < ranks.rank[b] ? -1 : 1;
    char x[16], y[16];
    std::snprintf(x, sizeof x, "%d", a);
    std::snprintf(y, sizeof y, "%d", b);
    return std::strcmp(x, y) < 0 ? -1 : 1;
}

// The order of the best-set keys "weight#SG#ANZ[#UG]" of two steps; the
// weight part is the weight plus 100 kg (tenths: with one decimal, else cut
// to whole kilograms). Below 900 kg it has three digits before the point and
// compares as a number; beyond, as its text.
int compareKeys(const TLoadStep& a, const TLoadStep& b, bool tenths, bool withUg)
{
    const int wa = 1000 + a.kg, wb = 1000 + b.kg;
    const int wholeA = wa / 10, wholeB = wb / 10;
    const int ka = tenths ? wa : wholeA, kb = tenths ? wb : wholeB;
    if (ka != kb) {
        if ((wholeA >= 1000) == (wholeB >= 1000))
            return ka < kb ? -1 : 1;
        if (!tenths)
            return compareDigits(ka, kb);
        char x[24], y[24];
        std::snprintf(x, sizeof x, "%d.%d", wholeA, wa % 10);
        std::snprintf(y, sizeof y, "%d.%d", wholeB, wb % 10);
        return std::strcmp(x, y) < 0 ? -1 : 1;
    }
    if (const int c = compareDigits(a.sg, b.sg))
        return c;
    if (const int c = compareDigits(a.anz, b.anz))
        return c;
    return withUg ? compareDigits(a.ug, b.ug) : 0;
}

}  // namespace

void TStepAggregate::Add(const TLoadStep& step)
{
    const int reps = step.ValidReps();
    if (reps <= 0)
        return;
    m_wh += reps;
    m_sets += step.anz;
    m_weighted += qint64(step.kg) * reps;
    if (m_steps++ == 0) {
        m_bw = m_set = m_ug = step;
        return;
    }
    if (compareKeys(step, m_bw, true, false) > 0)
        m_bw = step;
    if (compareKeys(step, m_set, false, false) > 0)
        m_set = step;
    if (compareKeys(step, m_ug, false, true) > 0)
        m_ug = step;
}

double TStepAggregate::Bw() const
{
    if (m_steps == 0)
        return NaN;
    // the key's weight text read as a number, less 100
    return double(1000 + m_bw.kg) / 10.0 - 100.0;
}

TLoadStepSummary LoadStepSummary(const QVector<TLoadStep>& steps, TSummaryVariant variant)
{
    TLoadStepSummary r;
    qint64 weighted = 0;  // tenths of a kilogram times repetitions
    const int n = int(steps.size());

    if (variant == TSummaryVariant::Engine) {
        // the weekly aggregate of the analysis engine over this entry alone
        TStepAggregate a;
        for (int i = 0; i < n; ++i) {
            const TLoadStep& s = steps[i];
            a.Add(s);
            if (s.ValidReps() > 0 && (r.bwStep < 0 || s.kg > steps[r.bwStep].kg))
                r.bwStep = i;
        }
        if (a.Wh() > 0) {
            r.wh = int(a.Wh());
            r.sets = int(a.Sets());
            r.t = double(a.Weighted()) / 10.0;
            r.mhg = tenthsHalfUp(a.Weighted(), a.Wh());
            r.bw = a.Bw();
            r.bwsg = a.BestSg();
            r.bwsganz = a.BestAnz();
            r.bwug = a.BestUg();
            r.whText = QString::number(r.wh);
            r.mhgText = QString::number(qint64(RoundHalfEven(r.mhg)));
            r.bwText = QString::number(qint64(std::floor(r.bw)));
            TLoadStep best{0, r.bwsg, r.bwsganz, r.bwug};
            r.setText = LoadStepSetText(best);
        }
        return r;
    }

    for (int i = 0; i < n; ++i) {
        const TLoadStep& s = steps[i];
        int reps;
        bool bwCandidate;
        if (variant == TSummaryVariant::EntryRow) {
            if (RoundHalfEven(s.kg / 10.0) < 1 || s.sg < 1 || s.anz < 1)
                continue;
            reps = s.ValidReps();
            bwCandidate = s.ug < s.Reps();
        } else {
            reps = s.Reps();
            bwCandidate = variant == TSummaryVariant::History || s.ug < s.Reps();
        }
        r.wh += reps;
        r.sets += s.anz;
        weighted += qint64(s.kg) * reps;
        if (bwCandidate && (r.bwStep < 0 || s.kg > steps[r.bwStep].kg)) {
            r.bwStep = i;
            r.bw = s.kg / 10.0;
        }
    }
    r.t = double(weighted) / 10.0;
    if (r.wh >= 1)
        r.mhg = double(weighted) / 10.0 / double(r.wh);
    if (r.bwStep >= 0) {
        const TLoadStep& b = steps[r.bwStep];
        r.bwsg = b.sg;
        r.bwsganz = b.anz;
        r.bwug = b.ug;
        r.setText = LoadStepSetText(b);
    }
    r.whText = QString::number(r.wh);
    switch (variant) {
    case TSummaryVariant::EntryRow:
        r.mhgText = r.wh < 1 ? QStringLiteral("0") : FloatToDezText(0, r.mhg);
        r.bwText = FloatToDezText(-1, r.bw);
        break;
    case TSummaryVariant::WeekBox:
        r.mhgText = FloatToDezText(0, r.mhg);
        r.bwText = FloatToDezText(-1, r.bw);
        break;
    default:
        r.mhgText = FloatToDezText(0, r.mhg);
        r.bwText = FloatToDezText(0, r.bw);
        break;
    }
    return r;
}
