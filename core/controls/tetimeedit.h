#pragma once
// Time-of-day edit "hh:mm:ss": a click or + / - first selects the part under
// the mouse or the caret, every further one steps that part with carries.

#include "testepedit.h"

class TTeTimeEdit : public TTeStepEdit {
    Q_OBJECT
public:
    explicit TTeTimeEdit(QWidget* parent = nullptr);

    // x: pixels from the start of the text, or 9999 for the part at the caret.
    void StepAt(int x, bool up);

    bool AcceptChar(QChar c) const override;

    // "h:m:s", "h:m" or "h" with valid parts; false otherwise.
    static bool ParseTime(const QString& text, int& h, int& m, int& s);

protected:
    void ClickStep(int x, bool up) override;
    void KeyStep(bool up) override;
    void Leaving() override;
};
