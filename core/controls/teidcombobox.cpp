/*
 * Implements a drop-down whose items each carry an id in their item data, read by index through
 * IdAt and found by a linear scan in SelectID. keyPressEvent adds typed letters and digits to
 * m_search and passes the whole string to SelectByPrefix. Other keys, a failed match and
 * ClearItems empty m_search, so a search covers only what was typed since the last reset.
 */
#include "teidcombobox.h"

#include "lists.h"

#include <QKeyEvent>
#include <QSignalBlocker>

TTeIDComboBox::TTeIDComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void TTeIDComboBox::AddItem(const QString& captionAndId)
{
    AddItem(ListField(captionAndId, 1), ListField(captionAndId, 2));
}

void TTeIDComboBox::AddItem(const QString& caption, const QString& id)
{
    // QComboBox selects the first item added to an empty box; the program's
    // lists start without a selection
    const int current = currentIndex();
    {
        // The blocker keeps addItem's automatic selection, and its undoing, from raising
        // currentIndexChanged. For example, with current at -1 the first add moves it to 0, and it
        // is put back to -1 without any signal.
        const QSignalBlocker block(this);
        addItem(caption, id);
        if (currentIndex() != current)
            setCurrentIndex(current);
    }
}

void TTeIDComboBox::ClearItems()
{
    clear();
    m_search.clear();
}

QString TTeIDComboBox::IdAt(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return itemData(index).toString();
}

QString TTeIDComboBox::GetID() const
{
    return IdAt(currentIndex());
}

void TTeIDComboBox::SelectID(const QString& id)
{
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (IdAt(i) == id) {
            found = i;
            break;
        }
    }
    setCurrentIndex(found);
}

void TTeIDComboBox::SelectByPrefix(const QString& text)
{
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    }
    // Forgetting the search on a miss makes the next key start a new prefix rather than lengthen
    // one that cannot match: after "AX" finds nothing, typing "B" searches for "B" alone.
    if (found < 0)
        m_search.clear();
    setCurrentIndex(found);
}

void TTeIDComboBox::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is left out of this mask, so keypad keys with no Shift, Ctrl or Alt count as
    // unmodified and reach the keypad + and - handling below.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    const QString text = e->text();
    const bool printable = text.size() >= 1 && text.at(0).isPrint();
    if (mods != Qt::NoModifier) {
        // only the list's own navigation works with a modifier held; no
        // character reaches the box
        if (printable)
            e->accept();
        else
            QComboBox::keyPressEvent(e);
        return;
    }
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (key == Qt::Key_Backspace || key == Qt::Key_Escape || key == Qt::Key_Delete) {
        m_search.clear();
        setCurrentIndex(-1);
        e->accept();
        return;
    }
    if (keypad && key == Qt::Key_Plus) {
        m_search.clear();
        if (currentIndex() < count() - 1)
            setCurrentIndex(currentIndex() + 1);
        e->accept();
        return;
    }
    if (keypad && key == Qt::Key_Minus) {
        m_search.clear();
        if (currentIndex() > 0)
            setCurrentIndex(currentIndex() - 1);
        e->accept();
        return;
    }
    // The key code is appended as a character; SelectByPrefix ignores case, so typing "a" then "b"
    // searches "AB" and matches "Absence".
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        m_search += QChar(key);
        SelectByPrefix(m_search);
        e->accept();
        return;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        m_search += QChar(key);  // Qt's key codes of letters are the capitals
        SelectByPrefix(m_search);
        e->accept();
        return;
    }
    // Printable keys other than Return and Enter are swallowed here. Return, Enter and keys that
    // print nothing, such as the arrows, go on to QComboBox.
    m_search.clear();
    if (printable && key != Qt::Key_Return && key != Qt::Key_Enter) {
        e->accept();  // dropped
        return;
    }
    QComboBox::keyPressEvent(e);
}
