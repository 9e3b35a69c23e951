/*
 * Date edit in the form "dd.mm.yyyy". A click or key picks the day, month or year by its position
 * and steps that part only once it is already selected. Leaving rewrites a valid short form in
 * full, and replaces an unreadable date with today's and then takes the focus back. The button
 * opens a TFTagKalender under the edit.
 */
#include "tedateedit.h"

#include "kalender.h"
#include "dates.h"

#include <QFontMetrics>
#include <QTimer>

TTeDateEdit::TTeDateEdit(QWidget* parent) : TTeDateField(parent)
{
    resize(100, height());
    setAutoSelectOnEntry(false);
    setMaxLength(10);
    // A new edit starts with today's date, not empty.
    setText(DateToStr(QDate::currentDate()));
    addButton(KalenderIcon(false), QStringLiteral("Kalender"));
    // the dots after the day's and the month's two digits
    setAutoSeparator(QLatin1Char('.'), QStringLiteral("\\d\\d(\\.\\d\\d)?"));
}

QString TTeDateEdit::NotValidMessage() const
{
    return QStringLiteral("„%1“ ist kein Datum. Bitte Tag, Monat und Jahr eingeben, zum Beispiel %2.")
        .arg(text(), DateToStr(QDate::currentDate()));
}

bool TTeDateEdit::AcceptChar(QChar c) const
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

QDate TTeDateEdit::Date() const
{
    return StrToDate(text());
}

void TTeDateEdit::StepAt(int x, bool up)
{
    QDate d = StrToDate(text());
    // An unreadable text steps from today.
    if (!d.isValid())
        d = QDate::currentDate();
    const QFontMetrics fm(font());
    int start, len;
    // The parts are found by text width in this font: up to three digits is the day, up to
    // "88.888" the month, beyond that the year.
    if (x <= fm.horizontalAdvance(QStringLiteral("888"))) {
        start = 0;
        len = 2;
    } else if (x <= fm.horizontalAdvance(QStringLiteral("88.888"))) {
        start = 3;
        len = 2;
    } else {
        start = 6;
        len = 4;
    }
    // The first click or key only selects the part; a second one on the part already selected
    // steps it.
    if (hasSelectedText() && selectionStart() == start) {
        QDate n;
        if (start == 0) {
            n = d.addDays(up ? 1 : -1);
        } else if (start == 3) {
            // by the days of this month up, of the month before down, so the
            // day number stays where both months have it
            n = up ? d.addDays(d.daysInMonth()) : d.addDays(-d.addMonths(-1).daysInMonth());
        } else {
            // A year is 365 or 366 days, depending on whether a 29 February lies in between: up
            // from 10.03.2023 adds 366, because 2024 is a leap year, giving 10.03.2024.
            int days = 365;
            const int y = d.year();
            if (up) {
                if ((QDate::isLeapYear(y) && d.month() <= 2) || (QDate::isLeapYear(y + 1) && d.month() >= 3))
                    days = 366;
            } else {
                if ((QDate::isLeapYear(y) && d.month() >= 3) || (QDate::isLeapYear(y - 1) && d.month() <= 2))
                    days = 366;
            }
            n = d.addDays(up ? days : -days);
        }
        // A step outside the years 1 to 9999 keeps the old date.
        if (n.isValid() && n.year() >= 1 && n.year() <= 9999)
            d = n;
    }
    setText(DateToStr(d));
    // Selecting the part again lets the next click or key on it step once more.
    setSelection(start, len);
}

void TTeDateEdit::Leaving()
{
    if (text().isEmpty())
        return;
    const QDate d = StrToDate(text());
    if (d.isValid() && d.year() >= 1 && d.year() <= 9999) {
        // a short form such as 1.2.07 is kept in the full form, which is what
        // every reader of the edit expects
        if (text() != DateToStr(d))
            setText(DateToStr(d));
        return;
    }
    // A text that is no date, or a date outside the years 1 to 9999, becomes today's date.
    setText(DateToStr(QDate::currentDate()));
    // The focus returns only after the current event, when leaving is over, and only if the edit
    // is still visible in the active window.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && window()->isActiveWindow())
            setFocus(Qt::OtherFocusReason);
    });
}

TFTagKalender* TTeDateEdit::OpenKalender()
{
    // The calendar is a child of the edit; the caller gets its pointer.
    auto* k = new TFTagKalender(this);
    k->show();
    return k;
}
