#pragma once
// The current training state window: an athlete, one of his macrocycles and
// a period of weeks; "Tabelle" fills the report's parameters from them,
// keeps them in section "trainingsstand" and shows the report (see
// trainingsstandreport.h). Only the period is restored from the section when the
// window opens.

#include "report.h"
#include "reportdialog.h"

#include <memory>

namespace Ui {
class FAnaAktuell;
}

class TFAnaAktuell : public TReportDialog {
    Q_OBJECT
public:
    explicit TFAnaAktuell(QWidget* owner);
    ~TFAnaAktuell() override;

    // At every activation: the athlete list (each athlete once, the choice
    // kept after a report) and the period of the section.
    void FormActivate() override;
    // A chosen athlete: his macrocycles, after an empty first entry.
    void awspidChange();
    void BTabelleClick();
    // Writes the section, then closes.
    void BSchliessenClick();

    // The report's parameters from the controls.
    TTrainingsstandParams Params() const;
    // Writes section "trainingsstand" from the controls.
    void WriteSection();

private:
    std::unique_ptr<Ui::FAnaAktuell> ui;
};
