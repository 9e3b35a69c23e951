#pragma once
// Number edit: typed (digits and the decimal comma) or stepped by ClkDiff
// between Minimum and Maximum, shown with Dezimal decimals. While it is being
// entered or stepped it shows plain text; a window's own font colour and
// boldness come back after typing and on leaving.

#include "testepedit.h"

#include <QColor>

class TTeClickEdit : public TTeStepEdit {
    Q_OBJECT
    Q_PROPERTY(int Dezimal READ Dezimal WRITE SetDezimal)
    Q_PROPERTY(QString AnfWert READ AnfWert WRITE SetAnfWert)
    Q_PROPERTY(int Maximum READ Maximum WRITE SetMaximum)
    Q_PROPERTY(int Minimum READ Minimum WRITE SetMinimum)
    Q_PROPERTY(QString ClkDiff READ ClkDiff WRITE SetClkDiff)
public:
    explicit TTeClickEdit(QWidget* parent = nullptr);

    int Dezimal() const { return m_dezimal; }
    void SetDezimal(int d) { m_dezimal = qBound(0, d, 255); }
    QString AnfWert() const { return m_anfWert; }
    void SetAnfWert(const QString& s) { m_anfWert = s; }
    int Maximum() const { return m_maximum; }
    void SetMaximum(int m) { m_maximum = m; }
    int Minimum() const { return m_minimum; }
    void SetMinimum(int m) { m_minimum = m; }
    // The step as text with Dezimal decimals; an unreadable text sets 1.
    QString ClkDiff() const;
    void SetClkDiff(const QString& s);
    double Step() const { return m_step; }

    double Value() const;
    void SetValue(double v);
    int IntValue() const;
    void StepValue(bool up);

    bool AcceptChar(QChar c) const override;

protected:
    void ClickStep(int x, bool up) override;
    void KeyStep(bool up) override;
    void Entering() override;
    void Leaving() override;

private:
    void rememberFont();
    void restoreFont();
    void plainFont();
    void onTextChanged();

    int m_dezimal = 0;
    QString m_anfWert = QStringLiteral("0");
    int m_maximum = 100;
    int m_minimum = 0;
    double m_step = 1.0;
    bool m_fontRemembered = false;
    QColor m_savedColor;  // invalid: the style's own text colour
    bool m_savedBold = false;
    bool m_inFontChange = false;
};
