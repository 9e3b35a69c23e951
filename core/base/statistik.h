#pragma once
// Named series of real numbers in memory with their mean and the
// least-squares slope of one series over another. Series names ignore letter
// case (they are kept upper-cased); a series exists from its first value on.

#include <QString>
#include <QStringList>
#include <vector>

class TRealObj {
public:
    explicit TRealObj(double value) : m_value(value) {}
    double Value() const { return m_value; }

private:
    double m_value;
};

class TStatistikObj {
public:
    TStatistikObj() = default;

    void Clear();
    void Add(const QString& name, double value);
    // Adds x under "x" and y under "y".
    void AddPoint(double x, double y);
    // Mean of the series; 0 when no series of that name exists.
    double Mean(const QString& name) const;
    // The mean with FloatToDezText; "" when no series of that name exists.
    QString MeanText(const QString& name, int decimals) const;
    // Slope of the y series over the x series; with an empty x name the
    // positions 1..n are appended to the series "X" and used. 0 whenever the
    // slope cannot be computed (missing series, different counts, fewer than
    // two points, all x equal).
    double Slope(const QString& xName, const QString& yName);

    int SeriesCount() const { return int(m_names.size()); }
    // Number of values of a series, 0 when it does not exist.
    int Count(const QString& name) const;

private:
    int indexOf(const QString& name) const;

    QStringList m_names;
    std::vector<std::vector<TRealObj>> m_series;
};
