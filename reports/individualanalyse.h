#pragma once
// The individual analysis window: athlete, macrocycle or run of weeks, data
// kind, reference, an optional comparison macrocycle and the variant of the
// report. "Tabelle" writes every option into section "individualanalyse"
// (the parameter channel of the report builder, see individualreport.h)
// and shows the report in the report window.
//
// The report is built in the main thread, and every statement lets pending
// events run; a second "Tabelle" during a build is ignored and closing the
// window then waits until the build has finished (see reportdialog.h).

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
    // form state, athlete list, athlete and macrocycle of the last run.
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

    // Writes section "individualanalyse" from the controls.
    void WriteSection();

    // Login names that may see the summary of all exercises ("alle TÜ").
    static bool Privileged();

private:
    std::unique_ptr<Ui::FIndividualanalyse> ui;
};

// Opens the window modally with owner and frees it after (menu item
// "Individualanalyse" and tool button "Analyse" of the main window).
void OpenIndividualanalyse(QWidget* owner);
