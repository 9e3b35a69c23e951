#pragma once
// Helpers shared by the three source files of the analysis engine (loading,
// weekly series, key figures); not part of its interface.

#include "mazobj.h"
#include "lists.h"
#include "numbers.h"
#include "sqlnumbers.h"

#include <QString>

#include <algorithm>
#include <array>

namespace mazsql {

inline QString esc(const QString& s)
{
    return TMysqlObj::Escape(s);
}

// A number from outside, as it may enter a figure: parsed, never pasted.
inline int intArg(const QString& text)
{
    return StrToIntDef(text.trimmed(), 0);
}

// The first and second field of a figure's or series' parameter "a;b", as numbers.
inline int firstField(const QString& param)
{
    return intArg(ListField(param, 1));
}

inline int secondField(const QString& param)
{
    return intArg(ListField(param, 2));
}

// A value stored into a column of the aggregates clips to the column's range.
inline qint64 clipTiny(qint64 v)
{
    return std::clamp<qint64>(v, -128, 127);
}

inline qint64 clipSmall(qint64 v)
{
    return std::clamp<qint64>(v, -32768, 32767);
}

inline TSqlNum nullableInt(bool isNull, qint64 v)
{
    return isNull ? TSqlNum() : TSqlNum::Int(v);
}

QString diffHtml(double d, int decimals);

// Every enumerator of a table's enumeration, in order.
template <class TEnum>
QVector<TEnum> allOf(int count)
{
    QVector<TEnum> all;
    for (int i = 0; i < count; ++i)
        all << TEnum(i);
    return all;
}

// Whether every row of a table of figures or series stands at the index of
// its enumerator and has a name: a row missing, doubled or out of order
// fails the table's static_assert.
template <class TRow, size_t N>
constexpr bool InTableOrder(const std::array<TRow, N>& table)
{
    for (size_t i = 0; i < N; ++i)
        if (size_t(table[i].id) != i || !table[i].name || !table[i].name[0])
            return false;
    return true;
}

}  // namespace mazsql

// A row of the aggregates per exercise and week: the columns wh, anz
// (smallint), t, mhg, bw (double), bwsg, bwsganz, bwug (tinyint).
struct TMazObj::TAgg {
    int ueb = 0;
    int day = 0;
    TSqlNum wh, anz, t, mhg, bw, bwsg, bwsganz, bwug;
};

// A weight referred to the athlete's reference (TMazObj::scaleOf): an
// athlete's kilograms as per cent of the target or competition result
// (x / reference * 1000, the reference in tenths), or a framework plan's per
// cent as this athlete's kilograms (x * reference / 1000).
struct TMazObj::TScale {
    enum TKind { None, PerCent, Kilograms } kind = None;
    qint64 reference = 0;
    TSqlNum Apply(const TSqlNum& x) const
    {
        switch (kind) {
        case PerCent:
            return x / TSqlNum::Int(reference) * TSqlNum::Int(1000);
        case Kilograms:
            return x * TSqlNum::Int(reference) / TSqlNum::Int(1000);
        default:
            return x;
        }
    }
};
