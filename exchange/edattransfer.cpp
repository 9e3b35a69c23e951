/*
 * Edits the transfer plan on the master form, through m_db, the window's own connection to the
 * host chosen in IPHost. Choosing a host connects m_db with the shared login and fills the choice
 * of athletes and macrocycles and the list of groups. Choosing a group shows that group's plan
 * lines, and a double click loads one line for editing; saving and deleting write to the plan on
 * m_db. Most actions end in BAbbruchClick, which returns the form to its new state and reloads the
 * list for the group held in the gruppe field. Without a connection the list stays empty and
 * saving or deleting does not reach the plan.
 */
#include "edattransfer.h"

#include "binding.h"
#include "exchange.h"
#include "inifile.h"
#include "message.h"
#include "transfer.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "tewoedit.h"
#include "ui_edattransfer.h"
#include "tedatefield.h"

#include <QLineEdit>
#include <QPushButton>

TFETransfer::TFETransfer(QWidget* parent) : TMasterForm(parent), ui(new Ui::TFETransfer)
{
    ui->setupUi(this);
    InitMaster(QStringLiteral("transfer"));
    AWListe->SetTabStops(QStringLiteral("45;40;40"));
    // Group names are limited to 30 characters when typed.
    ui->CGruppe->lineEdit()->setMaxLength(30);
    // the host is shown, never the login that goes with it
    ui->IPHost->addItem(CentralServerHost(IniFile(), false));
    ui->IPHost->addItem(CentralServerHost(IniFile(), true));
    // Set to no host before the signal is connected, so no connection is made until the user picks
    // one.
    ui->IPHost->setCurrentIndex(-1);
    connect(ui->IPHost, &QComboBox::currentIndexChanged, this, &TFETransfer::IPHostChange);
    connect(ui->CGruppe, &QComboBox::activated, this, &TFETransfer::CGruppeCloseUp);
    connect(BAbbruch, &QPushButton::clicked, this, &TFETransfer::BAbbruchClick);
    connect(BSichern, &QPushButton::clicked, this, &TFETransfer::BSichernClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TFETransfer::BLoeschenClick);
    connect(AWListe, &QListWidget::itemDoubleClicked, this, &TFETransfer::AWListeDblClick);
}

TFETransfer::~TFETransfer()
{
    delete ui;
}

void TFETransfer::FormActivate()
{
    BAbbruchClick();
}

void TFETransfer::IPHostChange()
{
    // The shown group is cleared first, so even a failed connection leaves no group from the
    // previous host.
    ui->gruppe->clear();
    ui->CGruppe->setEditText(QString());
    // Index -1, as set after a group is deleted, only clears.
    if (ui->IPHost->currentIndex() < 0)
        return;
    const QString host = ui->IPHost->currentText();
    // The dial-up settings for this host are applied before connecting.
    DialUpFor(ReadDialUp(IniFile()), host);
    if (!m_db.ConnectLike(*Mysql(), host, false)) {
        ShowMsg(QStringLiteral("Keine Verbindung zum Server!"));
        return;
    }
    ui->spid->ClearItems();
    for (const QString& item : TransferChoices(m_db))
        ui->spid->AddItem(item);
    // No athlete or group is preselected, and gruppe stays empty, so the following BAbbruchClick
    // shows an empty list.
    ui->spid->setCurrentIndex(-1);
    ui->CGruppe->clear();
    ui->CGruppe->addItems(TransferGroups(m_db));
    ui->CGruppe->setCurrentIndex(-1);
    ui->CGruppe->setEditText(QString());
    BAbbruchClick();
}

void TFETransfer::CGruppeCloseUp()
{
    // gruppe holds the group whose lines are shown; text typed into CGruppe changes the list only
    // when it is chosen or saved.
    ui->gruppe->setText(ui->CGruppe->currentText());
    BAbbruchClick();
}

void TFETransfer::BAbbruchClick()
{
    SetNewState();
    ui->EZeit_local->clear();
    ui->EZeit_IP->clear();
    const QString group = ui->gruppe->text();
    // The list stays empty when there is no connection or no group has been chosen yet.
    FillList(m_db.Connected() && !group.isEmpty() ? TransferPlanLines(m_db, group) : QStringList());
    ui->spid->setFocus();
}

void TFETransfer::AWListeDblClick()
{
    const QString id = AWListe->SelectedID();
    // Nothing is loaded without a selected line or a connection.
    if (id.isEmpty() || !m_db.Connected())
        return;
    SetEditState();
    if (!TransferPlanSelect(m_db, ui->CGruppe->currentText(), id))
        return;
    // Only the left ten characters, the date part of a timestamp, go to the week fields.
    const QString zeitLocal = m_db.FieldByName(QStringLiteral("zeit_local"));
    const QString zeitIp = m_db.FieldByName(QStringLiteral("zeit_ip"));
    LoadRecord(m_db, Table, QString(), this);
    if (!zeitLocal.isEmpty())
        ui->EZeit_local->SetSqlDate(zeitLocal.left(10));
    if (!zeitIp.isEmpty())
        ui->EZeit_IP->SetSqlDate(zeitIp.left(10));
}

void TFETransfer::BSichernClick()
{
    if (!AcceptDateFields(this))
        return;
    const QString group = ui->CGruppe->currentText().trimmed();
    // An empty group, no chosen item or no connection blocks the save with one message.
    if (group.isEmpty() || ui->spid->GetID().isEmpty() || !m_db.Connected()) {
        ShowMsg(QStringLiteral("Daten unvollständig!!!"));
    } else {
        // Set so that the closing BAbbruchClick lists the group just saved to.
        ui->gruppe->setText(group);
        // The same seven-character rule as in the transfer window: an incomplete week saves an
        // empty Monday.
        const auto monday = [](TTeWoEdit* e) { return e->text().size() == 7 ? e->AsSqlDate() : QString(); };
        WriteSetList(m_db, Table, this, [&](const QString& set) {
            TransferPlanSave(m_db, set, monday(ui->EZeit_local), monday(ui->EZeit_IP));
            // An empty last error on m_db counts as success for WriteSetList.
            return m_db.LastError().isEmpty();
        });
    }
    BAbbruchClick();
}

void TFETransfer::BLoeschenClick()
{
    const QString id = ui->spid->GetID();
    // With an item chosen, one line of the shown group is deleted; without one, the whole group
    // typed in CGruppe is deleted after its own question.
    if (!id.isEmpty()) {
        if (AskYesNo(TQuestion::DeleteRecord) && m_db.Connected())
            TransferPlanDelete(m_db, ui->gruppe->text(), id);
    } else {
        const QString group = ui->CGruppe->currentText();
        if (AskYesNo(TQuestion::DeleteGroup, {group})) {
            if (m_db.Connected())
                TransferPlanDelete(m_db, group, QString());
            // Resetting the host clears the group fields through IPHostChange; the group list is
            // refilled only when a host is chosen again.
            ui->IPHost->setCurrentIndex(-1);
        }
    }
    // The list is reloaded after either kind of delete, and also when the user says no.
    BAbbruchClick();
}
