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

TTeDateField::TTeDateField(QWidget* parent) : TTeStepEdit(parent)
{
    // after the base's own bookkeeping of the change
    connect(this, &QLineEdit::textChanged, this, &TTeDateField::noteValid);
}

void TTeDateField::noteValid()
{
    const bool typed = TypedOrder() != 0;
    if (typed && !HoldsAllowedValue())
        return;
    m_lastValid = text();
    m_lastValidTyped = typed;
}

bool TTeDateField::Stands() const
{
    if (text().trimmed().isEmpty())
        return true;
    const QDate value = Value();
    return value.isValid() && YearRefusal(m_kind, value).isEmpty();
}

void TTeDateField::RestoreLastValid()
{
    if (m_lastValidTyped)
        SetTextAsTyped(m_lastValid);
    else
        setTextAsSet(m_lastValid);
}

void TTeDateField::Discard()
{
    if (!Stands())
        RestoreLastValid();
}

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

bool TTeDateField::HoldsAllowedValue() const
{
    // typed to its end: a year of four digits ("12/20" is on its way to 2008,
    // not week 12 of 1920)
    const QString t = text().trimmed();
    const qsizetype yearAt = qMax(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('.'))) + 1;
    const QDate value = Value();
    return yearAt > 0 && t.size() - yearAt == 4 && value.isValid() && YearRefusal(m_kind, value).isEmpty();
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
    return true;
}

namespace {

bool inUse(const TTeDateField* f)
{
    return f->isVisible() && f->isEnabled() && !f->isReadOnly();
}

// The period an end edit closes, checked as a whole; false when refused.
bool acceptPeriod(TTeDateField* start, TTeDateField* end)
{
    // what the window set is its own; only what the person typed is checked
    if (!start->TypedOrder() && !end->TypedOrder())
        return true;
    const QDate from = start->Value(), to = end->Value();
    if (!from.isValid() || !to.isValid())
        return true;
    // the end he typed last is the one to mend
    TTeDateField* typed = end->TypedOrder() >= start->TypedOrder() ? end : start;
    if (to < from) {
        ShowMsg(QStringLiteral("Das Ende (%1) liegt vor dem Beginn (%2).").arg(end->text(), start->text()));
        typed->FocusForCorrection();
        return false;
    }
    const int weeks = PeriodWeeks(from, to);
    const int bound = end->PeriodMaxWeeks();
    if (bound > 0 && weeks > bound) {
        if (!AskYesNo(TQuestion::LongPeriod,
                      {start->text(), end->text(), QString::number(weeks), QString::number(bound / 52)})) {
            typed->FocusForCorrection();
            return false;
        }
        // asked and answered: not again until he changes it
        start->TakeAsSet();
        end->TakeAsSet();
    }
    return true;
}

}  // namespace

bool AcceptDateFields(QWidget* window)
{
    const QList<TTeDateField*> fields = window->findChildren<TTeDateField*>();
    for (TTeDateField* f : fields) {
        if (!inUse(f))
            continue;
        if (f->Refused()) {
            // its message was shown when it was refused
            f->FocusForCorrection();
            return false;
        }
        if (!f->Settle())
            return false;
    }
    for (TTeDateField* end : fields) {
        TTeDateField* start = end->PeriodStart();
        if (start && inUse(end) && inUse(start) && !acceptPeriod(start, end))
            return false;
    }
    return true;
}
