/*
 * Edits one athlete's competition results and lists the athlete's competitions. The constructor
 * sets up the body-weight edit and the six attempt edits, three per lift (m_rei, m_sto), and wires
 * the buttons, the list and the athlete box. FormActivate fills the athlete and kind boxes, reads
 * the weight step from the settings and resets the form through BAbbruchClick, which clears the
 * fields and refills the list. A double click loads a competition and keeps its day in
 * m_loadedDate, so saving and deleting still reach that record after its day was edited. m_ready
 * is false while fields are refilled, so the athlete box's change signal does not reset the form
 * again.
 */
#include "ewettkampf.h"

#include "fillathletes.h"
#include "binding.h"
#include "inifile.h"
#include "message.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"
#include "te_dezlabel.h"
#include "teclickedit.h"
#include "tedateedit.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "ui_ewettkampf.h"
#include "wettkampf.h"
#include "tedatefield.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char* const kKinds[] = {"Nationales Turnier",      "Deutsche Meisterschaft", "Internationales Turnier",
                              "Bundesliga",              "Europameisterschaft",    "Weltmeisterschaft",
                              "Olympische Spiele"};

}  // namespace

TFEWettkampf::TFEWettkampf(QWidget* parent) : TMasterForm(parent), ui(new Ui::TFEWettkampf)
{
    ui->setupUi(this);
    InitMaster(QStringLiteral("wk"));
    AWListe->SetTabStops(QStringLiteral("13;6;8;4;8;8;8;4;8;8;8;4;8"));
    ui->gew->SetDezimal(2);
    ui->gew->SetAnfWert(QStringLiteral("100"));
    ui->gew->SetMinimum(0);
    ui->gew->SetMaximum(300);
    ui->gew->SetClkDiff(QStringLiteral("0,05"));
    ui->zk->SetDezimal(1);
    m_rei = {ui->rei1, ui->rei2, ui->rei3};
    m_sto = {ui->sto1, ui->sto2, ui->sto3};
    // The range reaches -300 because a failed attempt is stored negative, as reistoKeyDown flips
    // the sign.
    for (TTeClickEdit* e : m_rei + m_sto) {
        e->SetDezimal(1);
        e->SetAnfWert(QStringLiteral("100"));
        e->SetMinimum(-300);
        e->SetMaximum(300);
        // Lets eventFilter see focus and key events of every attempt edit.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TFEWettkampf::reistochange);
    }
    connect(BAbbruch, &QPushButton::clicked, this, &TFEWettkampf::BAbbruchClick);
    connect(BSichern, &QPushButton::clicked, this, &TFEWettkampf::BSichernClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TFEWettkampf::BLoeschenClick);
    connect(AWListe, &QListWidget::itemDoubleClicked, this, &TFEWettkampf::AWListeDblClick);
    connect(ui->spid, &QComboBox::currentIndexChanged, this, &TFEWettkampf::spidChange);
    // Both the weight step and the total depend on the date, so both are recomputed on each
    // change.
    connect(ui->datum, &QLineEdit::textChanged, this, [this] {
        datumChange();
        reistochange();
    });
}

TFEWettkampf::~TFEWettkampf()
{
    delete ui;
}

QString TFEWettkampf::sqlDate() const
{
    const QString t = ui->datum->text();
    // Empty when the field holds no valid date; BSichernClick treats that as missing data.
    return ui->datum->Date().isValid() ? TMysqlObj::DateToSql(t) : QString();
}

void TFEWettkampf::setStep(double step)
{
    for (TTeClickEdit* e : m_rei + m_sto)
        e->SetClkDiff(FloatToDezText(1, step));
}

void TFEWettkampf::FormActivate()
{
    // Keeps spidChange from resetting the form while the athlete box is cleared and refilled.
    m_ready = false;
    ui->spid->ClearItems();
    ui->wkart->ClearItems();
    FillAthletes(ui->spid, *Mysql());
    for (int i = 0; i < int(std::size(kKinds)); ++i)
        ui->wkart->AddItem(QString::fromUtf8(kKinds[i]), QString::number(i));
    // 1.0 when there is no ini file or "steigerung_kg" is true (also its default), else 2.5.
    m_settingsStep =
        !IniFile() || IniFile()->ReadBool(QStringLiteral("FEinstellungen"), QStringLiteral("steigerung_kg"), true) ? 1.0 : 2.5;
    setStep(m_settingsStep);
    BAbbruchClick();
}

void TFEWettkampf::BAbbruchClick()
{
    m_ready = false;
    SetNewState();
    m_loadedDate.clear();
    // The athlete is taken before ClearFields and selected again after it, so a reset keeps the
    // chosen athlete.
    const QString athlete = ui->spid->GetID();
    ClearFields(*Mysql(), Table, this);
    ui->spid->SelectID(athlete);
    // No athlete gives an empty list instead of a query.
    FillList(athlete.isEmpty() ? QStringList() : CompetitionListItems(*Mysql(), athlete));
    m_ready = true;
    ui->spid->setFocus();
}

void TFEWettkampf::spidChange()
{
    if (m_ready)
        BAbbruchClick();
}

void TFEWettkampf::AWListeDblClick()
{
    // The item's id holds the athlete and the date as semicolon-separated fields 1 and 2.
    const QString id = AWListe->SelectedID();
    if (id.isEmpty())
        return;
    m_ready = false;
    SetEditState();
    const QString spid = SepField(QLatin1Char(';'), id, 1);
    const QString datum = SepField(QLatin1Char(';'), id, 2);
    if (CompetitionSelect(*Mysql(), spid, datum)) {
        LoadRecord(*Mysql(), Table, QString(), this);
        // Set only when the record was found, so saving and deleting use the day it was loaded
        // with.
        m_loadedDate = datum;
    }
    m_ready = true;
}

void TFEWettkampf::BSichernClick()
{
    // A rejected date returns before the reset, so the typed values remain.
    if (!AcceptDateFields(this))
        return;
    const QString spid = ui->spid->GetID();
    const QString datum = sqlDate();
    if (spid.isEmpty() || datum.isEmpty() || ui->wkart->GetID().isEmpty()) {
        ShowMsg(QStringLiteral("Daten unvollständig!!!"));
    } else {
        // Stays Failed when WriteSetList never calls the lambda.
        TCompetitionSave r = TCompetitionSave::Failed;
        WriteSetList(*Mysql(), Table, this, [&](const QString& set) {
            // In edit state the loaded day is passed, so the record under that day is the one
            // replaced; a new record passes an empty day.
            r = CompetitionSave(*Mysql(), spid, datum, IsEdit() ? m_loadedDate : QString(), set);
            return r == TCompetitionSave::Saved;
        });
        if (r == TCompetitionSave::DayTaken) {
            ShowMsg(QStringLiteral("Für ") + ui->datum->text()
                    + QStringLiteral(" ist bereits ein Wettkampf erfasst. Es wurde nichts gespeichert!!!"));
            // the typed values stay, so that the day can be corrected
            return;
        }
    }
    // Also reached after the "incomplete" message, so incomplete input is cleared as well.
    BAbbruchClick();
}

void TFEWettkampf::BLoeschenClick()
{
    if (AskYesNo(TQuestion::DeleteRecord)) {
        // the competition loaded, even when its day was edited meanwhile
        const QString datum = m_loadedDate.isEmpty() ? sqlDate() : m_loadedDate;
        CompetitionDelete(*Mysql(), ui->spid->GetID(), datum);
    }
    // The form is reset whatever the answer.
    BAbbruchClick();
}

void TFEWettkampf::datumChange()
{
    setStep(CompetitionStep(sqlDate(), m_settingsStep));
}

void TFEWettkampf::reistochange()
{
    double r[3], s[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = m_rei[i]->Value();
        s[i] = m_sto[i]->Value();
    }
    ui->zk->SetValue(CompetitionTotal(r, s, sqlDate()));
}

void TFEWettkampf::VersuchBetreten(TTeClickEdit* edit)
{
    for (const QVector<TTeClickEdit*>* lift : {&m_rei, &m_sto}) {
        const int i = lift->indexOf(edit);
        // Only the second and third attempt are preset: for m_sto[2], i is 2, the value comes from
        // m_sto[1] and the attempt number passed is 3. An edit not in the lift gives -1 and is
        // skipped.
        if (i >= 1)
            edit->SetValue(AttemptPreset(lift->at(i - 1)->Value(), i + 1, edit->Step()));
    }
}

bool TFEWettkampf::reistoKeyDown(TTeClickEdit* edit, int key)
{
    if (key != Qt::Key_Space && key != Qt::Key_Asterisk && key != Qt::Key_Slash)
        return false;
    // Example: 120 becomes -120 and focus moves on; an empty edit keeps focus and nothing changes.
    if (!edit->text().isEmpty()) {
        edit->SetValue(-edit->Value());
        focusNextChild();
    }
    // The key is consumed either way, so a space is never typed into the edit.
    return true;
}

bool TFEWettkampf::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<TTeClickEdit*>(watched);
    if (edit && (m_rei.contains(edit) || m_sto.contains(edit))) {
        if (event->type() == QEvent::FocusIn) {
            // the focus coming back with the window (after a message, say) is no entering
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                VersuchBetreten(edit);
        }
        else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // * and / count only from the keypad; on the main keys they are typed characters the edit drops
            const bool keypad = k->modifiers() & Qt::KeypadModifier;
            // Space counts from any key area, * and / only from the keypad.
            if (k->key() == Qt::Key_Space || (keypad && (k->key() == Qt::Key_Asterisk || k->key() == Qt::Key_Slash)))
                return reistoKeyDown(edit, k->key());
        }
    }
    return TMasterForm::eventFilter(watched, event);
}
