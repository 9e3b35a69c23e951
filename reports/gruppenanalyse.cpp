/*
 * Runs the group analysis for a macrocycle. Its controls are kept in section FGruppenanalyse
 * through LoadFormState and SaveFormState, apart from the report's parameter section. The
 * evaluation and "Komplexe" choices decide which controls are visible. Tabelle builds
 * TGruppenanalyseParams from the stored parameter section overlaid with the controls, stores both
 * sections and runs the report behind the busy bar.
 */
#include "gruppenanalyse.h"

#include "busybar.h"
#include "formstate.h"
#include "gruppenanalysereport.h"
#include "inifile.h"
#include "reportsections.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "ui_gruppenanalyse.h"
#include "wndhtml.h"

#include <QRadioButton>

namespace {

// The form state section, apart from the section of the report's parameters.
const QString kFormSection = QStringLiteral("FGruppenanalyse");

}  // namespace

TFGruppenanalyse::TFGruppenanalyse(QWidget* owner)
    : TReportDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ui(new Ui::FGruppenanalyse)
{
    ui->setupUi(this);
    ApplyFormFX(this);

    connect(ui->ChKomplex, &QCheckBox::toggled, this, &TFGruppenanalyse::ChKomplexClick);
    // Toggled fires for the button switched off as well; only the one switched on calls
    // RAuswertungClick, so one change runs it once.
    for (QRadioButton* b : ui->RAuswertung->Buttons())
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RAuswertungClick();
        });
    connect(ui->BTabelle, &QPushButton::clicked, this, &TFGruppenanalyse::BTabelleClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFGruppenanalyse::BSchliessenClick);
}

TFGruppenanalyse::~TFGruppenanalyse() = default;

void TFGruppenanalyse::FormActivate()
{
    // The group macrocycles are read anew at every activation.
    ui->awmazid->ClearItems();
    if (Mysql())
        for (const TIdItem& item : GroupMazItems(*Mysql()))
            ui->awmazid->AddItem(item.text, item.id);
    // the first opening keeps the designed initial values
    if (IniFile() && IniFile()->SectionExists(kFormSection))
        LoadFormState(this, kFormSection);
    // with a restored evaluation its rule, else only that of "Komplexe"
    if (ui->RAuswertung->ItemIndex() >= 0)
        RAuswertungClick();
    else
        ChKomplexClick();
}

void TFGruppenanalyse::FormClose()
{
    SaveFormState(this, kFormSection);
}

void TFGruppenanalyse::ChKomplexClick()
{
    ui->ueb->setVisible(!ui->ChKomplex->isChecked());
}

void TFGruppenanalyse::RAuswertungClick()
{
    const int item = ui->RAuswertung->ItemIndex();
    // The intensity group is hidden only for evaluation 1, "umfang".
    ui->Gruppe_Intensitaet->setVisible(item != 1);
    // "Komplexe" is offered only with evaluation 0, "gesamt", where the exercise field follows it;
    // otherwise both are hidden.
    if (item == 0) {
        ui->ChKomplex->show();
        ChKomplexClick();
    } else {
        ui->ChKomplex->hide();
        ui->ueb->hide();
    }
}

TGruppenanalyseParams TFGruppenanalyse::Params() const
{
    static const char* const references[] = {"ziel", "wk", "kg"};
    static const char* const kinds[] = {"gesamt", "umfang", "intensitaet"};
    // Starting from the stored section keeps the parameters this window does not set.
    TGruppenanalyseParams p = ReadParamSection<TGruppenanalyseParams>(IniFile());
    p.Mazid = ui->awmazid->GetID();
    p.WithCompetitionWeek = ui->WKWo->isChecked();
    p.Exercise = ui->ueb->text();
    p.Complexes = ui->ChKomplex->isChecked();
    const int reference = ui->RBezug->ItemIndex();
    // An index outside 0 to 2 keeps the stored reference; the same holds for Kind below.
    if (reference >= 0 && reference < 3)
        p.Reference = QString::fromLatin1(references[reference]);
    // Checked ITP gives "S", unchecked gives "I".
    p.Spi = ui->ChITP->isChecked() ? QStringLiteral("S") : QStringLiteral("I");
    const int kind = ui->RAuswertung->ItemIndex();
    if (kind >= 0 && kind < 3)
        p.Kind = QString::fromLatin1(kinds[kind]);
    return p;
}

void TFGruppenanalyse::BTabelleClick()
{
    // Without a macrocycle the click does nothing and nothing is stored.
    if (ui->awmazid->GetID().isEmpty())
        return;
    const TGruppenanalyseParams params = Params();
    WriteParamSection(IniFile(), params);
    // The activation after the report restores the form state: the
    // choices of this run are kept, not those of the last closing.
    SaveFormState(this, kFormSection);
    // The report's build runs inside this callback, with the busy bar held by TBusyScope while
    // build runs.
    RunReport(params, [this](const std::function<void()>& build) {
        TBusyScope busy(ui->BarWait);
        build();
    });
}

void TFGruppenanalyse::BSchliessenClick()
{
    // The window closes without storing anything here.
    reject();
}
