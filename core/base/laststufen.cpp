#include "laststufen.h"

#include <cmath>

namespace {

// Leading digits of a fixed-width field, as the server reads a number from
// text: "0800" is 800, " 12" or "x" is 0, "1a" is 1.
int fieldValue(const QString& text, int from, int width)
{
    int v = 0;
    for (int i = from; i < from + width && i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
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
    QVector<TLoadStep> steps;
    const int n = LoadStepCount(text);
    steps.reserve(n);
    for (int k = 0; k < n; ++k) {
        const int at = 10 * k;
        if (at + 9 > text.size())
            break;
        TLoadStep s;
        s.kg = fieldValue(text, at, 4);
        s.sg = fieldValue(text, at + 4, 2);
        s.anz = fieldValue(text, at + 6, 2);
        s.ug = fieldValue(text, at + 8, 1);
        steps << s;
    }
    return steps;
}

QString RescaleLoadSteps(const QString& text, const std::function<int(int)>& scale)
{
    QString out = text;
    const int n = LoadStepCount(text);
    for (int k = 0; k < n; ++k) {
        const int at = 10 * k;
        if (at + 4 > out.size())
            break;
        const int w = scale(fieldValue(text, at, 4));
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

void TStepAggregate::Add(const TLoadStep& step)
{
    const int reps = step.ValidReps();
    if (reps <= 0)
        return;
    ++m_steps;
    m_wh += reps;
    m_sets += step.anz;
    m_weighted += qint64(step.kg) * reps;
    // the weight plus 100 kg, three digits before the point for every weight
    // below 900 kg, so that the text order is the weight order
    const int shifted = 1000 + step.kg;
    const QByteArray whole = QByteArray::number(shifted / 10);
    const QByteArray set = '#' + QByteArray::number(step.sg) + '#' + QByteArray::number(step.anz);
    const QByteArray bwKey = whole + '.' + char('0' + shifted % 10) + set;
    if (m_steps == 1 || bwKey > m_bwKey)
        m_bwKey = bwKey;
    const QByteArray setKey = whole + set;
    if (m_steps == 1 || setKey > m_setKey) {
        m_setKey = setKey;
        m_bestSg = step.sg;
        m_bestAnz = step.anz;
    }
    const QByteArray ugKey = setKey + '#' + QByteArray::number(step.ug);
    if (m_steps == 1 || ugKey > m_ugKey) {
        m_ugKey = ugKey;
        m_bestUg = step.ug;
    }
}

double TStepAggregate::Bw() const
{
    if (m_steps == 0)
        return NaN;
    return m_bwKey.left(m_bwKey.indexOf('#')).toDouble() - 100.0;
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
