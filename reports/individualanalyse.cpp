#include "individualanalyse.h"

#include "busybar.h"
#include "fillathletes.h"
#include "formstate.h"
#include "lists.h"
#include "makrozyklus.h"
#include "reportsections.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "start.h"
#include "teunit.h"
#include "ui_individualanalyse.h"
#include "wndhtml.h"
#include "tedatefield.h"


namespace {

const QString kFormSection = QStringLiteral("FIndividualanalyse");

}  // namespace

TFIndividualanalyse::TFIndividualanalyse(QWidget* owner)
    : TReportDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::FIndividualanalyse)
{
    ui->setupUi(this);
    ApplyFormFX(this);

    connect(ui->awspid, &QComboBox::currentIndexChanged, this, &TFIndividualanalyse::awspidChange);
    connect(ui->awmazid, &QComboBox::currentIndexChanged, this, &TFIndividualanalyse::awmazidChange);
    // The option rules follow every change of a box, also one made by the
    // program (restoring the form state), so the shown options always match.
    connect(ui->Laststufen, &QCheckBox::toggled, this, &TFIndividualanalyse::LaststufenClick);
    connect(ui->zusammenfassung, &QCheckBox::toggled, this, &TFIndividualanalyse::zusammenfassungClick);
    connect(ui->alle_maz, &QCheckBox::toggled, this, &TFIndividualanalyse::alle_mazClick);
    connect(ui->maz_komplexe, &QCheckBox::toggled, this, &TFIndividualanalyse::maz_komplexeClick);
    connect(ui->Zusammenfassung_alle_maz, &QCheckBox::toggled, this,
            &TFIndividualanalyse::Zusammenfassung_alle_mazClick);
    connect(ui->BTabelle, &QPushButton::clicked, this, &TFIndividualanalyse::BTabelleClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFIndividualanalyse::BSchliessenClick);
}

TFIndividualanalyse::~TFIndividualanalyse() = default;

bool TFIndividualanalyse::Privileged()
{
    // the same names as the main window's first list of privileged users
    return Mysql() && InList(UserListA, Mysql()->User());
}

void TFIndividualanalyse::FormActivate()
{
    if (Privileged())
        ui->Zusammenfassung_alle_maz->show();
    // the first opening keeps the designed initial values, the weeks aside:
    // the last eleven up to the current one
    if (IniFile() && IniFile()->SectionExists(kFormSection)) {
        LoadFormState(this, kFormSection);
    } else if (Mysql()) {
        const TWeekPeriod recent = RecentWeeks(*Mysql());
        ui->wovon->setText(recent.from);
        ui->wobis->setText(recent.to);
    }
    ui->awspid->ClearItems();
    if (Mysql())
        FillAthletes(ui->awspid, *Mysql());
    const TIndividualanalyseParams last = ReadParamSection<TIndividualanalyseParams>(IniFile());
    ui->awspid->SelectID(last.Spid);
    ui->awmazid->SelectID(last.Mazid);
    // choosing the athlete filled the comparison list anew, without the
    // comparison the form state had chosen
    if (IniFile())
        ui->vergleich_awmazid->SelectID(
            IniFile()->ReadString(kFormSection, ui->vergleich_awmazid->objectName(), QString()));
}

void TFIndividualanalyse::FormClose()
{
    SaveFormState(this, kFormSection);
}

void TFIndividualanalyse::awspidChange()
{
    const QString athlete = ui->awspid->GetID();
    if (athlete.isEmpty() || !Mysql())
        return;
    const QList<TSportlerMaz> cycles = SportlerMazZyklen(*Mysql(), athlete);
    ui->awmazid->ClearItems();
    ui->vergleich_awmazid->ClearItems();
    ui->awmazid->AddItem(QString(), QString());
    ui->vergleich_awmazid->AddItem(QString(), QString());
    for (const TSportlerMaz& m : cycles) {
        const TIdItem item = MazItem(m.Bis, m.Bez, m.Sex, m.Id);
        ui->awmazid->AddItem(item.text, item.id);
        ui->vergleich_awmazid->AddItem(TMysqlObj::SqlToWeek(m.Bis) + QLatin1Char(' ') + m.Bez, m.Id);
    }
}

void TFIndividualanalyse::awmazidChange()
{
    const QString maz = ui->awmazid->GetID();
    if (!maz.isEmpty() && Mysql()) {
        const QPair<QString, QString> weeks = MazVonBis(*Mysql(), maz);
        ui->wovon->setText(TMysqlObj::SqlToWeek(weeks.first));
        ui->wobis->setText(TMysqlObj::SqlToWeek(weeks.second));
    }
    periodFields();
}

void TFIndividualanalyse::periodFields()
{
    // A chosen macrocycle decides the period, and the overview of all
    // macrocycles takes each one's own: the weeks then show what is used
    // and take no typing that would be ignored.
    const bool byCycle = !ui->awmazid->GetID().isEmpty() || ui->alle_maz->isChecked();
    ui->wovon->setEnabled(!byCycle);
    ui->wobis->setEnabled(!byCycle);
}

void TFIndividualanalyse::LaststufenClick()
{
    if (ui->Laststufen->isChecked()) {
        ui->Gruppe_Vergleich->hide();
        ui->zusammenfassung->hide();
        ui->Ueb_Laststufen->show();
        ui->ist->setChecked(true);
        ui->plan->hide();
        ui->absolut->hide();
        ui->mazziel->setChecked(true);
    } else {
        ui->Gruppe_Vergleich->show();
        ui->zusammenfassung->show();
        ui->plan->show();
        ui->itp->show();
        ui->absolut->show();
        ui->Ueb_Laststufen->hide();
    }
}

void TFIndividualanalyse::zusammenfassungClick()
{
    const bool on = ui->zusammenfassung->isChecked();
    if (on)
        ui->vergleich_ist->setChecked(true);
    for (QRadioButton* b : {ui->vergleich_plan, ui->vergleich_itp, ui->vergleich_ro})
        b->setEnabled(!on);
}

void TFIndividualanalyse::alle_mazClick()
{
    ui->zusammenfassung->setChecked(false);
    // "alle TÜ" is unticked first: its own rule shows the exercise and the
    // complex option, which the rules below then settle
    ui->Zusammenfassung_alle_maz->setChecked(false);
    if (ui->alle_maz->isChecked()) {
        ui->zusammenfassung->hide();
        ui->awmazid->setCurrentIndex(ui->awmazid->count() > 0 ? 0 : -1);
        ui->awmazid->setEnabled(false);
        ui->vergleich_awmazid->setCurrentIndex(ui->vergleich_awmazid->count() > 0 ? 0 : -1);
        ui->vergleich_awmazid->hide();
        ui->maz_komplexe->show();
        ui->uebung->setVisible(!ui->maz_komplexe->isChecked());
        if (ui->uebung->text().isEmpty())
            ui->uebung->setText(QStringLiteral("1"));
        ui->Zusammenfassung_alle_maz->setVisible(Privileged());
    } else {
        ui->maz_komplexe->hide();
        ui->Zusammenfassung_alle_maz->hide();
        ui->uebung->hide();
        ui->zusammenfassung->show();
        ui->awmazid->setEnabled(true);
        ui->vergleich_awmazid->show();
    }
    periodFields();
}

void TFIndividualanalyse::maz_komplexeClick()
{
    ui->uebung->setVisible(!ui->maz_komplexe->isChecked());
}

void TFIndividualanalyse::Zusammenfassung_alle_mazClick()
{
    if (ui->Zusammenfassung_alle_maz->isChecked()) {
        ui->maz_komplexe->setChecked(false);
        ui->maz_komplexe->hide();
        ui->uebung->hide();
    } else {
        ui->uebung->show();
        ui->maz_komplexe->show();
    }
}

TIndividualanalyseParams TFIndividualanalyse::Params() const
{
    TIndividualanalyseParams p = ReadParamSection<TIndividualanalyseParams>(IniFile());
    p.Spid = ui->awspid->GetID();
    p.Mazid = ui->awmazid->GetID();
    p.ComparisonMazid = ui->vergleich_awmazid->GetID();
    p.From = ui->wovon->text();
    p.To = ui->wobis->text();
    p.WithCompetitionWeek = ui->WKWo->isChecked();
    p.LoadLevels = ui->Laststufen->isChecked();
    p.LoadLevelExercise = ui->Ueb_Laststufen->text();
    p.Intvers = ui->intvers->text();
    p.Spi = ui->plan->isChecked() ? QStringLiteral("P") : (ui->itp->isChecked() ? QStringLiteral("S") : QStringLiteral("I"));
    p.Reference = ui->mazziel->isChecked() ? QStringLiteral("ziel")
                                           : (ui->mazwk->isChecked() ? QStringLiteral("wk") : QStringLiteral("kg"));
    p.Summary = ui->zusammenfassung->isChecked();
    p.AllMaz = ui->alle_maz->isChecked();
    p.AllMazComplexes = ui->maz_komplexe->isChecked();
    p.AllMazSummary = ui->Zusammenfassung_alle_maz->isChecked();
    p.Exercise = ui->uebung->text();
    if (ui->vergleich_ist->isChecked())
        p.ComparisonSpi = QStringLiteral("I");
    else if (ui->vergleich_plan->isChecked())
        p.ComparisonSpi = QStringLiteral("P");
    else if (ui->vergleich_itp->isChecked())
        p.ComparisonSpi = QStringLiteral("S");
    else if (ui->vergleich_ro->isChecked())
        p.ComparisonSpi = QStringLiteral("R");
    return p;
}

void TFIndividualanalyse::WriteSection()
{
    WriteParamSection(IniFile(), Params());
}

void TFIndividualanalyse::BTabelleClick()
{
    if (!AcceptDateFields(this))
        return;
    if (ui->alle_maz->isChecked() && ui->awmazid->count() > 1)
        ui->awmazid->setCurrentIndex(1);
    const TIndividualanalyseParams params = Params();
    WriteParamSection(IniFile(), params);
    // The activation after the report reloads the form state: it must find
    // the choices of this run, not those of the last closing, or the next
    // run would quietly use other settings than the ones on screen.
    SaveFormState(this, kFormSection);
    RunReport(params, [this](const std::function<void()>& build) {
        TBusyScope busy(ui->BarWait);
        build();
    });
    // Selecting the macrocycle again puts in its weeks; a period typed by
    // hand stays as it was run.
    ui->wovon->setText(params.From);
    ui->wobis->setText(params.To);
}

void TFIndividualanalyse::BSchliessenClick()
{
    reject();
}
