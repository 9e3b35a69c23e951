#pragma once
// Read-only label showing a number with a fixed number of decimals.

#include <QLabel>

class TTe_DezLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int Dezimal READ Dezimal WRITE SetDezimal)
public:
    explicit TTe_DezLabel(QWidget* parent = nullptr);

    int Dezimal() const { return m_dezimal; }
    void SetDezimal(int d) { m_dezimal = qBound(0, d, 255); }

    double Value() const;
    void SetValue(double v);

private:
    int m_dezimal = 0;
};
