#pragma once
// Helpers shared by the source files of the ITP grid and its statements
// (loading, editing, saving, the week swap, the chart editor); not part of
// its interface.

#include "mysqlobj.h"
#include "numbers.h"

#include <QString>

namespace itpimpl {

inline QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

inline double num(const QString& text)
{
    return TextToFloat(text);
}

inline QString intText(double v)
{
    return QString::number(qint64(RoundHalfEven(v)));
}

// The stamps every write of the grid carries.
inline QString stamps(const QString& login)
{
    return QStringLiteral("korrektur=NOW(),korrektur2=NOW(),user=") + q(login);
}

}  // namespace itpimpl
