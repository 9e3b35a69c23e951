#pragma once
// A group of radio buttons with one selected index, like a group box whose
// radio buttons are its items. A Designer group box holding radio buttons can
// be promoted to it; code adds items with AddItem.

#include <QGroupBox>
#include <QList>

class QRadioButton;

class TTeRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TTeRadioGroup(QWidget* parent = nullptr);

    QRadioButton* AddItem(const QString& caption);
    // The radio buttons of the group, in creation order.
    QList<QRadioButton*> Buttons() const;
    // Index of the checked button, -1 when none is.
    int ItemIndex() const;
    // Checks the button of the index; an index outside unchecks all.
    void SetItemIndex(int index);
};
