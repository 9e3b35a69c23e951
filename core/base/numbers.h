#pragma once
// Numbers as the program shows and reads them: the decimal comma whatever
// the locale, half-to-even rounding, and NaN for a value that is missing.

#include <QString>

#include <cmath>
#include <limits>

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4). The one place for
// this rule; qRound and std::round round halves away from zero.
double RoundHalfEven(double value);
QString FloatToDezText(int decimals, double value);
double TextToFloat(const QString& text);
int TextToInt(const QString& text);
// Integer text to int; def when empty or not an integer.
int StrToIntDef(const QString& text, int def);
