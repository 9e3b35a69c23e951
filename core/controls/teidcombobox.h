#pragma once
// Drop-down list (no free typing) with a hidden id beside every item, kept
// as the item's data so captions and ids can never get out of step. Typing
// letters and digits selects the first caption that begins with them;
// keypad + and - step through the items; Backspace, Esc and Del clear the
// selection. Like the user's choices, selections made by the program raise
// currentIndexChanged.

#include <QComboBox>

class TTeIDComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TTeIDComboBox(QWidget* parent = nullptr);

    // "caption;id": the first ';'-field becomes the item, the second its id.
    void AddItem(const QString& captionAndId);
    void AddItem(const QString& caption, const QString& id);
    void ClearItems();

    QString GetID() const;
    QString IdAt(int index) const;
    // Selects the first item whose id equals id exactly; none selected when
    // no item has it.
    void SelectID(const QString& id);
    // Selects the first item whose caption begins with text (any letter
    // case); none selected and the typed search forgotten when none does.
    void SelectByPrefix(const QString& text);

    QString SearchText() const { return m_search; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_search;
};
