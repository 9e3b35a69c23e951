#pragma once
// The squad training-data window ("Check Trainingsdaten"): a squad, coach's
// group, training base or the army, a sex and a period of weeks; "Tabelle"
// writes them into section "trainingsdaten" and shows the training-data or
// the competitions report (see trainingsdatenreport.h), with the elapsed-time
// ticker running during the build.

#include "report.h"
#include "reportdialog.h"

#include <memory>

namespace Ui {
class FTrainingsdaten;
}

class TFTrainingsdaten : public TReportDialog {
    Q_OBJECT
public:
    explicit TFTrainingsdaten(QWidget* owner);
    ~TFTrainingsdaten() override;

    // At every activation: the period preset to the last eleven weeks up to
    // the current one. The squad list is filled once, so it keeps its entries
    // and the choice after a report.
    void FormActivate() override;
    void BTabelleClick();

    // The report's parameters from the controls.
    TTrainingsdatenParams Params() const;

private:
    std::unique_ptr<Ui::FTrainingsdaten> ui;
};
