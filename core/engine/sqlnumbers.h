#pragma once
// Numbers as the database server computes and prints them, for the analysis
// engine, which works out in the program what its figures were defined as
// in SQL. The program reads every figure from the server's text, so the
// engine must arrive at the same text:
// - exact numbers (integers and DECIMAL): a sum of whole numbers, a count, a
//   quotient. The server carries a quotient with nine or eighteen more
//   digits than it prints and prints it with four more decimals than its
//   dividend, rounded half away from zero; ROUND rounds half away from zero.
//   For every figure of the engine that is the exact value rounded to the
//   decimals printed, which is what is kept here;
// - doubles: a column of the aggregates, or anything a double enters; ROUND
//   is rint(x * 10^d) / 10^d (halves to even), FLOOR floor. A double prints
//   with the shortest text that reads back as it, or with a fixed number of
//   decimals where the expression has one (ROUND's, FLOOR's 0, and four more
//   for a quotient, as in ROUND(x)/1200*1000);
// - NULL for a missing value and for a division by zero.

#include <QString>
#include <QtGlobal>

class TSqlNum {
public:
    TSqlNum() = default;  // NULL
    static TSqlNum Int(qint64 v);
    // A value of a double column or of a double expression; it prints with
    // the shortest text unless decimals (0 to 30) fix its decimals.
    static TSqlNum Real(double v, int decimals = kShortest);

    bool IsNull() const { return m_kind == kNull; }

    // The text the server sends ("" for NULL).
    QString Text() const;
    // The value as the program reads that text; NaN for NULL.
    double Value() const;
    // The value with all its digits, as a condition (wh>0) compares it and
    // a double operation takes it; NaN for NULL.
    double Compare() const;

    friend TSqlNum operator+(const TSqlNum& a, const TSqlNum& b);
    friend TSqlNum operator*(const TSqlNum& a, const TSqlNum& b);
    friend TSqlNum operator/(const TSqlNum& a, const TSqlNum& b);

    TSqlNum Round(int decimals) const;
    TSqlNum Floor() const;

    static constexpr int kShortest = 31;

private:
    enum TKind { kNull, kExact, kReal };
    static TSqlNum ratio(__int128 num, __int128 den, int scale);
    double asDouble() const;
    int decimals() const { return m_kind == kReal ? m_decimals : m_scale; }

    TKind m_kind = kNull;
    // exact: the value m_num / m_den (m_den > 0), printed with m_scale decimals
    __int128 m_num = 0, m_den = 1;
    int m_scale = 0;
    double m_real = 0;
    int m_decimals = kShortest;
};

// SUM, MAX and AVG over values in the order the server reads them (a double
// sum depends on it): NULLs are skipped, none gives NULL.
class TSqlSum {
public:
    void Add(const TSqlNum& v);
    TSqlNum Sum() const { return m_sum; }
    // The real average of the values added.
    TSqlNum Average() const;
    int Count() const { return m_count; }

private:
    TSqlNum m_sum;
    int m_count = 0;
};

class TSqlMax {
public:
    void Add(const TSqlNum& v);
    TSqlNum Max() const { return m_max; }

private:
    TSqlNum m_max;
};

// The number the server reads from a text in a numeric context: leading
// blanks, then the longest number at the start ("12abc" is 12, "Text" 0).
double SqlTextToDouble(const char* data, int length);
