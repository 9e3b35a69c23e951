#include "numbers.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- numbers -------------------------------------------------------------------

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    double r = std::floor(value);
    const double diff = value - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return r;
}

QString FloatToDezText(int decimals, double value)
{
    if (std::isnan(value))
        return QString();
    if (!std::isfinite(value))
        return QString();
    if (decimals < 0) {
        const double t = std::trunc(value);
        // beyond 64 bits the integer conversion is undefined; the digits of
        // the double are the value then
        if (std::fabs(t) >= 9.2e18)
            return QString::number(t, 'f', 0);
        return QString::number(static_cast<qint64>(t));
    }
    // Eight significant digits first, then rounded half away from zero to the
    // requested decimals on those digits, so that a value held in binary just
    // below a half (1,005 as 1,00499...) still rounds up.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7e", std::fabs(value));
    // buf: d.ddddddde[+-]xx
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 7);
    const int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    // value = 0.digits * 10^(exp10 + 1); digit i (0-based) has weight 10^(exp10 - i)
    // keep digits down to weight 10^-decimals
    const int keep = exp10 + 1 + decimals;  // digits of value * 10^decimals before its point
    QByteArray all;
    if (keep >= 0) {
        all = digits.left(keep);
        while (all.size() < keep)
            all.append('0');
        if (keep < digits.size() && digits[keep] >= '5') {
            int i = all.size() - 1;
            while (i >= 0 && all[i] == '9')
                all[i--] = '0';
            if (i >= 0)
                all[i] = char(all[i] + 1);
            else
                all.prepend('1');
        }
    }
    // all holds round(|value| * 10^decimals) as digits
    while (all.size() < decimals + 1)
        all.prepend('0');
    QByteArray intPart = all.left(all.size() - decimals);
    const QByteArray frac = all.right(decimals);
    while (intPart.size() > 1 && intPart[0] == '0')
        intPart.remove(0, 1);
    bool zero = true;
    for (char c : all)
        if (c != '0')
            zero = false;
    QString out;
    if (value < 0 && !zero)
        out += QLatin1Char('-');
    out += QString::fromLatin1(intPart);
    if (decimals > 0) {
        out += QLatin1Char(',');
        out += QString::fromLatin1(frac);
    }
    return out;
}

double TextToFloat(const QString& text)
{
    QString s = text.trimmed();
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        s[dot] = QLatin1Char(',');
    if (s.isEmpty())
        return 0.0;
    // only digits, one decimal comma, a sign and an exponent belong to a number
    for (const QChar c : s) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char(',') && c != QLatin1Char('-')
            && c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return 0.0;
    }
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    return (ok && std::isfinite(v)) ? v : 0.0;
}

int TextToInt(const QString& text)
{
    const double r = RoundHalfEven(TextToFloat(text));
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(r);
}

int StrToIntDef(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}
