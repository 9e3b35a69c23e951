/*
 * Fills the squad list once when built and presets the period of weeks from the database at each
 * activation. The "Tabelle" button checks the date fields, gathers the controls into
 * TTrainingsdatenParams, writes them to the ini file and hands them to RunReport, whose build runs
 * while a TMyThread ticker updates LZeit and Bar.
 */
#include "trainingsdaten.h"

#include "inifile.h"
#include "reportsections.h"
#include "mysqlobj.h"
#include "trainingsdatenreport.h"
#include "teunit.h"
#include "tmythread.h"
#include "ui_trainingsdaten.h"
#include "wndhtml.h"
#include "tedatefield.h"

TFTrainingsdaten::TFTrainingsdaten(QWidget* owner)
    : TReportDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::FTrainingsdaten)
{
    ui->setupUi(this);
    ApplyFormFX(this);
    for (const TIdItem& item : SquadEntries())
        ui->CKader->AddItem(item.text, item.id);
    // No squad is chosen at first, so Params gives an empty Label until the user picks one.
    ui->CKader->setCurrentIndex(-1);
    connect(ui->BTabelle, &QPushButton::clicked, this, &TFTrainingsdaten::BTabelleClick);
    connect(ui->BClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFTrainingsdaten::~TFTrainingsdaten() = default;

void TFTrainingsdaten::FormActivate()
{
    // Without a connection the week fields keep whatever they held.
    if (!Mysql())
        return;
    const TWeekPeriod period = RecentWeeks(*Mysql());
    ui->wovon->setText(period.from);
    ui->wobis->setText(period.to);
}

TTrainingsdatenParams TFTrainingsdaten::Params() const
{
    TTrainingsdatenParams p;
    // The competitions report is asked for whenever the training-data radio button is not checked.
    p.Competitions = !ui->RTrainingsdaten->isChecked();
    p.Code = ui->CKader->GetID();
    p.Label = ui->CKader->currentIndex() >= 0 ? ui->CKader->currentText() : QString();
    // the army athletes: every current record of the code, whatever its text
    if (p.Code == QLatin1String("BW"))
        p.Label = QStringLiteral("%");
    // With neither box checked, Sex keeps the default of TTrainingsdatenParams.
    if (ui->ChMann->isChecked())
        p.Sex = QStringLiteral("0");
    else if (ui->ChFrau->isChecked())
        p.Sex = QStringLiteral("1");
    p.From = ui->wovon->text();
    p.To = ui->wobis->text();
    return p;
}

void TFTrainingsdaten::BTabelleClick()
{
    if (!AcceptDateFields(this))
        return;
    // An empty week field ends the click without a message and without a report.
    if (ui->wovon->text().isEmpty() || ui->wobis->text().isEmpty())
        return;
    const TTrainingsdatenParams params = Params();
    // The parameters are stored before the build starts, so they are kept even when the build does
    // not finish.
    WriteParamSection(IniFile(), params);
    RunReport(params, [this](const std::function<void()>& build) {
        // The QPointer turns null if the ticker object is deleted during build(), so Stop is
        // called only on a ticker that still exists.
        QPointer<TMyThread> ticker = new TMyThread(5, ui->LZeit, ui->Bar);
        build();
        if (ticker)
            ticker->Stop();
    });
}
