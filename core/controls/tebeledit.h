#pragma once
// Week-load code edit: empty or one of "a", "g", "m", "h" (ansteigend,
// gesenkt, mittel, hoch); clicks and + / - cycle through the codes.

#include "testepedit.h"

class TTeBelEdit : public TTeStepEdit {
    Q_OBJECT
public:
    explicit TTeBelEdit(QWidget* parent = nullptr);

    void StepValue(bool up);
    bool AcceptChar(QChar c) const override;

protected:
    void KeyStep(bool up) override { StepValue(up); }
    void Leaving() override;
};
