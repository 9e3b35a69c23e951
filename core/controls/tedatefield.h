#pragma once
// What the date and the week edit share: the years their kind allows and the
// period two of them may form. A typed date or week outside its kind's years
// is refused with a message when the edit is left (dates.h names the spans).
// The period is checked as a whole when its window uses it (a report, a
// table, a save: AcceptDateFields): its end may not lie before its start, and
// a period longer than its bound asks first. So moving both ends, in either
// order, never asks about the state in between. The end edit names its start
// edit (PeriodStart, set in the form).

#include "dates.h"
#include "testepedit.h"

#include <QDate>
#include <QPointer>

class TTeDateField : public TTeStepEdit {
    Q_OBJECT
    // "Training" (the default), "Birth", "Competition" or "Record"
    Q_PROPERTY(QString DateKind READ DateKindName WRITE SetDateKindName)
    // the object name of the start edit in the same window, on the end edit
    Q_PROPERTY(QString PeriodStart READ PeriodStartName WRITE SetPeriodStartName)
    // the longest period in weeks without asking; 0: no bound
    Q_PROPERTY(int PeriodMaxWeeks READ PeriodMaxWeeks WRITE SetPeriodMaxWeeks)
public:
    explicit TTeDateField(QWidget* parent = nullptr);

    TDateKind Kind() const { return m_kind; }
    void SetKind(TDateKind kind) { m_kind = kind; }
    QString DateKindName() const;
    void SetDateKindName(const QString& name);

    // This edit ends the period that start begins.
    void SetPeriodStart(TTeDateField* start);
    QString PeriodStartName() const { return m_startName; }
    void SetPeriodStartName(const QString& name) { m_startName = name; }
    int PeriodMaxWeeks() const { return m_maxWeeks; }
    void SetPeriodMaxWeeks(int weeks) { m_maxWeeks = weeks; }

    // The start edit of the period this edit ends; nullptr for none.
    TTeDateField* PeriodStart() const { return periodStart(); }

    // The date the text stands for (a week: its Monday); invalid when it is
    // empty or no date.
    virtual QDate Value() const = 0;
    // Whether the text is a whole date (week, with its year of four digits)
    // of a year the edit's kind allows: what a window that follows the edit
    // as it is typed may use.
    bool HoldsAllowedValue() const;
    // The last text that stood: the window's own, or a whole date (week)
    // of an allowed year the person typed.
    QString LastValidText() const { return m_lastValid; }

    // A text the check would refuse goes back to LastValidText.
    void Discard() override;

protected:
    bool Check() override;
    // Whether the check would take the text as it is (empty, or a date of
    // an allowed year).
    bool Stands() const;
    // Shows LastValidText again, as the person's or the window's, as it was.
    void RestoreLastValid();
    // The text in its full form for a valid value.
    virtual QString Formatted(const QDate& value) const = 0;
    // The message for a text that is no date of the edit's form.
    virtual QString NotValidMessage() const = 0;

private:
    TTeDateField* periodStart() const;
    void noteValid();

    TDateKind m_kind = TDateKind::Training;
    QString m_startName;
    int m_maxWeeks = MaxPeriodWeeks;
    mutable QPointer<TTeDateField> m_start;
    QString m_lastValid;
    bool m_lastValidTyped = false;
};

// Before a window uses its dates and weeks (a report, a table, a save, an
// export): every visible date and week field the person changed is checked
// (a refused one shows its message, or has shown it and keeps it), and every
// period one of whose ends he typed is checked as a whole: an end before the
// start is refused with a message, a period longer than its bound asks
// first (No keeps the window as it is, Yes takes the period as it stands).
// The field to correct gets the focus, its text selected. False when the
// window must not go on.
bool AcceptDateFields(QWidget* window);
