#include "trainingsdaten.h"

#include "inifile.h"
#include "mysqlobj.h"
#include "squadreport.h"
#include "teunit.h"
#include "tmythread.h"
#include "ui_trainingsdaten.h"
#include "wndhtml.h"

namespace {

const QString kSection = QStringLiteral("trainingsdaten");

}  // namespace

TFTrainingsdaten::TFTrainingsdaten(QWidget* owner)
    : TReportDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::FTrainingsdaten)
{
    ui->setupUi(this);
    RegisterSquadReports();
    ApplyFormFX(this);
    for (const TIdItem& item : SquadEntries())
        ui->CKader->AddItem(item.text, item.id);
    ui->CKader->setCurrentIndex(-1);
    connect(ui->BTabelle, &QPushButton::clicked, this, &TFTrainingsdaten::BTabelleClick);
    connect(ui->BClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFTrainingsdaten::~TFTrainingsdaten() = default;

void TFTrainingsdaten::FormActivate()
{
    if (!Mysql())
        return;
    const TSquadPeriod period = DefaultSquadPeriod(*Mysql());
    ui->wovon->setText(period.from);
    ui->wobis->setText(period.to);
}

void TFTrainingsdaten::WriteSection()
{
    if (!IniFile())
        return;
    const QString code = ui->CKader->GetID();
    QString kader = ui->CKader->currentIndex() >= 0 ? ui->CKader->currentText() : QString();
    // the army athletes: every current record of the code, whatever its text
    if (code == QLatin1String("BW"))
        kader = QStringLiteral("%");
    QString sex;
    if (ui->ChMann->isChecked())
        sex = QStringLiteral("0");
    else if (ui->ChFrau->isChecked())
        sex = QStringLiteral("1");
    TIniFile& ini = *IniFile();
    ini.BeginUpdate();
    ini.WriteString(kSection, QStringLiteral("kader"), kader + QLatin1Char(';') + code);
    ini.WriteString(kSection, QStringLiteral("sex"), sex);
    ini.WriteString(kSection, QStringLiteral("wovon"), ui->wovon->text());
    ini.WriteString(kSection, QStringLiteral("wobis"), ui->wobis->text());
    ini.EndUpdate();
}

void TFTrainingsdaten::BTabelleClick()
{
    if (Building() || ui->wovon->text().isEmpty() || ui->wobis->text().isEmpty())
        return;
    WriteSection();
    const bool trainingData = ui->RTrainingsdaten->isChecked();
    RunReport([this, trainingData](TFWndHtml& report) {
        QPointer<TMyThread> ticker = new TMyThread(5, ui->LZeit, ui->Bar);
        if (trainingData)
            report.BuildTrainingDataReport();
        else
            report.BuildCompetitionsReport();
        if (ticker)
            ticker->Stop();
    });
}

void OpenTrainingsdaten(QWidget* owner)
{
    TFTrainingsdaten window(owner);
    window.exec();
}
