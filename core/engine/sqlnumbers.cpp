/*
 * Implements the header's server-style numbers. An exact value is an __int128 fraction together
 * with the number of decimals it prints; a double keeps either fixed decimals or the shortest
 * form. Text and Value round the fraction half away from zero to its decimals, while Compare uses
 * the full quotient. The operators stay exact only when both sides are exact; otherwise they go
 * through Compare's doubles. TSqlSum and TSqlMax fold values in call order and skip NULLs.
 */
#include "sqlnumbers.h"

#include <QByteArray>
#include <QLocale>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Parts at or below 2^80 are kept unreduced; gcd runs only beyond that.
constexpr __int128 kReduceFrom = __int128(1) << 80;

// A count of zero or below gives 1.
__int128 pow10i(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n / d rounded half away from zero (d > 0).
__int128 divideHalfAway(__int128 n, __int128 d)
{
    const bool negative = n < 0;
    const __int128 m = negative ? -n : n;
    // Computes floor(m/d + 1/2): 5/2 gives (10+2)/4 = 3, and -5/2 gives -3.
    const __int128 q = (2 * m + d) / (2 * d);
    return negative ? -q : q;
}

__int128 gcd(__int128 a, __int128 b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    // Both parts zero gives 1, so dividing by the result is always defined.
    return a == 0 ? 1 : a;
}

QString int128Text(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    const bool negative = v < 0;
    QString digits;
    while (v != 0) {
        const int d = int(v % 10);
        // Works digit by digit on the negative value itself, negating each remainder, so the value
        // is never negated as a whole.
        digits.prepend(QChar('0' + (negative ? -d : d)));
        v /= 10;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// The units of the printed value: the exact value rounded to its decimals.
__int128 printedUnits(__int128 num, __int128 den, int scale)
{
    // For 1/3 at four decimals, 10000/3 rounds to 3333 units, printed as 0.3333.
    return divideHalfAway(num * pow10i(scale), den);
}

}  // namespace

TSqlNum TSqlNum::ratio(__int128 num, __int128 den, int scale)
{
    // The sign moves into the numerator, keeping the denominator positive.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // reduced only when the parts grow large: the engine's values are small
    if (den > kReduceFrom || num > kReduceFrom || num < -kReduceFrom) {
        const __int128 g = gcd(num, den);
        num /= g;
        den /= g;
    }
    TSqlNum n;
    n.m_kind = kExact;
    n.m_num = num;
    n.m_den = den;
    n.m_scale = scale;
    return n;
}

TSqlNum TSqlNum::Int(qint64 v)
{
    TSqlNum n;
    n.m_kind = kExact;
    n.m_num = v;
    return n;
}

TSqlNum TSqlNum::Real(double v, int decimals)
{
    TSqlNum n;
    n.m_kind = kReal;
    n.m_real = v;
    // A request above kShortest is capped there and prints in the shortest form.
    n.m_decimals = std::min(decimals, int(kShortest));
    return n;
}

double TSqlNum::asDouble() const
{
    switch (m_kind) {
    case kExact:
        // as the program reads the printed digits: both parts exact as
        // doubles, so the one division rounds correctly
        return double(printedUnits(m_num, m_den, m_scale)) / double(pow10i(m_scale));
    case kReal:
        return m_real;
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

QString TSqlNum::Text() const
{
    switch (m_kind) {
    case kExact: {
        // For -1/8 at four decimals the units are -1250. The sign is printed apart, giving
        // "-0.1250", so the sign survives a zero integer part.
        const __int128 units = printedUnits(m_num, m_den, m_scale);
        if (m_scale == 0)
            return int128Text(units);
        const __int128 p = pow10i(m_scale);
        const __int128 a = units < 0 ? -units : units;
        return (units < 0 ? QStringLiteral("-") : QString()) + int128Text(a / p) + QLatin1Char('.')
            + int128Text(a % p).rightJustified(m_scale, QLatin1Char('0'));
    }
    case kReal: {
        if (!std::isfinite(m_real))
            return QString();
        if (m_decimals >= kShortest)
            return QString::number(m_real, 'g', QLocale::FloatingPointShortest);
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", m_decimals, m_real);
        return QString::fromLatin1(buf);
    }
    default:
        return QString();
    }
}

double TSqlNum::Value() const
{
    if (m_kind == kReal && m_decimals < kShortest && std::isfinite(m_real)) {
        // printed with fixed decimals: the value of those digits
        char buf[400];
        // Reads back the fixed digits: 1/3 kept with two decimals gives 0.33, not the full double.
        std::snprintf(buf, sizeof buf, "%.*f", m_decimals, m_real);
        return std::strtod(buf, nullptr);
    }
    return asDouble();
}

double TSqlNum::Compare() const
{
    // The unrounded quotient: 1/3 at scale 4 prints 0.3333 but compares as 0.333….
    if (m_kind == kExact)
        return double(m_num) / double(m_den);
    return m_kind == kReal ? m_real : std::numeric_limits<double>::quiet_NaN();
}

TSqlNum operator+(const TSqlNum& a, const TSqlNum& b)
{
    if (a.IsNull() || b.IsNull())
        return TSqlNum();
    if (a.m_kind == TSqlNum::kExact && b.m_kind == TSqlNum::kExact) {
        // Equal denominators add the numerators directly; otherwise the parts are
        // cross-multiplied. The wider scale wins.
        if (a.m_den == b.m_den)
            return TSqlNum::ratio(a.m_num + b.m_num, a.m_den, std::max(a.m_scale, b.m_scale));
        return TSqlNum::ratio(a.m_num * b.m_den + b.m_num * a.m_den, a.m_den * b.m_den, std::max(a.m_scale, b.m_scale));
    }
    return TSqlNum::Real(a.Compare() + b.Compare(), std::max(a.decimals(), b.decimals()));
}

TSqlNum operator*(const TSqlNum& a, const TSqlNum& b)
{
    if (a.IsNull() || b.IsNull())
        return TSqlNum();
    if (a.m_kind == TSqlNum::kExact && b.m_kind == TSqlNum::kExact)
        return TSqlNum::ratio(a.m_num * b.m_num, a.m_den * b.m_den, a.m_scale + b.m_scale);
    return TSqlNum::Real(a.Compare() * b.Compare(), a.decimals() + b.decimals());
}

TSqlNum operator/(const TSqlNum& a, const TSqlNum& b)
{
    if (a.IsNull() || b.IsNull())
        return TSqlNum();
    if (a.m_kind == TSqlNum::kExact && b.m_kind == TSqlNum::kExact) {
        if (b.m_num == 0)
            return TSqlNum();
        // Division by an exact zero gives NULL. The quotient prints four more decimals than the
        // dividend, so 2/3 prints 0.6667.
        return TSqlNum::ratio(a.m_num * b.m_den, a.m_den * b.m_num, a.m_scale + 4);
    }
    // a decimal enters a double operation with all its digits
    const double d = b.Compare();
    if (d == 0)
        return TSqlNum();
    return TSqlNum::Real(a.Compare() / d, std::max(a.decimals(), b.decimals()) + 4);
}

TSqlNum TSqlNum::Round(int decimals) const
{
    switch (m_kind) {
    case kExact:
        // An exact value already printed with no more decimals is unchanged. Otherwise its units
        // are rounded half away from zero, so 2.5 gives 3, while a double 2.5 goes through rint to
        // 2.
        if (decimals >= m_scale)
            return *this;
        return ratio(printedUnits(m_num, m_den, decimals), pow10i(decimals), decimals);
    case kReal: {
        const double p = std::pow(10.0, decimals);
        const double scaled = m_real * p;
        // Keeps the value when scaling overflows to infinity.
        if (std::isinf(scaled))
            return Real(m_real, decimals);
        return Real(std::rint(scaled) / p, decimals);
    }
    default:
        return *this;
    }
}

TSqlNum TSqlNum::Floor() const
{
    switch (m_kind) {
    case kExact: {
        __int128 q = m_num / m_den;
        // Integer division truncates toward zero, so a negative value with a remainder steps down
        // one: -7/2 gives -4.
        if (m_num < 0 && q * m_den != m_num)
            --q;
        return ratio(q, 1, 0);
    }
    case kReal:
        return Real(std::floor(m_real), 0);
    default:
        return *this;
    }
}

void TSqlSum::Add(const TSqlNum& v)
{
    if (v.IsNull())
        return;
    // The first value is taken as it is, keeping its kind; later values add in call order.
    m_sum = m_count == 0 ? v : m_sum + v;
    ++m_count;
}

TSqlNum TSqlSum::Average() const
{
    if (m_count == 0)
        return TSqlNum();
    // The count enters as an exact integer.
    return m_sum / TSqlNum::Int(m_count);
}

void TSqlMax::Add(const TSqlNum& v)
{
    if (v.IsNull())
        return;
    // The comparison is strictly greater, so among equal values the first one added is kept, with
    // its kind and its printing.
    if (m_max.IsNull() || v.Compare() > m_max.Compare())
        m_max = v;
}

double SqlTextToDouble(const char* data, int length)
{
    int i = 0;
    // Skips blanks and the control characters tab to carriage return.
    while (i < length && (data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r')))
        ++i;
    const int start = i;
    if (i < length && (data[i] == '+' || data[i] == '-'))
        ++i;
    int digits = 0;
    while (i < length && data[i] >= '0' && data[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < length && data[i] == '.') {
        ++i;
        while (i < length && data[i] >= '0' && data[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // A text without digits, such as "Text", "-" or ".", reads as 0.
    if (digits == 0)
        return 0;
    if (i < length && (data[i] == 'e' || data[i] == 'E')) {
        int j = i + 1;
        if (j < length && (data[j] == '+' || data[j] == '-'))
            ++j;
        // An exponent is taken only when digits follow it: "1e" reads 1 and "2e3x" reads 2000.
        if (j < length && data[j] >= '0' && data[j] <= '9') {
            while (j < length && data[j] >= '0' && data[j] <= '9')
                ++j;
            i = j;
        }
    }
    // The copy ends in a terminating zero, so strtod reads only the parsed part.
    const QByteArray number(data + start, i - start);
    const double v = std::strtod(number.constData(), nullptr);
    // An overflow is clamped to the largest finite double, keeping its sign.
    if (std::isinf(v))
        return v < 0 ? -DBL_MAX : DBL_MAX;
    return v;
}
