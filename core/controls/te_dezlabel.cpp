/*
 * Label that holds a number as text with m_dezimal decimals and reads it back through TextToFloat.
 */
#include "te_dezlabel.h"

#include "numbers.h"

TTe_DezLabel::TTe_DezLabel(QWidget* parent) : QLabel(parent)
{
    SetValue(0);
}

double TTe_DezLabel::Value() const
{
    return TextToFloat(text());
}

void TTe_DezLabel::SetValue(double v)
{
    setText(FloatToDezText(m_dezimal, v));
}
