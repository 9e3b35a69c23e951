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
QString DateTimeToStr(const QDateTime& dt);
// Reads "d.m.yyyy" or "d.m.yy" (two-digit years 00-49 are 20xx, 50-99 19xx);
// an invalid QDate when the text is no date.
QDate StrToDate(const QString& text);
