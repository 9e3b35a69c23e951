/*
 * Stores a form's control values in one section of IniFile() and reads them back, both directions
 * walking the list stateControls builds, so each key written is a key read. Each control goes
 * through a chain of qobject_cast tests, and the first test that succeeds decides what is kept.
 * Item lists and memo lines become numbered keys "<Name>0", "<Name>1" and so on, read back in
 * order until one is missing; item lists also stop at an empty one. CapFirstChar stands apart and
 * serves single-letter edits.
 */
#include "formstate.h"

#include "inifile.h"
#include "numbers.h"
#include "teidcombobox.h"
#include "teradiogroup.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// Key suffixes begin with a space and are appended to the objectName, so list "Sports" keeps its
// row under "Sports ItemIndex".
const QString kItemIndex = QStringLiteral(" ItemIndex");
const QString kMultiSelect = QStringLiteral(" MultiSelect");
// Default used when reading memo lines: unlike readItems, which stops at an empty value, this lets
// a memo keep its empty lines.
const QString kMemoEnd = QStringLiteral("qqqq");

// The controls whose values are kept, in the order of the form's children.
QList<QWidget*> stateControls(QWidget* form)
{
    QList<QWidget*> out;
    // findChildren searches recursively, so nested controls come too; the filters below drop those
    // that belong to another control or window.
    const QList<QWidget*> all = form->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (w->isWindow())
            continue;  // pop-ups and dialogs owned by a control
        // parts of other controls: the line edit of a combo or spin box,
        // viewports, the buttons of a radio group (kept as its index)
        bool inner = false;
        // Walks the ancestors up to the form. QPlainTextEdit, QTextEdit and QListWidget are scroll
        // areas themselves and are kept, while their viewports are dropped here.
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
            if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)
                || qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QLineEdit*>(p)
                || (qobject_cast<TTeRadioGroup*>(p) && qobject_cast<QRadioButton*>(w))) {
                inner = true;
                break;
            }
            // A window between the control and the form, such as an owned dialog, marks the
            // control as inner too, although the walk still goes on upward.
            if (p->isWindow())
                inner = true;
        }
        if (!inner)
            out << w;
    }
    return out;
}

bool isMultiSelect(const QListWidget* l)
{
    const auto m = l->selectionMode();
    return m == QAbstractItemView::MultiSelection || m == QAbstractItemView::ExtendedSelection
           || m == QAbstractItemView::ContiguousSelection;
}

// Example: "a\n\nb\n" gives "a", "", "b". Empty text gives no lines, so no keys are written.
QStringList memoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();  // a closing line break opens no further line
    return lines;
}

void writeItems(const QString& section, const QString& name, const QStringList& items)
{
    // Writes no end marker. Keys beyond the count are gone only because SaveFormState erased the
    // section first.
    for (int i = 0; i < items.size(); ++i)
        IniFile()->WriteString(section, name + QString::number(i), items[i]);
}

QStringList readItems(const QString& section, const QString& name)
{
    QStringList items;
    // Reading stops at the first empty or missing value, so a saved empty item ends the list
    // there.
    for (int n = 0;; ++n) {
        const QString v = IniFile()->ReadString(section, name + QString::number(n), QString());
        if (v.isEmpty())
            break;
        items << v;
    }
    return items;
}

void saveCombo(QComboBox* c, const QString& section, const QString& name)
{
    const QString text = c->currentText();
    // Example: items "A" and "B" with typed "C" become "A", "B", "C", and index 2 is stored. The
    // live combo box is changed too. Empty text keeps the current index.
    if (!text.isEmpty() && c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        c->addItem(text);
    c->setCurrentIndex(text.isEmpty() ? c->currentIndex()
                                      : c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    IniFile()->WriteInteger(section, name, c->currentIndex());
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    writeItems(section, name, items);
}

void loadCombo(QComboBox* c, const QString& section, const QString& name)
{
    c->clear();
    c->addItems(readItems(section, name));
    const int index = IniFile()->ReadInteger(section, name, -1);
    // A missing key or an index outside 0..count-1 leaves no item selected.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

void saveList(QListWidget* l, const QString& section, const QString& name)
{
    // The selection mode is read from the widget, not from the file, so it must be the same when
    // loading as it was when saving.
    if (isMultiSelect(l)) {
        QStringList sel;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected())
                sel << l->item(i)->text();
        IniFile()->WriteString(section, name + kMultiSelect, sel.join(QLatin1Char(';')));
    } else {
        const QList<QListWidgetItem*> sel = l->selectedItems();
        IniFile()->WriteInteger(section, name + kItemIndex, sel.isEmpty() ? -1 : l->row(sel.first()));
    }
    QStringList items;
    for (int i = 0; i < l->count(); ++i)
        items << l->item(i)->text();
    writeItems(section, name, items);
}

void loadList(QListWidget* l, const QString& section, const QString& name)
{
    l->clear();
    l->addItems(readItems(section, name));
    if (isMultiSelect(l)) {
        // Splitting an empty string yields one empty part, which the loop skips. Each text selects
        // the first item with exactly that text.
        const QStringList sel =
            IniFile()->ReadString(section, name + kMultiSelect, QString()).split(QLatin1Char(';'));
        for (const QString& s : sel) {
            if (s.isEmpty())
                continue;
            for (int i = 0; i < l->count(); ++i) {
                if (l->item(i)->text() == s) {
                    l->item(i)->setSelected(true);
                    break;
                }
            }
        }
    } else {
        const int index = IniFile()->ReadInteger(section, name + kItemIndex, -1);
        if (index >= 0 && index < l->count())
            l->setCurrentRow(index);
        else
            l->clearSelection();
    }
}

} // namespace

void SaveFormState(QWidget* form, const QString& section)
{
    if (!form || !IniFile())
        return;
    IniFile()->BeginUpdate();
    // Erasing first drops keys of controls and items that no longer exist; readItems and the memo
    // loop would otherwise read them back.
    IniFile()->EraseSection(section);
    for (QWidget* w : stateControls(form)) {
        const QString name = w->objectName();
        if (auto* id = qobject_cast<TTeIDComboBox*>(w)) {
            IniFile()->WriteString(section, name, id->GetID());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            saveCombo(c, section, name);
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            saveList(l, section, name);
        } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
            IniFile()->WriteBool(section, name, cb->isChecked());
        } else if (auto* rg = qobject_cast<TTeRadioGroup*>(w)) {
            IniFile()->WriteInteger(section, name, rg->ItemIndex());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            writeItems(section, name, memoLines(m->toPlainText()));
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            writeItems(section, name, memoLines(t->toPlainText()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            IniFile()->WriteString(section, name, e->text());
        } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            IniFile()->WriteInteger(section, name, sb->value());
        } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
            // Stored as text with the spin box's decimals; LoadFormState reads it back with
            // ReadFloat.
            IniFile()->WriteString(section, name, FloatToDezText(ds->decimals(), ds->value()));
        } else if (auto* rb = qobject_cast<QRadioButton*>(w)) {
            IniFile()->WriteBool(section, name, rb->isChecked());
        }
    }
    IniFile()->EndUpdate();
}

void LoadFormState(QWidget* form, const QString& section)
{
    if (!form || !IniFile())
        return;
    // Defaults for missing keys: check boxes and radio buttons unchecked, radio group index 0,
    // texts empty, and spin boxes keep their current value.
    for (QWidget* w : stateControls(form)) {
        const QString name = w->objectName();
        if (auto* id = qobject_cast<TTeIDComboBox*>(w)) {
            id->SelectID(IniFile()->ReadString(section, name, QString()));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            loadCombo(c, section, name);
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            loadList(l, section, name);
        } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
            cb->setChecked(IniFile()->ReadBool(section, name, false));
        } else if (auto* rg = qobject_cast<TTeRadioGroup*>(w)) {
            rg->SetItemIndex(IniFile()->ReadInteger(section, name, 0));
        } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            QStringList lines;
            for (int i = 0;; ++i) {
                // The loop ends when ReadString yields kMemoEnd, the default for a missing key, so
                // stored empty lines are kept.
                const QString v = IniFile()->ReadString(section, name + QString::number(i), kMemoEnd);
                if (v == kMemoEnd)
                    break;
                lines << v;
            }
            const QString text = lines.join(QLatin1Char('\n'));
            if (auto* m = qobject_cast<QPlainTextEdit*>(w))
                m->setPlainText(text);
            else
                static_cast<QTextEdit*>(w)->setPlainText(text);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(IniFile()->ReadString(section, name, QString()));
        } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            sb->setValue(IniFile()->ReadInteger(section, name, sb->value()));
        } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
            ds->setValue(IniFile()->ReadFloat(section, name, ds->value()));
        } else if (auto* rb = qobject_cast<QRadioButton*>(w)) {
            rb->setChecked(IniFile()->ReadBool(section, name, false));
        }
    }
}

void CapFirstChar(QLineEdit* edit)
{
    // Acts only while the text is one character: typing "m" into an empty edit gives "M", and
    // longer texts are left as typed.
    if (!edit || edit->text().size() != 1)
        return;
    const QChar c = edit->text().at(0);
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        edit->setText(QString(c.toUpper()));
    // The caret goes behind the character and the selection is cleared even when no letter was
    // changed.
    edit->setCursorPosition(1);
    edit->deselect();
}
