#include "masterform.h"

#include "kvr_teunit.h"
#include "teidlistbox.h"

#include <QLabel>
#include <QPushButton>

TMasterForm::TMasterForm(QWidget* parent) : QDialog(parent) {}

void TMasterForm::InitMaster(const QString& table)
{
    Table = table;
    AWListe = findChild<TTeIDListBox*>(QStringLiteral("AWListe"));
    BSichern = findChild<QPushButton*>(QStringLiteral("BSichern"));
    BAbbruch = findChild<QPushButton*>(QStringLiteral("BAbbruch"));
    BLoeschen = findChild<QPushButton*>(QStringLiteral("BLoeschen"));
    BSchliessen = findChild<QPushButton*>(QStringLiteral("BSchliessen"));
    Anzahl = findChild<QLabel*>(QStringLiteral("Anzahl"));
    if (BSchliessen)
        connect(BSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormFX(this);
}

void TMasterForm::SetNewState()
{
    m_edit = false;
    AWListe->setEnabled(true);
    BSichern->setText(QStringLiteral("Hinzufügen"));
    BSichern->setDefault(false);
    BLoeschen->setEnabled(false);
}

void TMasterForm::SetEditState()
{
    m_edit = true;
    AWListe->setEnabled(false);
    BSichern->setText(QStringLiteral("Sichern"));
    BSichern->setDefault(true);
    BLoeschen->setEnabled(true);
}

void TMasterForm::FillList(const QStringList& items)
{
    AWListe->clear();
    AWListe->addItems(items);
    Anzahl->setText(QString::number(AWListe->count()));
}

void TMasterForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Activation resets the window; a child window closing must not undo
    // what its opener loads afterwards, so this runs when the window appears.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}
