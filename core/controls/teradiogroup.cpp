/*
 * Keeps a group box's direct radio-button children as indexed items: AddItem appends one to a
 * vertical layout, ItemIndex scans the buttons in order for the checked one, and SetItemIndex
 * checks one and unchecks the others.
 */
#include "teradiogroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

TTeRadioGroup::TTeRadioGroup(QWidget* parent) : QGroupBox(parent) {}

QRadioButton* TTeRadioGroup::AddItem(const QString& caption)
{
    // A box promoted from Designer already has a layout; only a bare box gets one, on its first
    // item.
    if (!layout())
        new QVBoxLayout(this);
    auto* b = new QRadioButton(caption, this);
    layout()->addWidget(b);
    return b;
}

QList<QRadioButton*> TTeRadioGroup::Buttons() const
{
    return findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

int TTeRadioGroup::ItemIndex() const
{
    const QList<QRadioButton*> b = Buttons();
    for (int i = 0; i < b.size(); ++i)
        if (b[i]->isChecked())
            return i;
    return -1;
}

void TTeRadioGroup::SetItemIndex(int index)
{
    const QList<QRadioButton*> b = Buttons();
    for (int i = 0; i < b.size(); ++i) {
        // auto-exclusive buttons refuse to be unchecked one by one
        b[i]->setAutoExclusive(false);
        b[i]->setChecked(i == index);
        b[i]->setAutoExclusive(true);
    }
}
