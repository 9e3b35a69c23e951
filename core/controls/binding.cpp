#include "binding.h"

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
#include <QRegularExpression>
#include <QTextEdit>
#include <QWidget>

#include <cmath>

namespace {

struct TColumn {
    QString name;
    // numbers and dates cannot hold an empty text: the server would store
    // 0 or 0000-00-00 instead of "no value"
    bool emptyIsNull;
    // characters a text column holds (0: no bound known)
    int width = 0;
};

QList<TColumn> tableColumns(TMysqlObj& db, const QString& table)
{
    QList<TColumn> cols;
    db.Query(QStringLiteral("SHOW COLUMNS FROM ") + table);
    if (!db.LastError().isEmpty())
        return cols;
    while (db.Next()) {
        const QString type = db.FieldByName(QStringLiteral("type")).toLower();
        const bool textual = type.contains(QLatin1String("char")) || type.contains(QLatin1String("text"))
            || type.startsWith(QLatin1String("enum")) || type.startsWith(QLatin1String("set"));
        static const QRegularExpression sized(QStringLiteral("^(var)?char\\((\\d+)\\)"));
        const QRegularExpressionMatch m = sized.match(type);
        cols.append(TColumn{db.FieldByName(QStringLiteral("field")), !textual, m.hasMatch() ? m.captured(2).toInt() : 0});
    }
    return cols;
}

// A text control edits no more characters than its column holds: the server
// would cut the rest without a word.
void boundWidth(QWidget* w, int width)
{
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
    const QList<QWidget*> all = form->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->objectName().compare(column, Qt::CaseInsensitive) == 0)
            out << w;
    return out;
}

bool isStampName(const QString& name)
{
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
    const double v = RoundHalfEven(TextToFloat(shown) * std::pow(10.0, d));
    return QLatin1Char('"') + QString::number(qint64(v)) + QLatin1Char('"');
}

// The shown number of a stored integer with d decimals.
QString unscaled(const QString& stored, int d)
{
    if (stored.isEmpty())
        return QString();
    double v = TextToFloat(stored);
    for (int i = 0; i < d; ++i)
        v /= 10.0;
    return FloatToDezText(d, v);
}

void clearCombo(QComboBox* c)
{
    if (c->isEditable())
        c->setEditText(QString());
    else
        c->setCurrentIndex(-1);
}

// The value part of one assignment; an empty result means the control is of
// no bindable kind.
QString assignment(TMysqlObj& db, QWidget* w, const TColumn& col)
{
    const QString name = w->objectName();
    const auto textValue = [&](const QString& text) {
        return text.isEmpty() && col.emptyIsNull ? QStringLiteral("NULL") : TMysqlObj::Quote(text);
    };
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QStringLiteral("NULL") : TMysqlObj::Quote(text); };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (name.compare(QLatin1String("korrektur"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("korrektur=NOW()");
        if (name.compare(QLatin1String("korrektur2"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("korrektur2=NOW()");
        if (name.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0)
            return name + QLatin1Char('=') + TMysqlObj::Quote(db.User());
        if (auto* dez = qobject_cast<TTe_DezLabel*>(w))
            return name + QLatin1Char('=')
                + (dez->text().isEmpty() ? QStringLiteral("NULL") : scaled(dez->text(), dez->Dezimal()));
        return name + QLatin1Char('=') + orNull(label->text());
    }
    if (isMemo(w))
        return name + QLatin1Char('=') + orNull(memoText(w));
    if (auto* date = qobject_cast<TTeDateEdit*>(w)) {
        const QString t = date->text();
        const QString sql = t.size() == 10 && t != QLatin1String("00.00.0000") ? TMysqlObj::DateToSql(t) : QString();
        return name + QLatin1Char('=') + (sql.isEmpty() ? QStringLiteral("NULL") : TMysqlObj::Quote(sql));
    }
    if (auto* week = qobject_cast<TTeWoEdit*>(w)) {
        const QString t = week->text();
        return name + QLatin1Char('=') + (t.size() == 7 ? TMysqlObj::Quote(TMysqlObj::WeekToSql(t)) : QStringLiteral("NULL"));
    }
    if (auto* click = qobject_cast<TTeClickEdit*>(w))
        return name + QLatin1Char('=')
            + (click->text().isEmpty() ? QStringLiteral("NULL") : scaled(click->text(), click->Dezimal()));
    if (auto* time = qobject_cast<TTeTimeEdit*>(w)) {
        const QString t = time->text();
        return name + QLatin1Char('=')
            + (t.isEmpty() || t == QLatin1String("00:00:00") ? QStringLiteral("NULL") : TMysqlObj::Quote(t));
    }
    if (auto* ids = qobject_cast<TTeIDComboBox*>(w))
        return name + QLatin1Char('=') + textValue(ids->GetID());
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return name + QLatin1Char('=') + orNull(combo->currentText());
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return name + QLatin1Char('=') + (check->isChecked() ? QStringLiteral("\"Y\"") : QStringLiteral("\"N\""));
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        return name + QLatin1Char('=') + (radio->isChecked() ? QStringLiteral("\"Y\"") : QStringLiteral("\"N\""));
    if (auto* group = qobject_cast<TTeRadioGroup*>(w))
        return name + QLatin1Char('=') + QLatin1Char('"') + QString::number(group->ItemIndex()) + QLatin1Char('"');
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return name + QLatin1Char('=') + textValue(edit->text());
    return QString();
}

}  // namespace

void ClearFields(TMysqlObj& db, const QString& table, QWidget* form)
{
    for (const TColumn& col : tableColumns(db, table)) {
        for (QWidget* w : boundControls(form, col.name)) {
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
            boundWidth(w, col.width);
        }
    }
}

QString BuildSetList(TMysqlObj& db, const QString& table, QWidget* form)
{
    QString set;
    for (const TColumn& col : tableColumns(db, table)) {
        for (QWidget* w : boundControls(form, col.name)) {
            const QString a = assignment(db, w, col);
            if (a.isEmpty())
                continue;
            if (!set.isEmpty())
                set += QLatin1Char(',');
            set += a;
        }
    }
    return set;
}

void LoadRecord(TMysqlObj& db, const QString& table, const QString& id, QWidget* form)
{
    if (!id.isEmpty())
        db.Query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id=") + TMysqlObj::Quote(id));
    const QStringList columns = db.Columns();
    for (const QString& column : columns) {
        const QList<QWidget*> controls = boundControls(form, column);
        if (controls.isEmpty())
            continue;
        const QString value = db.FieldByName(column);
        for (QWidget* w : controls) {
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
                combo->setCurrentIndex(-1);
                const int i = combo->findText(value);
                if (i >= 0)
                    combo->setCurrentIndex(i);
                else if (combo->isEditable())
                    combo->setEditText(value);
            } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
                check->setChecked(value == QLatin1String("Y") || value == QLatin1String("y") || value == QLatin1String("1"));
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                radio->setChecked(value == QLatin1String("Y") || value == QLatin1String("y") || value == QLatin1String("1"));
            } else if (auto* group = qobject_cast<TTeRadioGroup*>(w)) {
                group->SetItemIndex(value.isEmpty() ? -1 : StrToIntDef(value, -1));
            } else if (auto* date = qobject_cast<TTeDateEdit*>(w)) {
                date->setText(value.isEmpty() || value.startsWith(QLatin1String("0000-00-00")) ? QString()
                                                                                             : TMysqlObj::SqlToDate(value));
            } else if (auto* week = qobject_cast<TTeWoEdit*>(w)) {
                week->setText(value.isEmpty() ? QString() : TMysqlObj::SqlToWeek(value));
            } else if (auto* click = qobject_cast<TTeClickEdit*>(w)) {
                click->setText(unscaled(value, click->Dezimal()));
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->setText(value);
            }
        }
    }
    // with a result of the caller's the connection must stay on it
    if (!id.isEmpty())
        for (const TColumn& col : tableColumns(db, table))
            for (QWidget* w : boundControls(form, col.name))
                boundWidth(w, col.width);
}
