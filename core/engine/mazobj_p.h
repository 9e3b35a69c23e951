#pragma once
// Helpers shared by the three source files of the analysis engine (loading,
// weekly series, key figures); not part of its interface.

#include "konst.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>

namespace mazsql {

inline QString esc(const QString& s)
{
    return TMysqlObj::Escape(s);
}

// A number from outside, as it may enter a statement: parsed, never pasted.
inline int intArg(const QString& text)
{
    return StrToIntDef(text.trimmed(), 0);
}

inline QString num(qint64 v)
{
    return QString::number(v);
}

// The first and second field of a figure's or series' parameter "a;b", as numbers.
inline QString firstField(const QString& param)
{
    return num(intArg(ListField(param, 1)));
}

inline QString secondField(const QString& param)
{
    return num(intArg(ListField(param, 2)));
}

inline QString diffHtml(double d, int decimals)
{
    if (std::isnan(d))
        return QString();
    const QString t = FloatToDezText(decimals, d);
    if (d < 0)
        return QStringLiteral("<FONT class=minus>") + t + QStringLiteral("</FONT>");
    if (d > 0)
        return QStringLiteral("<FONT class=plus>") + t + QStringLiteral("</FONT>");
    return t;
}

// The last attempt above 0 of a competition; numeric throughout so that the
// maximum over a week compares numbers (a text maximum ranks "950" above "1000").
inline QString lastAttempt(const QString& col)
{
    const QString a1 = col + QLatin1Char('1'), a2 = col + QLatin1Char('2'), a3 = col + QLatin1Char('3');
    return QStringLiteral("CASE WHEN ") + a3 + QStringLiteral(">0 THEN ") + a3 + QStringLiteral(" WHEN ") + a2
        + QStringLiteral(">0 THEN ") + a2 + QStringLiteral(" WHEN ") + a1 + QStringLiteral(">0 THEN ") + a1
        + QStringLiteral(" ELSE 0 END");
}

inline QString byWeek()
{
    return QStringLiteral(" GROUP BY tmp_wo.wodate ORDER BY tmp_wo.wodate");
}

inline QString inWeekOrder()
{
    return QStringLiteral(" ORDER BY tmp_wo.wodate");
}

// The share of a group (code) in K 1-5 (k15) or K 1-7 per cent, over
// shareJoin; its table alias.
QString shareAlias(bool k15);
QString shareSql(bool k15);
QString shareJoin(bool k15, const QString& code);
// A competition figure per week or period: the best last attempt of
// col ("rei", "sto") in kg, NULL without one.
QString competitionColumn(const QString& col);

// The names of a table's rows (figures or series) in table order, and the
// row of each name.
template <class T>
QStringList tableNames(const QVector<T>& table)
{
    QStringList names;
    for (const T& row : table)
        names << QString::fromLatin1(row.name);
    return names;
}

template <class T>
QHash<QString, const T*> tableIndex(const QVector<T>& table)
{
    QHash<QString, const T*> index;
    for (const T& row : table)
        index.insert(QString::fromLatin1(row.name), &row);
    return index;
}

}  // namespace mazsql
