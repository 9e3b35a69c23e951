/*
 * Edits the default start and end times of the three training units of a day. Each key in
 * kUnitTimeKeys names a combo box in the form, filled with UnitTimeList. Each show started by the
 * program selects the stored defaults. Closing writes every box's current text into
 * kUnitTimeSection in one update and then rejects the dialog.
 */
#include "einstellungen_wochenplan.h"

#include "inifile.h"
#include "ui_einstellungen_wochenplan.h"

#include <QComboBox>
#include <QLayout>
#include <QShowEvent>

TFEinstellungen_Wochenplan::TFEinstellungen_Wochenplan(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::FEinstellungen_Wochenplan)
{
    ui->setupUi(this);
    for (const TUnitTimeKey& k : kUnitTimeKeys) {
        auto* c = findChild<QComboBox*>(QString::fromLatin1(k.name));
        c->addItems(UnitTimeList());
        c->setCurrentIndex(-1);
    }
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFEinstellungen_Wochenplan::BSchliessenClick);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TFEinstellungen_Wochenplan::~TFEinstellungen_Wochenplan() = default;

void TFEinstellungen_Wochenplan::showEvent(QShowEvent* event)
{
    // Only shows started by the program reload the values; spontaneous ones, such as a restore by
    // the window system, keep what the user set.
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void TFEinstellungen_Wochenplan::FormActivate()
{
    for (int i = 0; i < 6; ++i) {
        auto* c = findChild<QComboBox*>(QString::fromLatin1(kUnitTimeKeys[i].name));
        // Index i maps to unit i/2+1, with the start time for even i: i = 3 gives unit 2 and its
        // end time. The first six keys must therefore follow this order.
        const QString v = DefaultUnitTime(i / 2 + 1, i % 2 == 0);
        // a time written into the file by hand that is no quarter hour shows no selection
        c->setCurrentIndex(c->findText(v, Qt::MatchExactly));
    }
}

void TFEinstellungen_Wochenplan::BSchliessenClick()
{
    // Without an ini file nothing is written, but the dialog still closes.
    if (IniFile()) {
        IniFile()->BeginUpdate();
        for (const TUnitTimeKey& k : kUnitTimeKeys) {
            auto* c = findChild<QComboBox*>(QString::fromLatin1(k.name));
            IniFile()->WriteString(QString::fromLatin1(kUnitTimeSection), QString::fromLatin1(k.name), c->currentText());
        }
        IniFile()->EndUpdate();
    }
    reject();
}
