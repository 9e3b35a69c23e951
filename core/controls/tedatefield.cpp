#include "tedatefield.h"

#include "message.h"

namespace {

struct TKindName {
    TDateKind kind;
    const char* name;
};
const TKindName kKinds[] = {{TDateKind::Training, "Training"},
                            {TDateKind::Birth, "Birth"},
                            {TDateKind::Competition, "Competition"},
                            {TDateKind::Record, "Record"}};

}  // namespace

TTeDateField::TTeDateField(QWidget* parent) : TTeStepEdit(parent) {}

QString TTeDateField::DateKindName() const
{
    for (const TKindName& k : kKinds)
        if (k.kind == m_kind)
            return QString::fromLatin1(k.name);
    return QString();
}

void TTeDateField::SetDateKindName(const QString& name)
{
    for (const TKindName& k : kKinds)
        if (name == QLatin1String(k.name))
            m_kind = k.kind;
}

void TTeDateField::SetPeriodStart(TTeDateField* start)
{
    m_start = start;
    m_startName = start ? start->objectName() : QString();
    if (start)
        start->m_end = this;
}

TTeDateField* TTeDateField::periodStart() const
{
    if (!m_start && !m_startName.isEmpty())
        // named in the form: the start edit of the same window
        for (TTeDateField* f : window()->findChildren<TTeDateField*>(m_startName))
            if (f != this)
                const_cast<TTeDateField*>(this)->SetPeriodStart(f);
    return m_start;
}

TTeDateField* TTeDateField::periodEnd() const
{
    if (!m_end)
        // an end edit names its start only: found once any of them looks
        for (TTeDateField* f : window()->findChildren<TTeDateField*>())
            if (f != this && f->PeriodStartName() == objectName() && !objectName().isEmpty())
                f->periodStart();
    return m_end;
}

bool TTeDateField::Check()
{
    if (text().trimmed().isEmpty())
        return true;
    const QDate value = Value();
    if (!value.isValid()) {
        ShowMsg(NotValidMessage());
        return false;
    }
    const QString full = Formatted(value);
    if (full != text())
        setText(full);
    const QString year = YearRefusal(m_kind, value);
    if (!year.isEmpty()) {
        ShowMsg(year);
        return false;
    }
    // the period this edit starts or ends
    TTeDateField* start = periodStart();
    TTeDateField* end = start ? this : periodEnd();
    if (!start)
        start = this;
    if (!end || start == end)
        return true;
    const QDate from = start->Value(), to = end->Value();
    if (!from.isValid() || !to.isValid())
        return true;
    if (to < from) {
        ShowMsg(QStringLiteral("Das Ende (%1) liegt vor dem Beginn (%2).").arg(end->text(), start->text()));
        return false;
    }
    const int weeks = PeriodWeeks(from, to);
    const int bound = end->PeriodMaxWeeks();
    if (bound > 0 && weeks > bound)
        return AskYesNo(TQuestion::LongPeriod,
                        {start->text(), end->text(), QString::number(weeks), QString::number(bound / 52)});
    return true;
}
