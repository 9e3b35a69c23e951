#pragma once
// The individual analysis window: athlete, macrocycle or run of weeks, data
// kind, reference, an optional comparison macrocycle and the variant of the
// report. "Tabelle" fills the report's parameters from the controls, keeps
// them in section "individualanalyse" for the next opening and shows the
// report in the report window (see reportdialog.h).

#include "report.h"
#include "reportdialog.h"

#include <memory>

namespace Ui {
class FIndividualanalyse;
}
class TFIndividualanalyse : public TReportDialog {
    Q_OBJECT
public:
    explicit TFIndividualanalyse(QWidget* owner);
    ~TFIndividualanalyse() override;

    // At every activation (shown, report window closed): privileged option,
    // form state (the first opening: the last eleven weeks up to the
    // current one), athlete list, athlete and macrocycle of the last run,
    // the comparison of the form state.
    void FormActivate() override;
    // Saves the form state.
    void FormClose() override;

    void awspidChange();
    void awmazidChange();
    void LaststufenClick();
    void zusammenfassungClick();
    void alle_mazClick();
    void maz_komplexeClick();
    void Zusammenfassung_alle_mazClick();
    void BTabelleClick();
    void BSchliessenClick();

    // The report's parameters from the controls; where a control has no
    // value (no comparison kind selected), the one of the last run.
    TIndividualanalyseParams Params() const;
    // Writes section "individualanalyse" from the controls.
    void WriteSection();

    // Login names that may see the summary of all exercises ("alle TÜ").
    static bool Privileged();

private:
    // The period's weeks take typing only where they decide.
    void periodFields();

    std::unique_ptr<Ui::FIndividualanalyse> ui;
};
