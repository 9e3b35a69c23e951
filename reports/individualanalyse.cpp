#include "individualanalyse.h"

#include "busybar.h"
#include "fillathletes.h"
#include "formstate.h"
#include "individualreport.h"
#include "inifile.h"
#include "konst.h"
#include "mysqlobj.h"
#include "start.h"
#include "teunit.h"
#include "numbers.h"
#include "lists.h"
#include "ui_individualanalyse.h"
#include "wndhtml.h"


namespace {

const QString kFormSection = QStringLiteral("FIndividualanalyse");
const QString kSection = QStringLiteral("individualanalyse");


}  // namespace

TFIndividualanalyse::TFIndividualanalyse(QWidget* owner)
    : TReportDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::FIndividualanalyse)
{
    ui->setupUi(this);
    RegisterIndividualAnalysisReport();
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
    // the first opening keeps the designed initial values
    if (IniFile() && IniFile()->SectionExists(kFormSection))
        LoadFormState(this, kFormSection);
    ui->awspid->ClearItems();
    if (Mysql())
        FillAthletes(ui->awspid, *Mysql());
    ui->awspid->SelectID(ReadIndividualString(QStringLiteral("spid")));
    ui->awmazid->SelectID(ReadIndividualString(QStringLiteral("mazid")));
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
    struct TRow {
        QString bis, bez, sex, id;
    };
    QList<TRow> rows;
    Mysql()->Query(QStringLiteral("SELECT von,bis,bez,kbez,sex,maz.id FROM maz LEFT JOIN maz_sp ON "
                                "(maz.id=maz_sp.mazid AND maz_sp.del=\"N\") WHERE spid=")
                 + TMysqlObj::Quote(athlete) + QStringLiteral(" ORDER BY bis DESC"));
    if (Mysql()->LastError().isEmpty())
        while (Mysql()->Next())
            rows.append({Mysql()->Field(2), Mysql()->Field(3), Mysql()->Field(5), Mysql()->Field(6)});
    ui->awmazid->ClearItems();
    ui->vergleich_awmazid->ClearItems();
    ui->awmazid->AddItem(QString(), QString());
    ui->vergleich_awmazid->AddItem(QString(), QString());
    for (const TRow& r : rows) {
        const QString week = TMysqlObj::SqlToWeek(r.bis);
        ui->awmazid->AddItem(week + QLatin1Char(' ') + r.bez + QLatin1Char(' ') + SexNames.value(StrToIntDef(r.sex, -1)),
                             r.id);
        ui->vergleich_awmazid->AddItem(week + QLatin1Char(' ') + r.bez, r.id);
    }
}

void TFIndividualanalyse::awmazidChange()
{
    const QString maz = ui->awmazid->GetID();
    if (maz.isEmpty() || !Mysql())
        return;
    ui->wovon->setText(TMysqlObj::SqlToWeek(Mysql()->QueryValue(QStringLiteral("SELECT von FROM maz WHERE id=") + TMysqlObj::Quote(maz))));
    ui->wobis->setText(TMysqlObj::SqlToWeek(Mysql()->QueryValue(QStringLiteral("SELECT bis FROM maz WHERE id=") + TMysqlObj::Quote(maz))));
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

void TFIndividualanalyse::WriteSection()
{
    if (!IniFile())
        return;
    TIniFile& ini = *IniFile();
    ini.BeginUpdate();
    ini.WriteString(kSection, QStringLiteral("spid"), ui->awspid->GetID());
    ini.WriteString(kSection, QStringLiteral("mazid"), ui->awmazid->GetID());
    ini.WriteString(kSection, QStringLiteral("vergleich_mazid"), ui->vergleich_awmazid->GetID());
    ini.WriteString(kSection, QStringLiteral("wovon"), ui->wovon->text());
    ini.WriteString(kSection, QStringLiteral("wobis"), ui->wobis->text());
    ini.WriteBool(kSection, QStringLiteral("wkwo"), ui->WKWo->isChecked());
    ini.WriteBool(kSection, QStringLiteral("laststufen"), ui->Laststufen->isChecked());
    ini.WriteString(kSection, QStringLiteral("ueb_laststufen"), ui->Ueb_Laststufen->text());
    ini.WriteString(kSection, QStringLiteral("intvers"), ui->intvers->text());
    ini.WriteString(kSection, QStringLiteral("spi"),
                    ui->plan->isChecked() ? QStringLiteral("P")
                                          : (ui->itp->isChecked() ? QStringLiteral("S") : QStringLiteral("I")));
    ini.WriteString(kSection, QStringLiteral("bezug"),
                    ui->mazziel->isChecked() ? QStringLiteral("ziel")
                                             : (ui->mazwk->isChecked() ? QStringLiteral("wk") : QStringLiteral("kg")));
    ini.WriteBool(kSection, QStringLiteral("zusammenfassung"), ui->zusammenfassung->isChecked());
    ini.WriteBool(kSection, QStringLiteral("alle_maz"), ui->alle_maz->isChecked());
    ini.WriteBool(kSection, QStringLiteral("maz_komplexe"), ui->maz_komplexe->isChecked());
    ini.WriteBool(kSection, QStringLiteral("zusammenfassung_alle_maz"), ui->Zusammenfassung_alle_maz->isChecked());
    ini.WriteString(kSection, QStringLiteral("uebung"), ui->uebung->text());
    QString kind;
    if (ui->vergleich_ist->isChecked())
        kind = QStringLiteral("I");
    else if (ui->vergleich_plan->isChecked())
        kind = QStringLiteral("P");
    else if (ui->vergleich_itp->isChecked())
        kind = QStringLiteral("S");
    else if (ui->vergleich_ro->isChecked())
        kind = QStringLiteral("R");
    if (!kind.isEmpty())
        ini.WriteString(kSection, QStringLiteral("vergleich_spi"), kind);
    ini.EndUpdate();
}

void TFIndividualanalyse::BTabelleClick()
{
    // Statements let pending events run: a second press during the build
    // would start a second build into the same page and engine.
    if (Building())
        return;
    if (ui->alle_maz->isChecked() && ui->awmazid->count() > 1)
        ui->awmazid->setCurrentIndex(1);
    WriteSection();
    // The activation after the report reloads the form state: it must find
    // the choices of this run, not those of the last closing, or the next
    // run would quietly use other settings than the ones on screen.
    SaveFormState(this, kFormSection);
    RunReport([this](TFWndHtml& report) {
        TBusyScope busy(ui->BarWait);
        report.BuildIndividualAnalysisReport();
    });
    // Selecting the macrocycle again puts in its weeks; a period typed by
    // hand stays as it was run.
    ui->wovon->setText(ReadIndividualString(QStringLiteral("wovon")));
    ui->wobis->setText(ReadIndividualString(QStringLiteral("wobis")));
}

void TFIndividualanalyse::BSchliessenClick()
{
    reject();
}

void OpenIndividualanalyse(QWidget* owner)
{
    TFIndividualanalyse window(owner);
    window.exec();
}
