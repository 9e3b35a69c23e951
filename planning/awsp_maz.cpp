/*
 * Lets the user pick an athlete and one of his macrocycles, or with the ChRO box a framework
 * cycle, and writes the pick into the ini file through WriteAwspMaz. FormActivate runs once, on
 * the first show, and empties the lists and the stored pick. Choosing an athlete refills the cycle
 * box, and OK writes both ids before accepting. ChooseItpPlan shows the dialog modally and reports
 * a choice only when it was accepted and the stored pick reads back as chosen.
 */
#include "awsp_maz.h"

#include "fillathletes.h"
#include "teunit.h"
#include "mysqlobj.h"
#include "inifile.h"
#include "makrozyklus.h"
#include "teidcombobox.h"
#include "ui_awsp_maz.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

TFAWSp_MAZ::TFAWSp_MAZ(QWidget* parent) : QDialog(parent), ui(new Ui::TFAWSp_MAZ)
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->awspid, &QComboBox::currentIndexChanged, this, &TFAWSp_MAZ::awspidChange);
    connect(ui->ChRO, &QCheckBox::clicked, this, &TFAWSp_MAZ::ChROClick);
    connect(ui->BOK, &QPushButton::clicked, this, &TFAWSp_MAZ::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormFX(this);
}

TFAWSp_MAZ::~TFAWSp_MAZ()
{
    delete ui;
}

TTeIDComboBox* TFAWSp_MAZ::awspid() const
{
    return ui->awspid;
}

TTeIDComboBox* TFAWSp_MAZ::awmazid() const
{
    return ui->awmazid;
}

QCheckBox* TFAWSp_MAZ::ChRO() const
{
    return ui->ChRO;
}

void TFAWSp_MAZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormActivate runs only on the first show, so hiding and showing the dialog again keeps what
    // the user picked.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TFAWSp_MAZ::FormActivate()
{
    {
        // filling selects the first athlete on the way; nobody is chosen yet
        const QSignalBlocker still(ui->awspid);
        ui->awspid->ClearItems();
        FillAthletes(ui->awspid, *Mysql());
        ui->awspid->setCurrentIndex(-1);
    }
    ui->awmazid->ClearItems();
    // The stored pick is emptied at the start, so a cancelled dialog leaves no earlier choice in
    // the file.
    WriteAwspMaz(IniFile(), TAwspMaz());
    ui->awspid->setFocus();
}

void FillMazBox(TTeIDComboBox* box, const QList<TMazEintrag>& liste)
{
    box->ClearItems();
    for (const TMazEintrag& e : liste)
        box->AddItem(e.Text, e.Id);
    // Selects the first entry, or nothing (-1) when the list is empty.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

void TFAWSp_MAZ::awspidChange()
{
    const QString spid = ui->awspid->GetID();
    // With no athlete id, the cycle box keeps the entries it already holds.
    if (spid.isEmpty())
        return;
    FillMazBox(ui->awmazid, SportlerMazListe(*Mysql(), spid));
}

void TFAWSp_MAZ::ChROClick()
{
    if (ui->ChRO->isChecked()) {
        // The athlete selection is cleared and locked, and the cycle box lists the framework
        // cycles instead.
        ui->awspid->setCurrentIndex(-1);
        ui->awspid->setEnabled(false);
        FillMazBox(ui->awmazid, RahmenMazListe(*Mysql()));
    } else {
        // Unchecking only unlocks the athlete box; the framework cycles stay listed until an
        // athlete is chosen.
        ui->awspid->setEnabled(true);
    }
}

void TFAWSp_MAZ::BOKClick()
{
    TAwspMaz wahl;
    wahl.mazid = ui->awmazid->GetID();
    // a framework plan is opened by its cycle's id in both keys
    wahl.spid = ui->ChRO->isChecked() ? wahl.mazid : ui->awspid->GetID();
    WriteAwspMaz(IniFile(), wahl);
    accept();
}

bool ChooseItpPlan(QWidget* owner)
{
    TFAWSp_MAZ chooser(owner);
    const bool ok = chooser.exec() == QDialog::Accepted;
    // True only when the dialog was accepted and the section read back counts as chosen.
    return ok && ReadAwspMaz(IniFile()).Gewaehlt();
}
