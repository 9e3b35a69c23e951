/*
 * Number edit whose value lives only as its text. Stepping adds or subtracts m_step, clamped to
 * the bounds, and an empty text steps to AnfWert. While it is entered or stepped it shows the
 * application's text colour in normal weight. rememberFont records the widget's own colour and
 * boldness once, and restoreFont brings them back after each text change and on leaving.
 */
#include "teclickedit.h"

#include "numbers.h"

#include <QApplication>

TTeClickEdit::TTeClickEdit(QWidget* parent) : TTeStepEdit(parent)
{
    // Every text change, typed or set by code, restores the remembered look.
    connect(this, &QLineEdit::textChanged, this, &TTeClickEdit::onTextChanged);
}

QString TTeClickEdit::ClkDiff() const
{
    return FloatToDezText(m_dezimal, m_step);
}

void TTeClickEdit::SetClkDiff(const QString& s)
{
    // TextToFloat reads nonsense as 0; a step must come from a readable text
    QString t = s.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        t[dot] = QLatin1Char(',');
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    m_step = (ok && std::isfinite(v)) ? v : 1.0;
}

double TTeClickEdit::Value() const
{
    return TextToFloat(text());
}

void TTeClickEdit::SetValue(double v)
{
    setText(FloatToDezText(m_dezimal, v));
}

int TTeClickEdit::IntValue() const
{
    const double r = RoundHalfEven(Value());
    // A rounded value beyond the range of int gives 0 rather than an overflowing cast.
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(r);
}

void TTeClickEdit::StepValue(bool up)
{
    if (text().isEmpty()) {
        // An empty edit jumps to AnfWert instead of stepping from 0.
        setText(m_anfWert);
    } else {
        double v = TextToFloat(text());
        // Clamped at the bound: with step 5, maximum 100 and value 98, up gives 100, not 103.
        if (up)
            v = (v + m_step > m_maximum) ? m_maximum : v + m_step;
        else
            v = (v - m_step < m_minimum) ? m_minimum : v - m_step;
        setText(FloatToDezText(m_dezimal, v));
    }
    // setText has just run restoreFont through onTextChanged, so the plain look must be set again
    // after it.
    plainFont();
    selectAll();
}

bool TTeClickEdit::AcceptChar(QChar c) const
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',');
}

void TTeClickEdit::ClickStep(int, bool up)
{
    StepValue(up);
}

void TTeClickEdit::KeyStep(bool up)
{
    StepValue(up);
}

void TTeClickEdit::Entering()
{
    // The widget's look is recorded before plainFont overwrites it.
    rememberFont();
    plainFont();
    selectAll();
}

void TTeClickEdit::Leaving()
{
    restoreFont();
    // Bounds apply only on leaving, and an empty text is left empty.
    if (text().isEmpty())
        return;
    const double v = TextToFloat(text());
    // The bound is written with QString::number, not with Dezimal decimals.
    if (v > m_maximum)
        setText(QString::number(m_maximum));
    else if (v < m_minimum)
        setText(QString::number(m_minimum));
}

void TTeClickEdit::rememberFont()
{
    // Recorded only once; later calls keep the first look.
    if (m_fontRemembered)
        return;
    m_fontRemembered = true;
    const QColor own = palette().color(QPalette::Text);
    const QColor styles = QApplication::palette(this).color(QPalette::Text);
    // The colour is kept only when the widget has its own palette whose text colour differs from
    // the application's; otherwise it stays invalid.
    m_savedColor = (testAttribute(Qt::WA_SetPalette) && own != styles) ? own : QColor();
    m_savedBold = font().bold();
}

void TTeClickEdit::restoreFont()
{
    if (!m_fontRemembered)
        return;
    m_inFontChange = true;
    QPalette p = palette();
    p.setColor(QPalette::Text, m_savedColor.isValid() ? m_savedColor
                                                      : QApplication::palette(this).color(QPalette::Text));
    setPalette(p);
    QFont f = font();
    f.setBold(m_savedBold);
    setFont(f);
    m_inFontChange = false;
}

void TTeClickEdit::plainFont()
{
    m_inFontChange = true;
    QPalette p = palette();
    p.setColor(QPalette::Text, QApplication::palette(this).color(QPalette::Text));
    setPalette(p);
    QFont f = font();
    f.setBold(false);
    setFont(f);
    m_inFontChange = false;
}

void TTeClickEdit::onTextChanged()
{
    // The first change records the look before restoring it, so a text set before any entry keeps
    // the window's colour.
    rememberFont();
    restoreFont();
}
