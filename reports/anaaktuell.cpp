#include "anaaktuell.h"

#include "fillathletes.h"
#include "currentstate.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "ui_anaaktuell.h"
#include "wndhtml.h"

namespace {

const QString kSection = QStringLiteral("trainingsstand");

}  // namespace

TFAnaAktuell::TFAnaAktuell(QWidget* owner)
    : TReportDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ui(new Ui::FAnaAktuell)
{
    ui->setupUi(this);
    RegisterCurrentStateReport();
    ApplyFormFX(this);
    connect(ui->awspid, &QComboBox::currentIndexChanged, this, &TFAnaAktuell::awspidChange);
    connect(ui->BTabelle, &QPushButton::clicked, this, &TFAnaAktuell::BTabelleClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFAnaAktuell::BSchliessenClick);
    move(0, 0);
}

TFAnaAktuell::~TFAnaAktuell() = default;

void TFAnaAktuell::FormActivate()
{
    const QString athlete = ui->awspid->GetID();
    const QString maz = ui->awmazid->GetID();
    ui->awspid->ClearItems();
    if (Mysql())
        FillAthletes(ui->awspid, *Mysql());
    ui->awspid->SelectID(athlete);
    ui->awmazid->SelectID(maz);
    if (IniFile()) {
        ui->wovon->SetSqlDate(IniFile()->ReadString(kSection, QStringLiteral("wovon"), QString()));
        ui->wobis->SetSqlDate(IniFile()->ReadString(kSection, QStringLiteral("wobis"), QString()));
    }
}

void TFAnaAktuell::awspidChange()
{
    const QString athlete = ui->awspid->GetID();
    if (athlete.isEmpty() || !Mysql())
        return;
    ui->awmazid->ClearItems();
    ui->awmazid->AddItem(QString(), QString());
    for (const TIdItem& item : AthleteMazItems(*Mysql(), athlete))
        ui->awmazid->AddItem(item.text, item.id);
}

void TFAnaAktuell::WriteSection()
{
    if (!IniFile())
        return;
    TIniFile& ini = *IniFile();
    ini.BeginUpdate();
    ini.WriteString(kSection, QStringLiteral("spid"), ui->awspid->GetID());
    ini.WriteString(kSection, QStringLiteral("mazid"), ui->awmazid->GetID());
    ini.WriteString(kSection, QStringLiteral("wovon"), ui->wovon->AsSqlDate());
    ini.WriteString(kSection, QStringLiteral("wobis"), ui->wobis->AsSqlDate());
    ini.EndUpdate();
}

void TFAnaAktuell::BTabelleClick()
{
    if (Building())
        return;
    WriteSection();
    RunReport([](TFWndHtml& report) { report.BuildCurrentStateReport(); });
}

void TFAnaAktuell::BSchliessenClick()
{
    WriteSection();
    reject();
}

void OpenAnaAktuell(QWidget* owner)
{
    TFAnaAktuell window(owner);
    window.exec();
}
