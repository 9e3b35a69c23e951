/*
 * Shared helpers: work and graphics folders, ISO 8601 weeks written "ww/yyyy", dd.MM.yyyy dates,
 * numbers with a decimal comma, semicolon lists, a small painter wrapper, timing, program paths
 * and Windows-1252 text. Most parsers answer bad input with 0, an empty or invalid value, or the
 * current time instead of an error.
 */
#include "kvr_unit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>

QString WorkDir;
QString GrafikUrl;
TIniFile* IniFile = nullptr;

void SetWorkDir(const QString& dir)
{
    // A trailing separator is ensured so file names can be appended. GrafikUrl uses forward
    // slashes only, e.g. C:\x gives C:/x/Grafik/.
    WorkDir = dir;
    if (!WorkDir.endsWith(QLatin1Char('/')) && !WorkDir.endsWith(QLatin1Char('\\')))
        WorkDir += QLatin1Char('/');
    GrafikUrl = WorkDir;
    GrafikUrl.replace(QLatin1Char('\\'), QLatin1Char('/'));
    GrafikUrl += QStringLiteral("Grafik/");
}

// --- weeks -------------------------------------------------------------------

QDate Week1Monday(int year)
{
    // Jan 1 on Monday to Thursday lies in week 1, so step back to its Monday; otherwise week 1
    // starts the next Monday. Jan 1 2021 is a Friday (5), and 8 - 5 = 3 gives Jan 4.
    const QDate jan1(year, 1, 1);
    const int dow = jan1.dayOfWeek();  // 1 Monday .. 7 Sunday
    if (dow <= 4)
        return jan1.addDays(1 - dow);
    return jan1.addDays(8 - dow);  // Friday +3, Saturday +2, Sunday +1
}

QString WeekOfDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    int year = date.year();
    const QDate m = Week1Monday(year);
    qint64 n;
    if (date >= m) {
        n = m.daysTo(date) / 7 + 1;
        // A count of 53 may really be week 1 of the next year: 31.12.2024 counts 53 from
        // 01.01.2024, but week 1 of 2025 starts on 30.12.2024, giving 01/2025.
        if (n == 53) {
            const QDate m2 = Week1Monday(year + 1);
            if (date >= m2) {
                n = m2.daysTo(date) / 7 + 1;
                year += 1;
            }
        }
    } else {
        // Days before week 1 belong to the previous year's last week: 01.01.2021 gives 53/2020.
        year -= 1;
        n = Week1Monday(year).daysTo(date) / 7 + 1;
    }
    return QStringLiteral("%1/%2").arg(n, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
}

QString WeekOfDate(const QDateTime& dateTime)
{
    return WeekOfDate(dateTime.date());
}

// Yields the Monday of the week at midnight. Any text it cannot read, such as "x/2020" or
// "54/2020", yields the current date and time instead.
QDateTime WeekToDate(const QString& week)
{
    const int slash = week.indexOf(QLatin1Char('/'));
    // the slash must stand after a one- or two-digit week
    if (slash != 1 && slash != 2)
        return QDateTime::currentDateTime();
    bool ok1 = false, ok2 = false;
    const int w = week.left(slash).toInt(&ok1);
    int y = week.mid(slash + 1, 4).toInt(&ok2);
    if (!ok1 || !ok2)
        return QDateTime::currentDateTime();
    // Two-digit years always mean 19xx, unlike StrToDate's split at 50: "5/21" is week 5 of 1921.
    if (y < 100)
        y += 1900;
    // weeks 1 to 53 only (53 of a year with 52 is the first of the next):
    // week 99 of 9999 would lie beyond the dates the database and every loop
    // over weeks can reach
    if (w < 1 || w > 53 || y < 1000)
        return QDateTime::currentDateTime();
    const QDate monday = Week1Monday(y).addDays(7 * (qint64(w) - 1));
    if (!monday.isValid())
        return QDateTime::currentDateTime();
    return QDateTime(monday, QTime(0, 0));
}

// --- dates -------------------------------------------------------------------

QString DateToStr(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString DateTimeToStr(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

QDate StrToDate(const QString& text)
{
    // Two-digit years below 50 mean 20xx and others 19xx, so 1.2.49 gives 01.02.2049 and 1.2.99
    // gives 1999. An impossible day such as 31.2.2020 gives an invalid date.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return QDate();
    bool ok[3];
    const int d = parts[0].toInt(&ok[0]);
    const int m = parts[1].toInt(&ok[1]);
    int y = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || parts[2].isEmpty())
        return QDate();
    if (parts[2].size() <= 2)
        y += (y < 50) ? 2000 : 1900;
    // four-digit years only: the database's dates end with 9999
    if (y < 1000 || y > 9999)
        return QDate();
    return QDate(y, m, d);
}

// --- numbers -------------------------------------------------------------------

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    double r = std::floor(value);
    const double diff = value - r;
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return r;
}

// Writes a decimal comma and exactly decimals fraction digits, without thousands separators. NaN
// and infinities give an empty text; negative decimals give an integer truncated toward zero.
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
    // 1.005 with two decimals prints 1.0050000e+00, so digits is 10050000, exp10 is 0 and keep is
    // 3. all becomes 100, and the next digit 5 makes it 101, written 1,01.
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
        // Places past the eight kept digits are zeros: 123456789 with no decimals gives 123456790.
        while (all.size() < keep)
            all.append('0');
        // With keep 0 the first digit alone decides: 0.006 with two decimals gives 0,01. A
        // negative keep leaves all empty, i.e. zero. Carries run left: 9.995 gives 999, then 1000,
        // written 10,00.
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
    // Keeps -0.001 with two decimals from printing -0,00.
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
    // Either '.' or ',' serves as the decimal separator, but only the first dot becomes a comma,
    // so a second dot or comma makes the text unreadable. Unreadable, empty or non-finite text
    // gives 0.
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
    // "2,5" gives 2 and "3,5" gives 4. Results outside the int range give 0, like unreadable text.
    const double r = RoundHalfEven(TextToFloat(text));
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(r);
}

int StrToIntDef(const QString& text, int def)
{
    bool ok = false;
    // Only plain integers are read: "2,5" or "1e3" yield def.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

// --- lists -------------------------------------------------------------------

int SepCount(QChar sep, const QString& text)
{
    // Any non-empty text has one field more than it has separators: "a;;b" has 3 and ";" has 2.
    if (text.isEmpty())
        return 0;
    return 1 + int(text.count(sep));
}

QString SepField(QChar sep, const QString& text, int n)
{
    // Fields count from 1. A number outside 1..count gives the same empty text as an empty field.
    if (n < 1 || n > SepCount(sep, text))
        return QString();
    return text.section(sep, n - 1, n - 1);
}

int SepFieldInt(QChar sep, const QString& text, int n)
{
    return StrToIntDef(SepField(sep, text, n), 0);
}

double SepFieldFloat(QChar sep, const QString& text, int n)
{
    return TextToFloat(SepField(sep, text, n));
}

int ListCount(const QString& list)
{
    return SepCount(QLatin1Char(';'), list);
}

QString ListField(const QString& list, int n, bool clamp)
{
    // With clamp, a number past the end reads the last field, so n 5 of "a;b" gives "b". An n
    // below 1 still gives an empty text.
    if (clamp)
        n = std::min(n, ListCount(list));
    return SepField(QLatin1Char(';'), list, n);
}

int ListFieldInt(const QString& list, int n, bool clamp)
{
    return StrToIntDef(ListField(list, n, clamp), 0);
}

double ListFieldFloat(const QString& list, int n, bool clamp)
{
    return TextToFloat(ListField(list, n, clamp));
}

bool InList(const QString& list, const QString& item)
{
    // An item with '*' loses its first star and matches any substring of the whole list,
    // separators included: "b*" and "*;c" both match "ab;c".
    const int star = item.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        QString rest = item;
        rest.remove(star, 1);
        return list.contains(rest);
    }
    const int n = ListCount(list);
    for (int i = 1; i <= n; ++i)
        if (ListField(list, i) == item)
            return true;
    return false;
}

// --- drawing -------------------------------------------------------------------

void TCanvas::LineTo(int x, int y)
{
    // The end point becomes the next start, so successive calls join into one path.
    Painter->drawLine(PenPos, QPoint(x, y));
    PenPos = QPoint(x, y);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    // By default (x, y) is the text's top left. sfRight or sfCenter anchor x at the right edge or
    // middle; sfBottom or sfBaseline anchor y below the descent or on the baseline. Right beats
    // center, and bottom beats baseline.
    const QFontMetrics fm(Painter->font());
    int left = x;
    if (TextAlign & sfRight)
        left = x - fm.horizontalAdvance(text);
    else if (TextAlign & sfCenter)
        left = x - fm.horizontalAdvance(text) / 2;
    int baseline = y + fm.ascent();
    if (TextAlign & sfBottom)
        baseline = y - fm.descent();
    else if (TextAlign & sfBaseline)
        baseline = y;
    Painter->drawText(left, baseline, text);
}

void SetFontStyle(TCanvas& canvas, int bold, int italic, int underline)
{
    QFont f = canvas.Painter->font();
    f.setBold(bold == 1);
    f.setItalic(italic == 1);
    f.setUnderline(underline == 1);
    canvas.Painter->setFont(f);
}

void SetTextAlignFlags(TCanvas& canvas, int flags)
{
    canvas.TextAlign = flags & (sfRight | sfCenter | sfBottom | sfBaseline);
}

void DrawCanvasLine(TCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

QString HtmlBorderStyle(int flags, const QString& colour)
{
    // Flags 9 give style="border-left:1px solid #000000;border-top:1px solid #000000;". Bits other
    // than 1, 4, 8 and 0x20 add nothing, so flags 2 give an empty style attribute.
    if (flags == 0)
        return QString();
    const QString c = colour.isEmpty() ? QStringLiteral("#000000") : colour;
    QString s = QStringLiteral(" style=\"");
    if (flags & 1)
        s += QStringLiteral("border-left:1px solid ") + c + QLatin1Char(';');
    if (flags & 4)
        s += QStringLiteral("border-right:1px solid ") + c + QLatin1Char(';');
    if (flags & 8)
        s += QStringLiteral("border-top:1px solid ") + c + QLatin1Char(';');
    if (flags & 0x20)
        s += QStringLiteral("border-bottom:1px solid ") + c + QLatin1Char(';');
    s += QLatin1Char('"');
    return s;
}

// --- other -------------------------------------------------------------------

bool DirExists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.isDir();
}

qint64 PerfCounter()
{
    // The timer starts on the first call, so readings are only meaningful as differences.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed();
}

QString Stopwatch(bool milliseconds, qint64& counter)
{
    // Returns the time since counter and moves counter to now, so repeated calls time consecutive
    // steps: 1 500 000 ns gives "2 ms", and 2.5e9 ns gives "2,50 s".
    const qint64 now = PerfCounter();
    const double ns = double(now - counter);
    counter = now;
    if (milliseconds)
        return FloatToDezText(0, ns / 1e6) + QStringLiteral(" ms");
    return FloatToDezText(2, ns / 1e9) + QStringLiteral(" s");
}

namespace {
QString programPath;
}

QString ProgramPath()
{
    return programPath;
}

void SetProgramPath(const QString& path)
{
    programPath = QFileInfo(path).absoluteFilePath();
}

QString ProgramDir()
{
    return QFileInfo(programPath).absolutePath();
}

QString ConfigFileName()
{
    // Lies next to the program, keeping its name up to the last dot: /opt/app/kvr.bin gives
    // /opt/app/kvr.ini.
    const QFileInfo fi(programPath);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ini");
}

// --- Windows-1252 ------------------------------------------------------------------

namespace {

// 0x80..0x9F; the five bytes the code page leaves free read as the C1
// control characters of the same number, as the database server maps them.
const char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or -1 when the code page lacks it.
int byte1252(char16_t c)
{
    // ASCII and 0xA0..0xFF keep their value; only the rest is looked up among the bytes
    // 0x80..0x9F.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == c)
            return 0x80 + i;
    return -1;
}

}  // namespace

QByteArray ToWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is skipped as one character. Since c stays the high surrogate, the pair
        // and any lone surrogate each become one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character, one '?'
        const int b = byte1252(c.unicode());
        out += b < 0 || c.isSurrogate() ? '?' : char(b);
    }
    return out;
}

QString FromWindows1252(const char* data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh1252[b - 0x80] : char16_t(b));
    }
    return out;
}

qsizetype FirstUnstorableChar(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // NUL counts as unstorable although byte1252 maps it.
        if (c.isNull() || c.isSurrogate() || byte1252(c.unicode()) < 0)
            return i;
    }
    return -1;
}

QString StorableText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Drops the characters FirstUnstorableChar rejects: "a😀ö" keeps "aö".
    for (const QChar c : text)
        if (!c.isNull() && !c.isSurrogate() && byte1252(c.unicode()) >= 0)
            out += c;
    return out;
}
