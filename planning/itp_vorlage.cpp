/*
 * Picks the template for the plan whose athlete and cycle `ReadAwspMaz` reads from the ini file:
 * another athlete's cycle, or, with ChRO checked, a framework plan. On each showing,
 * `FormActivate` refills the athlete box and takes the target, choosing an athlete fills the cycle
 * box, and ChRO swaps in the framework cycles. `BOKClick` then either writes the choice back to
 * the ini file, or builds the plan with `ItpAusVorlage` and closes only when it reports
 * `Erstellt`.
 */
#include "itp_vorlage.h"

#include "awsp_maz.h"
#include "fillathletes.h"
#include "itpvorlage.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "inifile.h"
#include "makrozyklus.h"
#include "teidcombobox.h"
#include "ui_itp_vorlage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

TFITP_Vorlage::TFITP_Vorlage(QWidget* parent) : QDialog(parent), ui(new Ui::TFITP_Vorlage)
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->vorlage_spid, &QComboBox::currentIndexChanged, this, &TFITP_Vorlage::vorlage_spidChange);
    connect(ui->ChRO, &QCheckBox::clicked, this, &TFITP_Vorlage::ChROClick);
    connect(ui->BOK, &QPushButton::clicked, this, &TFITP_Vorlage::BOKClick);
    connect(ui->BAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormFX(this);
}

TFITP_Vorlage::~TFITP_Vorlage()
{
    delete ui;
}

TTeIDComboBox* TFITP_Vorlage::vorlage_spid() const
{
    return ui->vorlage_spid;
}

TTeIDComboBox* TFITP_Vorlage::vorlage_mazid() const
{
    return ui->vorlage_mazid;
}

QCheckBox* TFITP_Vorlage::ChRO() const
{
    return ui->ChRO;
}

void TFITP_Vorlage::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TFITP_Vorlage::FormActivate()
{
    {
        // Blocked so that clearing and refilling the athletes does not run `vorlage_spidChange`
        // and refill the cycle box on the way.
        const QSignalBlocker still(ui->vorlage_spid);
        ui->vorlage_spid->ClearItems();
        FillAthletes(ui->vorlage_spid, *Mysql());
        ui->vorlage_spid->setCurrentIndex(-1);
    }
    const TAwspMaz ziel = ReadAwspMaz(IniFile());
    m_spid = ziel.spid;
    m_mazid = ziel.mazid;
    // The athlete box was just reset, so a still-checked ChRO needs `ChROClick` to rebuild the
    // framework list and its preselection.
    if (ui->ChRO->isChecked())
        ChROClick();
    ui->vorlage_spid->setFocus();
}

void TFITP_Vorlage::vorlage_spidChange()
{
    const QString spid = ui->vorlage_spid->GetID();
    if (spid.isEmpty())
        return;
    FillMazBox(ui->vorlage_mazid, VorlageMazListe(*Mysql(), spid));
}

void TFITP_Vorlage::ChROClick()
{
    if (!ui->ChRO->isChecked()) {
        ui->vorlage_spid->setEnabled(true);
        return;
    }
    {
        // Blocked so that clearing the athlete does not refill the cycle box with that athlete's
        // cycles.
        const QSignalBlocker still(ui->vorlage_spid);
        ui->vorlage_spid->setCurrentIndex(-1);
    }
    ui->vorlage_spid->setEnabled(false);
    FillMazBox(ui->vorlage_mazid, RahmenMazListe(*Mysql()));
    // the target cycle's own framework plan is the usual template
    for (int i = 0; i < ui->vorlage_mazid->count(); ++i)
        if (ui->vorlage_mazid->IdAt(i) == m_mazid)
            ui->vorlage_mazid->setCurrentIndex(i);
}

void TFITP_Vorlage::BOKClick()
{
    TItpVorlageWahl wahl;
    wahl.spid = ui->ChRO->isChecked() ? ItpVorlageRahmen : ui->vorlage_spid->GetID();
    wahl.mazid = ui->vorlage_mazid->GetID();
    // In store-only mode the choice is written even when a box is empty; only the building path
    // requires `Gewaehlt()`.
    if (StoreOnly) {
        WriteItpVorlage(IniFile(), wahl);
        accept();
        return;
    }
    if (!wahl.Gewaehlt())
        return;
    // Any other result leaves the window open for another choice.
    if (ItpAusVorlage(*Mysql(), m_spid, m_mazid, wahl) == TItpVorlageErgebnis::Erstellt)
        accept();
}

bool ShowItpVorlage(QWidget* owner, bool storeOnly)
{
    TFITP_Vorlage fenster(owner);
    fenster.SetStoreOnly(storeOnly);
    return fenster.exec() == QDialog::Accepted;
}
