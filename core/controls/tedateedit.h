#pragma once
// Date edit "dd.mm.yyyy": day, month or year stepped by clicks and + / -,
// separators inserted while typing, a month calendar behind its button.

#include "tedatefield.h"

#include <QDate>

class TFTagKalender;

class TTeDateEdit : public TTeDateField {
    Q_OBJECT
public:
    explicit TTeDateEdit(QWidget* parent = nullptr);

    // x: pixels from the start of the text.
    void StepAt(int x, bool up);

    // The date of the text; invalid when the text is empty or no date.
    QDate Date() const;

    bool AcceptChar(QChar c) const override;
    QDate Value() const override { return Date(); }

    // Opens the month calendar under the edit (the field button does this).
    TFTagKalender* OpenKalender();

protected:
    void KeyStep(bool up) override { StepAt(1, up); }
    void ClickStep(int x, bool up) override { StepAt(x, up); }
    void Leaving() override;
    void ButtonClick() override { OpenKalender(); }
    QString Formatted(const QDate& date) const override { return DateToStr(date); }
    QString NotValidMessage() const override;
};
