#pragma once
// Common ground of the program's own input edits: values are stepped by mouse
// clicks while the edit has the focus (left up, right down) and by + and -;
// Esc empties the edit; characters that cannot belong to the value are
// dropped whether typed, pasted or committed by an input method; right clicks
// never open a context menu. Edits with a button (calendars, pickers) get it
// as a trailing action inside the field.
//
// What a person typed or stepped is checked where it was typed: when the
// edit is left and on Enter (before a window's default button sees it). A
// refused text stays for correction, selected, and the edit keeps the focus;
// it stays unchecked, so leaving the edit again checks it again, and a
// window that uses it refuses it (AcceptDateFields). Texts a window sets are
// not checked: they come from the database or the configuration.
//
// Cancel and close always leave: the focus moving to a button that leaves
// the window or its record without using what was typed (LeavesInput) and
// the window's closing do not check the edit; a text that would be refused
// is put back to the last one that stood (Discard), so nothing refused is
// kept, saved with the window's state or shown again.
//
// Qt hands the focus to a clicked widget before the press reaches it, so the
// press that brought the focus is recognised by the focus reason and only
// focuses, as the user expects from the first click into such an edit.

#include <QLineEdit>

class QAction;

class TTeStepEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTeStepEdit(QWidget* parent = nullptr);

    // Characters that may be typed or pasted.
    virtual bool AcceptChar(QChar c) const;
    // The text with every character dropped that AcceptChar refuses.
    QString FilterText(const QString& text) const;

    // The button inside the field, nullptr for edits without one.
    QAction* ButtonAction() const { return m_button; }

    // Checks what the person changed since the last check (Check); a refused
    // text stays, selected, and the edit takes the focus back. True when the
    // text stands. Leaving the edit and Enter call it.
    bool Settle();
    // Whether the text holds changes of the person not yet checked, or
    // refused and not changed since.
    bool Unsettled() const { return m_dirty; }
    // Whether the check refused the text and the person has not changed it
    // since (its message was shown).
    bool Refused() const { return m_refused; }
    // When the person last changed the text: a later change gives a larger
    // number; 0 when the text is the window's own (set by it, or taken as
    // its own by TakeAsSet since).
    quint64 TypedOrder() const { return m_typedOrder; }
    void TakeAsSet() { m_typedOrder = 0; }
    // Selects the whole text and gives the edit the focus, again once a
    // message box that is still open has gone: the person corrects it.
    void FocusForCorrection();
    // Sets the text as the person's own input (a pick from a pop-up): it is
    // checked like typing.
    void SetTextAsTyped(const QString& text);
    // Leaving without using the text: one that would be refused goes back
    // to the last one that stood, without a word.
    virtual void Discard() {}

protected:
    enum class TMouseMode {
        Step,    // focused: click steps; unfocused: the click only focuses
        Ignore   // clicks do nothing at all (no focus, caret or selection)
    };
    void setMouseMode(TMouseMode mode);
    void setEnterPassed(bool passed) { m_enterPassed = passed; }
    void setAutoSelectOnEntry(bool on) { m_autoSelect = on; }
    void setEscEmpties(bool on) { m_escEmpties = on; }
    void setPlusMinusSteps(bool on) { m_plusMinus = on; }
    // The separator the edit places itself: when a change lengthens the text
    // to a form matching pattern (a whole regular expression), sep is
    // appended and the caret put at the end. Typed again right behind the one
    // placed, it is absorbed, as people type it anyway. A text made shorter
    // (Backspace) gets none, so it can be emptied.
    void setAutoSeparator(QChar sep, const QString& pattern);
    // Adds the button inside the field; clicks call ButtonClick.
    void addButton(const QIcon& icon, const QString& toolTip);

    // x is the click's distance in pixels from the start of the text.
    virtual void ClickStep(int x, bool up);
    virtual void KeyStep(bool up);
    virtual void Entering() {}
    virtual void Leaving() {}
    virtual void ButtonClick() {}
    // Esc: true when the edit took the key; false passes it on to the
    // window (which closes, as Esc always does). Empties a text by default.
    virtual bool EscapeKey();
    // Whether the person's text may stand; may tidy it (setText) and says
    // why it may not itself (a message, or a question answered No).
    virtual bool Check() { return true; }

    // Distance of the text's first pixel from the widget's left edge.
    int textOriginX() const;
    // Start of the selection, or the caret when nothing is selected.
    int selStart() const;

    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Sets the text as the window's own, also inside a key of the person.
    void setTextAsSet(const QString& text);

private:
    void noteChange(const QString& t);
    void typedKey(QKeyEvent* e);
    void typedInput(QInputMethodEvent* e);
    // Runs a change of the person: its text changes count as typed.
    template <class F>
    void asTyped(F change)
    {
        const bool outer = m_userChange;
        m_userChange = true;
        change();
        m_userChange = outer;
    }

    TMouseMode m_mouseMode = TMouseMode::Step;
    bool m_enterPassed = true;
    bool m_autoSelect = true;
    bool m_escEmpties = true;
    bool m_plusMinus = true;
    QChar m_autoSep;
    QString m_autoSepPattern;
    bool m_focusByClick = false;
    bool m_userChange = false;  // inside a change of the person
    bool m_dirty = false;       // changed by the person, not yet checked (or refused)
    bool m_refused = false;     // refused, unchanged since
    bool m_settling = false;
    bool m_leaving = false;     // inside the focus-out
    quint64 m_typedOrder = 0;
    QString m_lastText;         // the text before the latest change
    QAction* m_button = nullptr;
};

// Whether w is a button that leaves its window or the record it shows without
// using what was typed: cancel and close, by their names in every window
// (BAbbruch, BAbbrechen, BCancel, BSchliessen, BClose).
bool LeavesInput(const QWidget* w);

// A small picture for the field buttons: a calendar sheet, or three dots.
QIcon KalenderIcon(bool week);
QIcon KatalogIcon();

// Places a pop-up next to its control: below it, or above when there is no
// room below; moved left to stay on the screen.
void PlacePopup(QWidget* popup, const QWidget* anchor);
