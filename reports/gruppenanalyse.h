#pragma once
// The group analysis window: a macrocycle, the kind of evaluation, the
// exercise or the complexes, the reference mode and the data kind. "Tabelle"
// fills the report's parameters from the choices, keeps them in section
// "gruppenanalyse" and shows the report in the report window, with the busy
// indicator running during the build.

#include "report.h"
#include "reportdialog.h"

#include <memory>

namespace Ui {
class FGruppenanalyse;
}

class TFGruppenanalyse : public TReportDialog {
    Q_OBJECT
public:
    explicit TFGruppenanalyse(QWidget* owner);
    ~TFGruppenanalyse() override;

    // At every activation: the macrocycle list, the form state, the
    // visibility rules.
    void FormActivate() override;
    // Saves the form state.
    void FormClose() override;

    // "Komplexe": the exercise edit is shown exactly when it is not ticked.
    void ChKomplexClick();
    // "Auswertung": the reference box for all but the volume key figures,
    // "Komplexe" and the exercise for the overview only.
    void RAuswertungClick();
    void BTabelleClick();
    void BSchliessenClick();

    // The report's parameters from the controls; where a control has no
    // value (no reference or kind selected), the one of the last run.
    TGruppenanalyseParams Params() const;

private:
    std::unique_ptr<Ui::FGruppenanalyse> ui;
};
