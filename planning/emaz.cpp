/*
 * Maintains macrocycles and the athletes assigned to each, both built on the TMasterForm pattern:
 * a list to double-click into, a record form, and save, delete and cancel. The cycle form stays in
 * new state until a cycle is loaded, and loading enables the buttons for the athletes, export and
 * framework-plan windows. Each of those windows first needs a saved cycle id, and on return the
 * cycle is reloaded through reopen, so the list and the selection are current again. The athletes
 * form is bound to one cycle id, which it restores after every clear.
 */
#include "emaz.h"

#include "settings.h"
#include "fillathletes.h"
#include "binding.h"
#include "message.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "makrozyklus.h"
#include "itp_laststufen.h"
#include "itp_planung.h"
#include "itpreportfenster.h"
#include "reportsections.h"
#include "inifile.h"
#include "maz_export.h"
#include "teclickedit.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "ui_emaz.h"
#include "ui_emaz_sp.h"
#include "tedatefield.h"

#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

namespace {

const QString kUnvollstaendig = QStringLiteral("Daten unvollständig!!!");
// the column holds at most this many characters of remark
constexpr int kBemLaenge = 500;

}  // namespace

// --- cycles ---------------------------------------------------------------------

TFEMaz::TFEMaz(QWidget* parent) : TMasterForm(parent), ui(new Ui::TFEMaz)
{
    ui->setupUi(this);
    InitMaster(QStringLiteral("maz"));
    AWListe->SetTabStops(QStringLiteral("12;35;15;15"));
    connect(BAbbruch, &QPushButton::clicked, this, &TFEMaz::BAbbruchClick);
    connect(BSichern, &QPushButton::clicked, this, &TFEMaz::BSichernClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TFEMaz::BLoeschenClick);
    connect(AWListe, &QListWidget::itemDoubleClicked, this, &TFEMaz::AWListeDblClick);
    connect(ui->BSportler, &QPushButton::clicked, this, &TFEMaz::BSportlerClick);
    connect(ui->BExport, &QPushButton::clicked, this, &TFEMaz::BExportClick);
    connect(ui->BRO, &QPushButton::clicked, this, &TFEMaz::BROClick);
    // Cuts typed or pasted text back to kBemLaenge characters and keeps the caret, capped at the
    // end: 600 characters with the caret at 580 become 500 with the caret at 500. setPlainText
    // fires this handler again, which then returns at the length check.
    connect(ui->bem, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = ui->bem->toPlainText();
        if (t.size() <= kBemLaenge)
            return;
        const int pos = ui->bem->textCursor().position();
        ui->bem->setPlainText(t.left(kBemLaenge));
        QTextCursor c = ui->bem->textCursor();
        c.setPosition(qMin(pos, kBemLaenge));
        ui->bem->setTextCursor(c);
    });
}

TFEMaz::~TFEMaz()
{
    delete ui;
}

void TFEMaz::FormActivate()
{
    // Activation resets the form to a new, empty cycle.
    BAbbruchClick();
}

void TFEMaz::setCycleButtons(bool enabled)
{
    ui->BSportler->setEnabled(enabled);
    ui->BExport->setEnabled(enabled);
    ui->BRO->setEnabled(enabled);
}

void TFEMaz::BAbbruchClick()
{
    SetNewState();
    // The cycle buttons need a saved id, so they stay off in new state.
    setCycleButtons(false);
    ClearFields(*Mysql(), Table, this);
    FillList(MazListe(*Mysql()));
    ui->bez->setFocus();
}

void TFEMaz::loadCycle(const QString& id)
{
    SetEditState();
    setCycleButtons(true);
    LoadRecord(*Mysql(), Table, id, this);
}

void TFEMaz::AWListeDblClick()
{
    const QString id = AWListe->SelectedID();
    if (!id.isEmpty())
        loadCycle(id);
}

bool TFEMaz::saveCycle()
{
    // Date fields are checked first; then name, short name and both dates are required.
    if (!AcceptDateFields(this))
        return false;
    if (ui->bez->text().isEmpty() || ui->kbez->text().isEmpty() || ui->von->text().isEmpty()
        || ui->bis->text().isEmpty()) {
        ShowMsg(kUnvollstaendig);
        return false;
    }
    const bool neu = ui->id->text().isEmpty();
    // A new cycle gets its id before writing, so MazSchreiben and the windows opened afterwards
    // can use it.
    if (neu)
        ui->id->setText(TMysqlObj::NewID());
    if (!WriteSetList(*Mysql(), Table, this,
                      [&](const QString& set) { return MazSchreiben(*Mysql(), ui->id->text(), set, neu); })) {
        // On a failed write the fresh id is removed again, so the next save still treats the cycle
        // as new.
        if (neu)
            ui->id->clear();
        return false;
    }
    return true;
}

void TFEMaz::BSichernClick()
{
    if (saveCycle())
        BAbbruchClick();
}

void TFEMaz::BLoeschenClick()
{
    // The form is reset whether or not the user confirmed the deletion.
    if (AskYesNo(TQuestion::DeleteRecord))
        MazLoeschen(*Mysql(), ui->id->text());
    BAbbruchClick();
}

void TFEMaz::reopen(const QString& id)
{
    BAbbruchClick();
    // Reselects the cycle's row in the reloaded list by the id carried in each item's text; the
    // cycle is loaded even when no row matches.
    for (int i = 0; i < AWListe->count(); ++i)
        if (TTeIDListBox::ItemID(AWListe->item(i)->text()) == id)
            AWListe->setCurrentRow(i);
    loadCycle(id);
}

void TFEMaz::BSportlerClick()
{
    // The athletes window needs the cycle's id, so the cycle is saved first; if saving fails,
    // nothing opens.
    if (!saveCycle())
        return;
    const QString id = ui->id->text();
    {
        // The window lives only in this block, so it is destroyed before reopen reloads the cycle.
        TFEMaz_Sp athletes(id, this);
        athletes.exec();
    }
    reopen(id);
}

void TFEMaz::BROClick()
{
    // Users without the privilege only see the report of a loaded cycle, with its id in both key
    // fields; nothing is saved.
    if (!MazPrivileged(Mysql()->User())) {
        const QString id = ui->id->text();
        if (!id.isEmpty())
            ShowItpReport(this, TItpParams{id, id, ReadParamSection<TItpParams>(IniFile()).Columns});
        return;
    }
    if (!saveCycle())
        return;
    const QString id = ui->id->text();
    if (id.isEmpty())
        return;
    // the planning windows open the plan of awsp_maz: the cycle's own
    WriteAwspMaz(IniFile(), {id, id});
    // The user's answer chooses between the load-level window and the planning window.
    if (AskYesNo(TQuestion::OpenLoadLevels)) {
        TFITP_Laststufen laststufen(this);
        laststufen.exec();
    } else {
        TFITP_Planung planung(this);
        planung.exec();
    }
    reopen(id);
}

void TFEMaz::BExportClick()
{
    const QString id = ui->id->text();
    // Export needs a saved cycle; in new state the id is empty.
    if (id.isEmpty())
        return;
    {
        TFMaz_Export exportWindow(id, this);
        exportWindow.exec();
    }
    reopen(id);
}

// --- athletes of a cycle ------------------------------------------------------------

TFEMaz_Sp::TFEMaz_Sp(const QString& mazid, QWidget* parent) : TMasterForm(parent), ui(new Ui::TFEMaz_Sp)
{
    ui->setupUi(this);
    InitMaster(QStringLiteral("maz_sp"));
    AWListe->SetTabStops(QStringLiteral("30;12;8;8;8;8;5"));
    ui->mazid->setText(mazid);
    // Hidden until FormActivate shows it to privileged users.
    ui->BAutomatik->setVisible(false);
    connect(BAbbruch, &QPushButton::clicked, this, &TFEMaz_Sp::BAbbruchClick);
    connect(BSichern, &QPushButton::clicked, this, &TFEMaz_Sp::BSichernClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TFEMaz_Sp::BLoeschenClick);
    connect(AWListe, &QListWidget::itemDoubleClicked, this, &TFEMaz_Sp::AWListeDblClick);
    connect(ui->BAutomatik, &QToolButton::clicked, this, &TFEMaz_Sp::BAutomatikClick);
}

TFEMaz_Sp::~TFEMaz_Sp()
{
    delete ui;
}

void TFEMaz_Sp::FormActivate()
{
    setWindowTitle(MazBez(*Mysql(), ui->mazid->text()));
    ui->BAutomatik->setVisible(MazPrivileged(Mysql()->User()));
    ui->spid->ClearItems();
    FillAthletes(ui->spid, *Mysql());
    // The click step of the four lift edits comes from WeightStep.
    const QString step = FloatToDezText(1, WeightStep());
    for (TTeClickEdit* e : {ui->ziel_rei, ui->ziel_sto, ui->wk_rei, ui->wk_sto})
        e->SetClkDiff(step);
    BAbbruchClick();
}

void TFEMaz_Sp::BAbbruchClick()
{
    SetNewState();
    const QString mazid = ui->mazid->text();
    ClearFields(*Mysql(), Table, this);
    // ClearFields empties the cycle id as well, so it is put back and the window stays tied to its
    // cycle.
    ui->mazid->setText(mazid);
    ui->auswahl->setChecked(true);
    FillList(MazSpListe(*Mysql(), mazid));
    ui->spid->setFocus();
}

void TFEMaz_Sp::AWListeDblClick()
{
    const QString spid = AWListe->SelectedID();
    if (spid.isEmpty())
        return;
    SetEditState();
    // The record is addressed by cycle and athlete through MazSpAbfragen; LoadRecord is then
    // called with an empty id.
    MazSpAbfragen(*Mysql(), ui->mazid->text(), spid);
    LoadRecord(*Mysql(), Table, QString(), this);
}

void TFEMaz_Sp::BSichernClick()
{
    // An athlete must be chosen before anything is written.
    if (ui->spid->GetID().isEmpty()) {
        // what was typed stays for the user to add the athlete
        ShowMsg(kUnvollstaendig);
        return;
    }
    // Only a successful write clears the form; otherwise the input stays.
    if (WriteSetList(*Mysql(), Table, this, [](const QString& set) { return MazSpSpeichern(*Mysql(), set); }))
        BAbbruchClick();
}

void TFEMaz_Sp::BLoeschenClick()
{
    if (AskYesNo(TQuestion::DeleteRecord))
        MazSpLoeschen(*Mysql(), ui->mazid->text(), ui->spid->GetID());
    BAbbruchClick();
}

void TFEMaz_Sp::BAutomatikClick()
{
    // The button is hidden for other users, and the privilege is checked again before the
    // transfer.
    if (!MazPrivileged(Mysql()->User()))
        return;
    MazUebernahme(*Mysql(), *Mysql2(), ui->mazid->text());
    // The list is reloaded to show what the transfer added.
    BAbbruchClick();
}
