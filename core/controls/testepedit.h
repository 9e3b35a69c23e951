#pragma once
// Common ground of the program's own input edits: values are stepped by mouse
// clicks while the edit has the focus (left up, right down) and by + and -;
// Esc empties the edit; characters that cannot belong to the value are
// dropped whether typed, pasted or committed by an input method; right clicks
// never open a context menu. Edits with a button (calendars, pickers) get it
// as a trailing action inside the field.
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
    // The separator the edit places itself while typing: typed again right
    // behind the one placed, it is absorbed, as people type it anyway.
    void setAutoSeparator(QChar sep) { m_autoSep = sep; }
    // Adds the button inside the field; clicks call ButtonClick.
    void addButton(const QIcon& icon, const QString& toolTip);

    // x is the click's distance in pixels from the start of the text.
    virtual void ClickStep(int x, bool up);
    virtual void KeyStep(bool up);
    virtual void Entering() {}
    virtual void Leaving() {}
    virtual void ButtonClick() {}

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

private:
    TMouseMode m_mouseMode = TMouseMode::Step;
    bool m_enterPassed = true;
    bool m_autoSelect = true;
    bool m_escEmpties = true;
    bool m_plusMinus = true;
    QChar m_autoSep;
    bool m_focusByClick = false;
    QAction* m_button = nullptr;
};

// A small picture for the field buttons: a calendar sheet, or three dots.
QIcon KalenderIcon(bool week);
QIcon KatalogIcon();

// Places a pop-up next to its control: below it, or above when there is no
// room below; moved left to stay on the screen.
void PlacePopup(QWidget* popup, const QWidget* anchor);
