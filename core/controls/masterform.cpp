/*
 * Gives the master-data windows their common behaviour. InitMaster finds the shared controls by
 * name and hooks change tracking; showEvent runs FormActivate the first time the window appears;
 * SetNewState and SetEditState switch the buttons and list and clear the change flag. User edits
 * set m_changed, and done reads it after clicking BSichern to learn whether the save went through.
 */
#include "masterform.h"

#include "teunit.h"
#include "teidlistbox.h"

#include "message.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

TMasterForm::TMasterForm(QWidget* parent) : QDialog(parent) {}

// Must run after the layout is set up, since controls are found by name; a missing control stays
// null, and SetNewState, SetEditState and FillList use AWListe, BSichern, BLoeschen and Anzahl
// without checking.
void TMasterForm::InitMaster(const QString& table)
{
    Table = table;
    AWListe = findChild<TTeIDListBox*>(QStringLiteral("AWListe"));
    BSichern = findChild<QPushButton*>(QStringLiteral("BSichern"));
    BAbbruch = findChild<QPushButton*>(QStringLiteral("BAbbruch"));
    BLoeschen = findChild<QPushButton*>(QStringLiteral("BLoeschen"));
    BSchliessen = findChild<QPushButton*>(QStringLiteral("BSchliessen"));
    Anzahl = findChild<QLabel*>(QStringLiteral("Anzahl"));
    // Routing Close through reject makes it pass through done and its save question.
    if (BSchliessen)
        connect(BSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormFX(this);
    watchChanges();
}

void TMasterForm::watchChanges()
{
    // Only what a person does counts: these signals are not sent when the
    // window itself loads a record into the controls.
    auto changed = [this] { m_changed = true; };
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, changed);
    for (QComboBox* c : findChildren<QComboBox*>())
        connect(c, &QComboBox::activated, this, changed);
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b))
            connect(b, &QAbstractButton::clicked, this, changed);
    // Plain text edits have no edited-only signal, so their key presses are watched in eventFilter
    // instead.
    for (QPlainTextEdit* t : findChildren<QPlainTextEdit*>())
        t->installEventFilter(this);
}

bool TMasterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Keys that type text, Backspace and Delete count as changes; arrows and modifiers alone
        // do not.
        if (!k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
            m_changed = true;
    }
    return QDialog::eventFilter(watched, event);
}

void TMasterForm::done(int result)
{
    // Only closing without accepting asks, and only when BSichern is enabled.
    if (result == QDialog::Rejected && m_changed && BSichern && BSichern->isEnabled()
        && AskYesNo(TQuestion::SaveChanges)) {
        BSichern->click();
        if (m_changed)
            return;  // not saved: the window stays open with what was typed
    }
    QDialog::done(result);
}

void TMasterForm::SetNewState()
{
    // Clearing m_changed here means the record just loaded or saved counts as unchanged.
    m_edit = false;
    m_changed = false;
    AWListe->setEnabled(true);
    BSichern->setText(QStringLiteral("Hinzufügen"));
    BSichern->setDefault(false);
    BLoeschen->setEnabled(false);
}

void TMasterForm::SetEditState()
{
    m_edit = true;
    m_changed = false;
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
