/*
 * Converts between dates and ISO 8601 week texts "ww/yyyy", all built on Week1Monday, the Monday
 * of a year's first week, which may fall in the year before. It also reads and writes "dd.MM.yyyy"
 * dates and checks years against a span for each kind of date. Bad input mostly gives an empty
 * text or an invalid QDate. WeekToDate instead falls back to the current date and time, and
 * WeekMonday passes through to WeekToDate once its own checks succeed.
 */
#include "dates.h"

#include <QRegularExpression>
#include <QStringList>

// --- weeks -------------------------------------------------------------------

QDate Week1Monday(int year)
{
    const QDate jan1(year, 1, 1);
    const int dow = jan1.dayOfWeek();  // 1 Monday .. 7 Sunday
    // Monday to Thursday go back to that week's Monday: 1 Jan 2026, a Thursday (4), gives 29 Dec
    // 2025. Friday to Sunday go forward: 1 Jan 2027, a Friday, gives 4 Jan 2027.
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
    // A count of 53 may already be the next year's week 1. For 29 Dec 2025, counting from 30 Dec
    // 2024 gives 364/7+1 = 53, but 2026's week 1 begins that very day, so the result is "01/2026".
    if (date >= m) {
        n = m.daysTo(date) / 7 + 1;
        if (n == 53) {
            const QDate m2 = Week1Monday(year + 1);
            if (date >= m2) {
                n = m2.daysTo(date) / 7 + 1;
                year += 1;
            }
        }
    } else {
        // A date before this year's week 1 belongs to the previous year's last week. For 1 Jan
        // 2027, counting from 29 Dec 2025 gives 368/7+1 = 53, so the result is "53/2026".
        year -= 1;
        n = Week1Monday(year).daysTo(date) / 7 + 1;
    }
    // The week is zero-padded to two digits and the year to four.
    return QStringLiteral("%1/%2").arg(n, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
}

QString WeekOfDate(const QDateTime& dateTime)
{
    return WeekOfDate(dateTime.date());
}

QDateTime WeekToDate(const QString& week)
{
    const int slash = week.indexOf(QLatin1Char('/'));
    // the slash must stand after a one- or two-digit week
    if (slash != 1 && slash != 2)
        return QDateTime::currentDateTime();
    bool ok1 = false, ok2 = false;
    const int w = week.left(slash).toInt(&ok1);
    // Only the four characters after the slash are read, so anything behind them is ignored.
    int y = week.mid(slash + 1, 4).toInt(&ok2);
    if (!ok1 || !ok2)
        return QDateTime::currentDateTime();
    // Two-digit years are always 19xx here ("5/24" is 1924), unlike StrToDate's split at 50.
    if (y < 100)
        y += 1900;
    // weeks 1 to 53 only (53 of a year with 52 is the first of the next):
    // week 99 of 9999 would lie beyond the dates the database and every loop
    // over weeks can reach
    if (w < 1 || w > 53 || y < 1000)
        return QDateTime::currentDateTime();
    // Week 53 of a 52-week year lands on the Monday of the next year's week 1.
    const QDate monday = Week1Monday(y).addDays(7 * (qint64(w) - 1));
    // the first week of the year 1000 begins in 999, before the first date
    // the database holds
    if (!monday.isValid() || monday.year() < 1000)
        return QDateTime::currentDateTime();
    return QDateTime(monday, QTime(0, 0));
}

bool IsWeekText(const QString& text)
{
    // The week must have exactly two digits, so "4/2024" does not match.
    static const QRegularExpression form(QStringLiteral("^(\\d\\d)/(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int week = m.captured(1).toInt(), year = m.captured(2).toInt();
    // 28 December always lies in the year's last week; the first week of
    // 1000 begins in 999, before the first date the database holds
    return (year > 1000 || (year == 1000 && week >= 2)) && week >= 1 && week <= QDate(year, 12, 28).weekNumber();
}

// --- dates -------------------------------------------------------------------

QString DateToStr(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate StrToDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return QDate();
    bool ok[3];
    const int d = parts[0].toInt(&ok[0]);
    const int m = parts[1].toInt(&ok[1]);
    int y = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || parts[2].isEmpty())
        return QDate();
    // The century is chosen by the text's length, not its value: "1.2.49" is 2049 and "1.2.50" is
    // 1950, while "1.2.0024" stays year 24 and is refused below.
    if (parts[2].size() <= 2)
        y += (y < 50) ? 2000 : 1900;
    // four-digit years only: the database's dates end with 9999
    if (y < 1000 || y > 9999)
        return QDate();
    // Out-of-range days or months such as 31.02 give an invalid QDate.
    return QDate(y, m, d);
}

// --- sane years and periods --------------------------------------------------------

TYearSpan YearSpan(TDateKind kind, int currentYear)
{
    // Training falls through to the span after the switch.
    switch (kind) {
    case TDateKind::Birth:
        return {1900, currentYear};
    case TDateKind::Competition:
    case TDateKind::Record:
        return {1950, currentYear + 10};
    case TDateKind::Training:
        break;
    }
    return {1980, currentYear + 10};
}

QString YearRefusal(TDateKind kind, const QDate& date, int currentYear)
{
    if (!date.isValid())
        return QString();
    const TYearSpan span = YearSpan(kind, currentYear);
    // Both ends of the span count as inside.
    if (date.year() >= span.First && date.year() <= span.Last)
        return QString();
    QString what;
    switch (kind) {
    case TDateKind::Birth: what = QStringLiteral("Geburtsdaten"); break;
    case TDateKind::Competition: what = QStringLiteral("Wettkämpfe"); break;
    case TDateKind::Record: what = QStringLiteral("Informationen"); break;
    case TDateKind::Training: what = QStringLiteral("Trainings- und Plandaten"); break;
    }
    return QStringLiteral("Das Jahr %1 ist hier nicht möglich: für %2 gelten die Jahre %3 bis %4.")
        .arg(date.year())
        .arg(what)
        .arg(span.First)
        .arg(span.Last);
}

int PeriodWeeks(const QDate& startMonday, const QDate& endMonday)
{
    // Both Mondays are counted, so the same Monday gives 1 and Mondays 14 days apart give 3; the
    // division truncates any leftover days.
    return int(startMonday.daysTo(endMonday) / 7) + 1;
}

QDate WeekMonday(const QString& week)
{
    const int slash = week.indexOf(QLatin1Char('/'));
    if (slash != 1 && slash != 2)
        return QDate();
    bool okWeek = false, okYear = false;
    const int w = week.left(slash).toInt(&okWeek);
    const QString yearText = week.mid(slash + 1);
    int y = yearText.toInt(&okYear);
    // This rejects empty or over-long year texts, which WeekToDate would read or cut to four
    // digits.
    if (!okWeek || !okYear || yearText.isEmpty() || yearText.size() > 4 || w < 1 || w > 53)
        return QDate();
    // Two-digit years become 19xx, the same as in WeekToDate.
    if (yearText.size() <= 2)
        y += 1900;
    if (y < 1000)
        return QDate();
    return WeekToDate(week).date();
}
