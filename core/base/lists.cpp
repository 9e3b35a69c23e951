/*
 * Splits a text at a one-character separator into fields counted from 1. The ';' list functions
 * are the same calls with ';' fixed, and the Int and Float forms read the field's text with
 * StrToIntDef (0 when it is not an integer) or TextToFloat.
 */
#include "lists.h"

#include "numbers.h"

#include <algorithm>

// --- lists -------------------------------------------------------------------

int SepCount(QChar sep, const QString& text)
{
    // An empty text holds no field, yet "a;" holds two, the second one empty.
    if (text.isEmpty())
        return 0;
    return 1 + int(text.count(sep));
}

QString SepField(QChar sep, const QString& text, int n)
{
    // An n out of range gives an empty string, which the Int and Float forms read as 0.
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
    // Clamp lowers only an n that is too large: for "a;b", n 5 gives "b", while n 0 still gives an
    // empty string.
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
    // With a '*', only the first star is removed and the rest is searched anywhere in the list's
    // text, across fields too: "ab*" matches "xab;c".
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
