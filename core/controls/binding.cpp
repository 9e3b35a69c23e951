/*
 * Binds form controls to table columns by object name, ignoring letter case. ClearFields empties
 * the matched controls. WriteSetList turns them into column values and hands SetList's text to the
 * caller's write function. LoadRecord fills the controls from a record, converting the stored
 * forms: scaled integers, SQL dates and weeks, and Y/N flags. Each path limits text controls to
 * their column's width. The specialised controls are tested before plain QComboBox and QLineEdit,
 * so a control matching both gets the specialised conversion.
 */
#include "binding.h"

#include "columns.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "textguard.h"
#include "te_dezlabel.h"
#include "teclickedit.h"
#include "tedateedit.h"
#include "teidcombobox.h"
#include "teradiogroup.h"
#include "tetimeedit.h"
#include "tewoedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

#include <cmath>

namespace {

// A text control edits no more characters than its column holds: the server
// would cut the rest without a word.
void boundWidth(QWidget* w, int width)
{
    // A width of 0 or less sets no limit.
    if (width <= 0)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setMaxLength(width);
    else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        SetMemoMaxLength(w, width);
}

QList<QWidget*> boundControls(QWidget* form, const QString& column)
{
    QList<QWidget*> out;
    // findChildren searches all descendants, and several controls may share a column name; each of
    // them is bound.
    const QList<QWidget*> all = form->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->objectName().compare(column, Qt::CaseInsensitive) == 0)
            out << w;
    return out;
}

bool isStampName(const QString& name)
{
    // The two correction stamps and the user column are written by the server side (as Now and
    // Login), not from what the control shows.
    return name.compare(QLatin1String("korrektur"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("korrektur2"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0;
}

bool isMemo(QWidget* w)
{
    return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

QString memoText(QWidget* w)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    // Only reached for a memo, as the callers check isMemo first.
    return qobject_cast<QTextEdit*>(w)->toPlainText();
}

void setMemoText(QWidget* w, const QString& text)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else
        qobject_cast<QTextEdit*>(w)->setPlainText(text);
}


// A stored integer from a shown number with d decimals (halves to even).
QString scaled(const QString& shown, int d)
{
    // A shown value of 2.25 with d 1 scales to 22.5 and is stored as 22, because halves go to the
    // even neighbour.
    return QString::number(qint64(RoundHalfEven(TextToFloat(shown) * std::pow(10.0, d))));
}

// The shown number of a stored integer with d decimals.
QString unscaled(const QString& stored, int d)
{
    // An empty stored value shows as empty rather than as 0.
    if (stored.isEmpty())
        return QString();
    double v = TextToFloat(stored);
    // For example, a stored 125 with d 1 shows as 12.5 with one decimal.
    for (int i = 0; i < d; ++i)
        v /= 10.0;
    return FloatToDezText(d, v);
}

void clearCombo(QComboBox* c)
{
    // An editable combo loses its text; a fixed one loses its selection.
    if (c->isEditable())
        c->setEditText(QString());
    else
        c->setCurrentIndex(-1);
}

// The value a control gives its column; false when the control is of no
// bindable kind.
bool boundValue(QWidget* w, const TColumnInfo& col, TColumnValue& out)
{
    const QString name = w->objectName();
    // The column starts as the control's name, which matched the column name only without regard
    // to case. The kind starts as Text with an empty value.
    out = TColumnValue{name, TColumnValue::Text, QString()};
    const auto text = [&out](const QString& t) {
        out.Value = t;
        return true;
    };
    const auto null = [&out] {
        out.Kind = TColumnValue::Null;
        return true;
    };
    const auto textOrNull = [&](const QString& t, bool emptyIsNull) { return t.isEmpty() && emptyIsNull ? null() : text(t); };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (name.compare(QLatin1String("korrektur"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("korrektur2"), Qt::CaseInsensitive) == 0) {
            // A stamp label's text is ignored; the server fills in the current time.
            out.Column = name.toLower();
            out.Kind = TColumnValue::Now;
            return true;
        }
        if (name.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0) {
            out.Kind = TColumnValue::Login;
            return true;
        }
        // Reached only for a TTe_DezLabel that is also a QLabel. Its shown number is stored as a
        // scaled integer.
        if (auto* dez = qobject_cast<TTe_DezLabel*>(w))
            return dez->text().isEmpty() ? null() : text(scaled(dez->text(), dez->Dezimal()));
        return textOrNull(label->text(), true);
    }
    if (isMemo(w))
        return textOrNull(memoText(w), true);
    if (auto* date = qobject_cast<TTeDateEdit*>(w)) {
        const QString t = date->text();
        // Only a full ten-character date other than the all-zero one is converted; anything else
        // is stored as NULL.
        const QString sql = t.size() == 10 && t != QLatin1String("00.00.0000") ? TMysqlObj::DateToSql(t) : QString();
        return textOrNull(sql, true);
    }
    if (auto* week = qobject_cast<TTeWoEdit*>(w)) {
        const QString t = week->text();
        // A week shorter than seven characters is stored as NULL.
        return t.size() == 7 ? text(TMysqlObj::WeekToSql(t)) : null();
    }
    if (auto* click = qobject_cast<TTeClickEdit*>(w))
        return click->text().isEmpty() ? null() : text(scaled(click->text(), click->Dezimal()));
    if (auto* time = qobject_cast<TTeTimeEdit*>(w)) {
        const QString t = time->text();
        // A time of 00:00:00 counts as no time.
        return t.isEmpty() || t == QLatin1String("00:00:00") ? null() : text(t);
    }
    if (auto* ids = qobject_cast<TTeIDComboBox*>(w))
        return textOrNull(ids->GetID(), col.EmptyIsNull);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return textOrNull(combo->currentText(), true);
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return text(check->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        return text(radio->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    // A radio group stores its item index as a number, including -1 when nothing is chosen.
    if (auto* group = qobject_cast<TTeRadioGroup*>(w))
        return text(QString::number(group->ItemIndex()));
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return textOrNull(edit->text(), col.EmptyIsNull);
    // Controls of any other kind add nothing to the SET list.
    return false;
}

}  // namespace

void ClearFields(TMysqlObj& db, const QString& table, QWidget* form)
{
    for (const TColumnInfo& col : TableColumns(db, table)) {
        for (QWidget* w : boundControls(form, col.Name)) {
            if (auto* label = qobject_cast<QLabel*>(w))
                label->clear();
            else if (isMemo(w))
                setMemoText(w, QString());
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                clearCombo(combo);
            else if (auto* check = qobject_cast<QCheckBox*>(w))
                check->setChecked(false);
            else if (auto* group = qobject_cast<TTeRadioGroup*>(w))
                group->SetItemIndex(0);
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->clear();
            // Applied to every matched control; boundWidth ignores those that are not text
            // controls.
            boundWidth(w, col.Width);
        }
    }
}

bool WriteSetList(TMysqlObj& db, const QString& table, QWidget* form, const std::function<bool(const QString&)>& write)
{
    const QList<TColumnInfo> columns = TableColumns(db, table);
    // A table with no known columns writes nothing and reports failure.
    if (columns.isEmpty())
        return false;
    QList<TColumnValue> values;
    for (const TColumnInfo& col : columns) {
        for (QWidget* w : boundControls(form, col.Name)) {
            TColumnValue v;
            if (boundValue(w, col, v))
                values << v;
        }
    }
    // The caller's write function gets the whole SET text, and its result is returned.
    return write(SetList(db, values));
}

void LoadRecord(TMysqlObj& db, const QString& table, const QString& id, QWidget* form)
{
    // With an empty id, the connection's current result is used as the caller left it.
    if (!id.isEmpty())
        QueryRecordById(db, table, id);
    // The loop runs over the result's columns, so a table column missing from the query leaves its
    // controls unchanged.
    const QStringList columns = db.Columns();
    for (const QString& column : columns) {
        const QList<QWidget*> controls = boundControls(form, column);
        if (controls.isEmpty())
            continue;
        const QString value = db.FieldByName(column);
        for (QWidget* w : controls) {
            // korrektur and korrektur2 are shown as date and time, while user is excluded by the
            // endsWith test and shown as stored.
            const bool stamp = isStampName(w->objectName()) && !w->objectName().endsWith(QLatin1String("user"), Qt::CaseInsensitive);
            if (auto* dez = qobject_cast<TTe_DezLabel*>(w)) {
                dez->setText(stamp ? TMysqlObj::SqlToDateTime(value) : unscaled(value, dez->Dezimal()));
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                // a stored text is shown as it stands, never as markup
                label->setTextFormat(Qt::PlainText);
                label->setText(stamp ? TMysqlObj::SqlToDateTime(value) : value);
            } else if (isMemo(w)) {
                setMemoText(w, value);
            } else if (auto* ids = qobject_cast<TTeIDComboBox*>(w)) {
                ids->SelectID(value);
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                // The selection is reset first, so a value a fixed combo lacks leaves it with no
                // selection instead of the old one.
                combo->setCurrentIndex(-1);
                const int i = combo->findText(value);
                if (i >= 0)
                    combo->setCurrentIndex(i);
                else if (combo->isEditable())
                    combo->setEditText(value);
            } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
                // Only Y, y or 1 check the box; anything else, empty included, unchecks it.
                check->setChecked(value == QLatin1String("Y") || value == QLatin1String("y") || value == QLatin1String("1"));
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                radio->setChecked(value == QLatin1String("Y") || value == QLatin1String("y") || value == QLatin1String("1"));
            } else if (auto* group = qobject_cast<TTeRadioGroup*>(w)) {
                // An empty or non-numeric value selects no item (-1).
                group->SetItemIndex(value.isEmpty() ? -1 : StrToIntDef(value, -1));
            } else if (auto* date = qobject_cast<TTeDateEdit*>(w)) {
                // An empty or all-zero SQL date shows as an empty edit.
                date->setText(value.isEmpty() || value.startsWith(QLatin1String("0000-00-00")) ? QString()
                                                                                             : TMysqlObj::SqlToDate(value));
            } else if (auto* week = qobject_cast<TTeWoEdit*>(w)) {
                week->setText(value.isEmpty() ? QString() : TMysqlObj::SqlToWeek(value));
            } else if (auto* click = qobject_cast<TTeClickEdit*>(w)) {
                // The stored integer is divided back by the control's own number of decimals.
                click->setText(unscaled(value, click->Dezimal()));
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->setText(value);
            }
        }
    }
    // with a result of the caller's the connection must stay on it
    if (!id.isEmpty())
        for (const TColumnInfo& col : TableColumns(db, table))
            for (QWidget* w : boundControls(form, col.Name))
                boundWidth(w, col.Width);
}
