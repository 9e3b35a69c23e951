#pragma once
// ISO 8601 weeks ("ww/yyyy", keyed by their Monday) and dates ("dd.mm.yyyy"),
// formatted explicitly instead of through the user's locale, so every
// conversion gives the same text whatever the desktop is set to.

#include <QDate>
#include <QDateTime>
#include <QString>

QDate Week1Monday(int year);
QString WeekOfDate(const QDate& date);
QString WeekOfDate(const QDateTime& dateTime);
// The Monday of a week text "ww/yyyy"; the current date and time on bad input.
QDateTime WeekToDate(const QString& week);
// Whether the text is a whole week as the week edits show one: "ww/yyyy"
// with a week that the year has (01 to 52 or 53) and a year from 1000 on.
// A text on its way there ("4", "49/20") is none.
bool IsWeekText(const QString& text);

// "dd.mm.yyyy"; an invalid date gives the empty text.
QString DateToStr(const QDate& date);
// Reads "d.m.yyyy" or "d.m.yy" (two-digit years 00-49 are 20xx, 50-99 19xx);
// an invalid QDate when the text is no date.
QDate StrToDate(const QString& text);

// --- sane years and periods ------------------------------------------------------
// A typed date or week far off its kind's years is a typo (99/9999, 50/4020,
// 12.05.1085): it would make loops over weeks run for hours. Every date and
// week field checks against the span of its kind.

enum class TDateKind {
    Training,     // training and plan weeks, macrocycles, analyses, changes: 1980 to ten years ahead
    Birth,        // birth dates: 1900 to this year
    Competition,  // competitions: 1950 to ten years ahead
    Record,       // an athlete's information records: 1950 to ten years ahead
};

struct TYearSpan {
    int First;
    int Last;
};

TYearSpan YearSpan(TDateKind kind, int currentYear = QDate::currentDate().year());

// The message for a date whose year lies outside its kind's span; empty
// when it fits.
QString YearRefusal(TDateKind kind, const QDate& date, int currentYear = QDate::currentDate().year());

// A period longer than this asks first: four years, an Olympic cycle, the
// longest plan a coach draws up; an analysis longer than that becomes a table
// nobody can read and runs for minutes.
constexpr int MaxPeriodWeeks = 209;

// The weeks from the start week's Monday to the end week's, both counted.
int PeriodWeeks(const QDate& startMonday, const QDate& endMonday);

// A week text "ww/yyyy" (also "w/yyyy" and two-digit years) as its Monday;
// an invalid date when the text is no week (week 0 or above 53, no year).
QDate WeekMonday(const QString& week);
