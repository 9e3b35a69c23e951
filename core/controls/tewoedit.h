#pragma once
// Week edit "ww/yyyy" (ISO week): week or year stepped by clicks and + / -,
// "/" inserted while typing, a week calendar behind its button.

#include "tedatefield.h"

class TFWoKalender;

class TTeWoEdit : public TTeDateField {
    Q_OBJECT
public:
    explicit TTeWoEdit(QWidget* parent = nullptr);

    // x: pixels from the start of the text.
    void StepAt(int x, bool up);

    // The Monday of the shown week as "yyyy-mm-dd" (today for a text that is
    // no week).
    QString AsSqlDate() const;
    // Shows the week of a "yyyy-mm-dd" date; a shorter text or no date empties.
    void SetSqlDate(const QString& sql);

    bool AcceptChar(QChar c) const override;
    // The Monday of the week typed; invalid for a text that is no week.
    QDate Value() const override;

    TFWoKalender* OpenKalender();

protected:
    void KeyStep(bool up) override { StepAt(1, up); }
    void ClickStep(int x, bool up) override { StepAt(x, up); }
    void Leaving() override;
    void ButtonClick() override { OpenKalender(); }
    // Esc puts the last valid week back: a window that follows the week
    // never loses it to an empty field.
    bool EscapeKey() override;
    QString Formatted(const QDate& monday) const override { return WeekOfDate(monday); }
    QString NotValidMessage() const override;
};
