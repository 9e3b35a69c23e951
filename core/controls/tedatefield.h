#pragma once
// What the date and the week edit share: the years their kind allows and the
// period two of them may form. A typed date or week outside its kind's years
// is refused with a message (dates.h names the spans); the end of a period
// may not lie before its start, and a period longer than its bound asks
// first. The end edit names its start edit (PeriodStart, set in the form);
// either of the two is checked against the other when it is typed.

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

    // The date the text stands for (a week: its Monday); invalid when it is
    // empty or no date.
    virtual QDate Value() const = 0;

protected:
    bool Check() override;
    // The text in its full form for a valid value.
    virtual QString Formatted(const QDate& value) const = 0;
    // The message for a text that is no date of the edit's form.
    virtual QString NotValidMessage() const = 0;

private:
    TTeDateField* periodStart() const;
    TTeDateField* periodEnd() const;

    TDateKind m_kind = TDateKind::Training;
    QString m_startName;
    int m_maxWeeks = MaxPeriodWeeks;
    mutable QPointer<TTeDateField> m_start;
    QPointer<TTeDateField> m_end;
};
