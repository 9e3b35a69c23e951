/*
 * Two dialogs. TFEinstellungen fills its controls from the FEinstellungen section of the settings
 * file on its first show and writes them back when it is closed with its button. TFVerwalten runs
 * one chosen maintenance action over every database table and lists the output in its memo.
 */
#include "einstellungen.h"

#include "repair.h"

#include "inifile.h"
#include "konst.h"
#include "mysqlobj.h"
#include "settings.h"
#include "teunit.h"
#include "lists.h"
#include "ui_einstellungen.h"
#include "ui_verwalten.h"

#include <QPlainTextEdit>

namespace {
// Reads and writes both use this section, so stored values and the values shown stay in step.
const QString kSection = QStringLiteral("FEinstellungen");
}

TFEinstellungen::TFEinstellungen(QWidget* parent) : QDialog(parent), ui(new Ui::TFEinstellungen)
{
    ui->setupUi(this);
    ui->Challe->setChecked(true);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFEinstellungen::BSchliessenClick);
    ApplyFormFX(this);
}

TFEinstellungen::~TFEinstellungen()
{
    delete ui;
}

void TFEinstellungen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The flag lets FormActivate run only on the first show, so a later show does not overwrite
    // what the user changed.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TFEinstellungen::FormActivate()
{
    ui->CKader->ClearItems();
    for (const QString& entry : SquadFilterEntries())
        ui->CKader->AddItem(ListField(entry, 1), ListField(entry, 2));
    const int index = int(ReadNumberSetting(kSquadIndex));
    // A stored index outside the current list (for example, after the list got shorter) falls back
    // to the first entry.
    ui->CKader->setCurrentIndex(index >= 0 && index < ui->CKader->count() ? index : 0);
    const QString sex = IniFile()->ReadString(kSection, QStringLiteral("sex"), QString());
    // The encoding matches BSchliessenClick: an empty value means all, "0" means ChMann, and any
    // other value means ChFrau.
    if (sex.isEmpty())
        ui->Challe->setChecked(true);
    else if (sex == QLatin1String("0"))
        ui->ChMann->setChecked(true);
    else
        ui->ChFrau->setChecked(true);
    // the step the entry windows use, also when none is stored yet
    ui->steigerung_kg->SetItemIndex(WeightStep() == 1.0 ? 1 : 0);
}

void TFEinstellungen::BSchliessenClick()
{
    const int index = ui->CKader->currentIndex();
    const QString code = ui->CKader->GetID();
    // Code "BW" is stored as "%;BW". Other entries are stored as text;code, so text "A" with code
    // "B" gives "A;B".
    const QString kader = code == QLatin1String("BW") ? QStringLiteral("%;BW")
                                                       : ui->CKader->currentText() + QLatin1Char(';') + code;
    IniFile()->WriteString(kSection, QStringLiteral("kader"), kader);
    IniFile()->WriteInteger(kSection, QStringLiteral("kader_index"), index);
    IniFile()->WriteString(kSection, QStringLiteral("sex"),
                         ui->Challe->isChecked() ? QString()
                                                 : (ui->ChMann->isChecked() ? QStringLiteral("0") : QStringLiteral("1")));
    // qMax stores 0 when nothing is selected (-1).
    IniFile()->WriteInteger(kSection, QStringLiteral("steigerung_kg"), qMax(0, ui->steigerung_kg->ItemIndex()));
    accept();
}

TFVerwalten::TFVerwalten(QWidget* parent) : QDialog(parent), ui(new Ui::TFVerwalten)
{
    ui->setupUi(this);
    ui->RAktion->SetItemIndex(0);
    connect(ui->BAktion, &QPushButton::clicked, this, &TFVerwalten::BAktionClick);
}

TFVerwalten::~TFVerwalten()
{
    delete ui;
}

void TFVerwalten::BAktionClick()
{
    // The button stays disabled during the run so a second click cannot start another pass.
    ui->BAktion->setEnabled(false);
    ui->Memo->clear();
    // qBound keeps the radio index between 0 and 3 before the cast.
    const auto action = TTableAction(qBound(0, ui->RAktion->ItemIndex(), 3));
    for (const QString& table : DatabaseTables(*Mysql())) {
        ui->Memo->appendPlainText(QString(71, QLatin1Char('-')));
        for (const QString& line : MaintainTable(*Mysql(), action, table))
            ui->Memo->appendPlainText(line);
    }
    ui->Memo->appendPlainText(QString(41, QLatin1Char('x')));
    ui->Memo->appendPlainText(QStringLiteral("Fertig!!!"));
    ui->BAktion->setEnabled(true);
}
