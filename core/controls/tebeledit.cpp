/*
 * Step edit whose text cycles through the empty code and "a", "g", "m", "h", and which empties any
 * other text when it is left.
 */
#include "tebeledit.h"

namespace {
// forward order of the cycle; the empty text stands before "a" and after "h"
const QStringList& cycle()
{
    static const QStringList c = {QString(), QStringLiteral("a"), QStringLiteral("g"),
                                  QStringLiteral("m"), QStringLiteral("h")};
    return c;
}
} // namespace

TTeBelEdit::TTeBelEdit(QWidget* parent) : TTeStepEdit(parent)
{
    resize(50, height());
}

bool TTeBelEdit::AcceptChar(QChar c) const
{
    return c == QLatin1Char('a') || c == QLatin1Char('g') || c == QLatin1Char('h') || c == QLatin1Char('m');
}

void TTeBelEdit::StepValue(bool up)
{
    const int i = cycle().indexOf(text());
    // A text outside the cycle is not stepped, only selected.
    if (i >= 0) {
        const int n = cycle().size();
        // Adding n - 1 steps back by one without a negative remainder: down from index 0 (empty)
        // gives (0 + 4) % 5 = 4, "h".
        setText(cycle().at((i + (up ? 1 : n - 1)) % n));
    }
    selectAll();
}

void TTeBelEdit::Leaving()
{
    if (!cycle().contains(text()))
        clear();
}
