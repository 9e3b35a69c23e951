#pragma once
// The import from an old Lomvira table folder: folder, athlete (none for
// every live athlete) and, for privileged users, the day from which changed
// rows are taken. The work itself is the core's (lomviraimport.h), on a
// thread of its own; this window collects its parameters, shows which
// athlete is running and offers to cancel it.

#include "exchangedialog.h"

#include <memory>

namespace Ui {
class FImportLomvira;
}

class TFImportLomvira : public TExchangeDialog {
    Q_OBJECT
public:
    explicit TFImportLomvira(QWidget* owner);
    ~TFImportLomvira() override;

    void FormActivate();
    void ChkomplettClick();
    void Verz_LomviraButtonClick();
    void BImportClick();
    void BCloseClick();

    // Login names that may choose the start day.
    static bool Privileged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::FImportLomvira> ui;
};
