/*
 * Edits a time of day as hh:mm:ss, taking only digits and colons and placing each colon after two
 * digits. Clicks pick the hour, minute or second by x position, + and - by the caret. StepAt
 * changes a part only when it is already selected and otherwise selects it, so the first step
 * selects and the next one counts. Leaving puts an unreadable non-empty text back to 00:00:00.
 */
#include "tetimeedit.h"

#include <QFontMetrics>
#include <QRegularExpression>

TTeTimeEdit::TTeTimeEdit(QWidget* parent) : TTeStepEdit(parent)
{
    resize(65, height());
    setAutoSelectOnEntry(false);
    setEnterPassed(false);
    setMaxLength(8);
    setText(QStringLiteral("00:00:00"));
    // the colons after the hour's and the minute's two digits
    setAutoSeparator(QLatin1Char(':'), QStringLiteral("\\d\\d(:\\d\\d)?"));
}

bool TTeTimeEdit::AcceptChar(QChar c) const
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':');
}

// Takes one to three colon-separated parts of at most two digits: "7:5" gives 7:05:00, while "",
// "7:" and "24" fail; h, m and s are zeroed first, so a failure leaves zeros.
bool TTeTimeEdit::ParseTime(const QString& text, int& h, int& m, int& s)
{
    h = m = s = 0;
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].size() > 2 || v[i] < 0)
            return false;
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return false;
    h = v[0];
    m = v[1];
    s = v[2];
    return true;
}

void TTeTimeEdit::StepAt(int x, bool up)
{
    if (text().isEmpty())
        setText(QStringLiteral("00:00:00"));
    int h, m, s;
    if (!ParseTime(text(), h, m, s))
        h = m = s = 0;
    // The width of "88:" splits the text into thirds: a click up to w is the hour, up to 2w the
    // minute, and beyond that the second.
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("88:")) % 256;
    int part;  // 1-based position of the part's first digit
    // 9999 marks a key step: the part follows the selection start, so 3 gives part 4.
    if (x == 9999)
        part = selStart() + 1;
    else if (x <= w)
        part = 1;
    else if (x <= 2 * w)
        part = 4;
    else
        part = 7;
    const bool selected = hasSelectedText() && selectionStart() == part - 1;
    if (selected) {
        const int d = up ? 1 : -1;
        if (part == 1)
            h += d;
        else if (part == 4)
            m += d;
        else if (part == 7)
            s += d;
        // Carries run up to the hour: stepping the seconds of 23:59:59 up gives 00:00:00, and of
        // 00:00:00 down gives 00:59:59.
        if (s < 0) { s = 59; --m; }
        if (s > 59) { s = 0; ++m; }
        if (m < 0) { m = 59; --h; }
        if (m > 59) { m = 0; ++h; }
        if (h == 24) h = 0;
        if (h < 0) h = 0;
    }
    setText(QStringLiteral("%1:%2:%3")
                .arg(h, 2, 10, QLatin1Char('0'))
                .arg(m, 2, 10, QLatin1Char('0'))
                .arg(s, 2, 10, QLatin1Char('0')));
    if (part == 1 || part == 4 || part == 7)
        setSelection(part - 1, 2);
}

void TTeTimeEdit::ClickStep(int x, bool up)
{
    StepAt(qMax(0, x), up);
}

void TTeTimeEdit::KeyStep(bool up)
{
    const int start = selStart();
    int moved = -1;
    // A caret inside a part moves to the part's start, so the next key selects the part and the
    // one after steps it.
    if (start == 1 || start == 2)
        moved = 0;
    else if (start == 4 || start == 5)
        moved = 3;
    else if (start == 7 || start == 8)
        moved = 6;
    if (moved >= 0)
        setCursorPosition(moved);  // clears the selection
    if (selectedText().size() >= 2)
        StepAt(9999, up);
    else
        setSelection(selStart(), 2);
}

void TTeTimeEdit::Leaving()
{
    int h, m, s;
    if (!text().isEmpty() && !ParseTime(text(), h, m, s))
        setText(QStringLiteral("00:00:00"));
}
