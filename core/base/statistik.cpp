/*
 * Keeps named series as two parallel lists: m_names holds the upper-cased names and m_series holds
 * the values at the same index. Add creates a series with its first value. Count, Mean and Slope
 * look a name up through indexOf and treat a missing series as empty.
 */
#include "statistik.h"

#include "numbers.h"

void TStatistikObj::Clear()
{
    m_names.clear();
    m_series.clear();
}

int TStatistikObj::indexOf(const QString& name) const
{
    // Upper-casing the name on lookup makes "x" and "X" the same series; -1 means no such series.
    return int(m_names.indexOf(name.toUpper()));
}

void TStatistikObj::Add(const QString& name, double value)
{
    int i = indexOf(name);
    if (i < 0) {
        // The name and its empty series are appended together, so the two lists stay aligned.
        m_names << name.toUpper();
        m_series.emplace_back();
        i = int(m_names.size()) - 1;
    }
    m_series[size_t(i)].emplace_back(value);
}

void TStatistikObj::AddPoint(double x, double y)
{
    Add(QStringLiteral("x"), x);
    Add(QStringLiteral("y"), y);
}

int TStatistikObj::Count(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? 0 : int(m_series[size_t(i)].size());
}

double TStatistikObj::Mean(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0 || m_series[size_t(i)].empty())
        return 0;
    double sum = 0;
    for (const TRealObj& v : m_series[size_t(i)])
        sum += v.Value();
    return sum / double(m_series[size_t(i)].size());
}

QString TStatistikObj::MeanText(const QString& name, int decimals) const
{
    if (Count(name) == 0)
        return QString();
    return FloatToDezText(decimals, Mean(name));
}

double TStatistikObj::Slope(const QString& xName, const QString& yName)
{
    QString xn = xName;
    // The positions 1..n are added to any values already under "x"; the counts then differ and the
    // slope comes out 0.
    if (xn.isEmpty()) {
        const int n = Count(yName);
        for (int k = 1; k <= n; ++k)
            Add(QStringLiteral("x"), k);
        xn = QStringLiteral("x");
    }
    const int xi = indexOf(xn);
    const int yi = indexOf(yName);
    if (xi < 0 || yi < 0)
        return 0;
    const std::vector<TRealObj>& xs = m_series[size_t(xi)];
    const std::vector<TRealObj>& ys = m_series[size_t(yi)];
    if (xs.size() != ys.size())
        return 0;
    const size_t n = xs.size();
    if (n < 2)
        return 0;
    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (size_t k = 0; k < n; ++k) {
        const double x = xs[k].Value(), y = ys[k].Value();
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
    }
    // With x 1, 2, 3 and y 2, 4, 6: sx 6, sxx 14, sy 12 and sxy 28 give num 4 and den 2, so the
    // slope is 2.
    const double num = sxy - sx * sy / double(n);
    const double den = sxx - sx * sx / double(n);
    // den is 0 when all x are equal, and then there is no slope.
    return den > 0 ? num / den : 0;
}
