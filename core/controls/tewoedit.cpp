/*
 * Implements the ISO week field, whose text is "ww/yyyy" and is turned to and from dates through
 * WeekOfDate, WeekToDate and WeekMonday. StepAt picks the week or the year part by the click's
 * pixel position: the first click selects that part, and a click on a part that is already
 * selected steps it. Leaving and SetSqlDate write the text back in its normal form.
 */
#include "tewoedit.h"

#include "kalender.h"
#include "dates.h"

#include <QFontMetrics>

TTeWoEdit::TTeWoEdit(QWidget* parent) : TTeDateField(parent)
{
    resize(80, height());
    setAutoSelectOnEntry(false);
    setEnterPassed(false);
    setMaxLength(7);
    setText(WeekOfDate(QDate::currentDate()));
    addButton(KalenderIcon(true), QStringLiteral("Wochenkalender"));
    // the slash after the week's two digits
    setAutoSeparator(QLatin1Char('/'), QStringLiteral("\\d\\d"));
}

QDate TTeWoEdit::Value() const
{
    return WeekMonday(text().trimmed());
}

QString TTeWoEdit::NotValidMessage() const
{
    return QStringLiteral("„%1“ ist keine Woche. Bitte Woche und Jahr eingeben, zum Beispiel %2.")
        .arg(text(), WeekOfDate(QDate::currentDate()));
}

bool TTeWoEdit::AcceptChar(QChar c) const
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('/');
}

void TTeWoEdit::StepAt(int x, bool up)
{
    if (text().isEmpty())
        setText(WeekOfDate(QDate::currentDate()));
    const QFontMetrics fm(font());
    // The week counts as hit within the first three digit widths or past the width of the whole
    // sample string, so KeyStep's x of 1 always lands on the week.
    const bool weekPart = x <= fm.horizontalAdvance(QStringLiteral("888"))
                          || x > fm.horizontalAdvance(QStringLiteral("88\\88888"));
    if (weekPart) {
        // Steps only when exactly the two week digits are already selected; otherwise the click
        // just selects them. Stepping the Monday by 7 days carries across year ends, so going down
        // from week 01 gives a week of the year before.
        if (hasSelectedText() && selectionStart() == 0 && selectedText().size() == 2) {
            const QDate monday = WeekToDate(text()).date();
            setText(WeekOfDate(monday.addDays(up ? 7 : -7)));
        }
        setSelection(0, 2);
    } else {
        if (hasSelectedText() && selectionStart() == 3 && selectedText().size() == 4) {
            bool ok = false;
            const int year = text().mid(3, 4).toInt(&ok);
            const int next = year + (up ? 1 : -1);
            // An unreadable year, or one that would leave 1..9999, keeps the text; the new year is
            // padded to four digits.
            if (ok && next >= 1 && next <= 9999)
                setText(text().left(3) + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0')));
        }
        setSelection(3, 4);
    }
}

QString TTeWoEdit::AsSqlDate() const
{
    return WeekToDate(text()).date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TTeWoEdit::SetSqlDate(const QString& sql)
{
    // Anything shorter than "yyyy-mm-dd" counts as no date.
    if (sql.size() < 10) {
        clear();
        return;
    }
    setText(WeekOfDate(QDate::fromString(sql.left(10), QStringLiteral("yyyy-MM-dd"))));
}

bool TTeWoEdit::EscapeKey()
{
    // showing it already: nothing to undo, Esc goes on to the window
    if (text() == LastValidText())
        return false;
    RestoreLastValid();
    return true;
}

void TTeWoEdit::Leaving()
{
    // An empty field stays empty; a typed week is rewritten in its normal form by way of its date.
    if (!text().isEmpty())
        setText(WeekOfDate(WeekToDate(text()).date()));
}

TFWoKalender* TTeWoEdit::OpenKalender()
{
    auto* k = new TFWoKalender(this);
    k->show();
    return k;
}
