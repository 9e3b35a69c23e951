/*
 * Fills the current training state window from the database and section "trainingsstand", turns
 * its controls into TTrainingsstandParams and runs the report. FormActivate refills the athlete
 * list while keeping the current choices, and choosing an athlete refills the macrocycle list.
 * Tabelle checks the dates, writes the section and runs the report.
 */
#include "anaaktuell.h"

#include "fillathletes.h"
#include "inifile.h"
#include "reportsections.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "ui_anaaktuell.h"
#include "wndhtml.h"
#include "tedatefield.h"

TFAnaAktuell::TFAnaAktuell(QWidget* owner)
    : TReportDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ui(new Ui::FAnaAktuell)
{
    ui->setupUi(this);
    ApplyFormFX(this);
    connect(ui->awspid, &QComboBox::currentIndexChanged, this, &TFAnaAktuell::awspidChange);
    connect(ui->BTabelle, &QPushButton::clicked, this, &TFAnaAktuell::BTabelleClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFAnaAktuell::BSchliessenClick);
    move(0, 0);
}

TFAnaAktuell::~TFAnaAktuell() = default;

void TFAnaAktuell::FormActivate()
{
    // Both choices are read before the athlete list is cleared, so they can be selected again
    // after the refill; an ID missing from the new list selects nothing.
    const QString athlete = ui->awspid->GetID();
    const QString maz = ui->awmazid->GetID();
    ui->awspid->ClearItems();
    if (Mysql())
        FillAthletes(ui->awspid, *Mysql());
    ui->awspid->SelectID(athlete);
    ui->awmazid->SelectID(maz);
    // Only From and To of the stored parameters are used; athlete and macrocycle come from the
    // controls.
    const TTrainingsstandParams last = ReadParamSection<TTrainingsstandParams>(IniFile());
    ui->wovon->SetSqlDate(last.From);
    ui->wobis->SetSqlDate(last.To);
}

void TFAnaAktuell::awspidChange()
{
    const QString athlete = ui->awspid->GetID();
    // With no athlete or no database the macrocycle list keeps its old entries.
    if (athlete.isEmpty() || !Mysql())
        return;
    ui->awmazid->ClearItems();
    // The empty entry lets no macrocycle be chosen.
    ui->awmazid->AddItem(QString(), QString());
    for (const TIdItem& item : AthleteMazItems(*Mysql(), athlete))
        ui->awmazid->AddItem(item.text, item.id);
}

TTrainingsstandParams TFAnaAktuell::Params() const
{
    return {ui->awspid->GetID(), ui->awmazid->GetID(), ui->wovon->AsSqlDate(), ui->wobis->AsSqlDate()};
}

void TFAnaAktuell::WriteSection()
{
    WriteParamSection(IniFile(), Params());
}

void TFAnaAktuell::BTabelleClick()
{
    // Invalid dates stop here, before the section is written.
    if (!AcceptDateFields(this))
        return;
    const TTrainingsstandParams params = Params();
    WriteParamSection(IniFile(), params);
    RunReport(params);
}

void TFAnaAktuell::BSchliessenClick()
{
    WriteSection();
    reject();
}
