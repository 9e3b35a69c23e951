#pragma once
// Macrocycles (table maz) and the athletes of one cycle with their target
// and competition lifts (table maz_sp), on the master-data pattern.

#include "masterform.h"

namespace Ui {
class TFEMaz;
class TFEMaz_Sp;
}

class TFEMaz : public TMasterForm {
    Q_OBJECT
public:
    explicit TFEMaz(QWidget* parent = nullptr);
    ~TFEMaz() override;

    void FormActivate() override;
    void BAbbruchClick();
    void BSichernClick();
    void AWListeDblClick();
    void BLoeschenClick();
    void BSportlerClick();
    void BExportClick();
    // The cycle's framework plan: privileged users plan it, the others see
    // its report.
    void BROClick();

private:
    // Checks and writes the cycle; a new cycle gets its id here. False when
    // nothing was saved: the input then stays for the user to complete.
    bool saveCycle();
    void loadCycle(const QString& id);
    // Back from a window opened for the cycle: the list reloaded, the cycle
    // still chosen.
    void reopen(const QString& id);
    void setCycleButtons(bool enabled);

    Ui::TFEMaz* ui;
};

class TFEMaz_Sp : public TMasterForm {
    Q_OBJECT
public:
    TFEMaz_Sp(const QString& mazid, QWidget* parent = nullptr);
    ~TFEMaz_Sp() override;

    void FormActivate() override;
    void BAbbruchClick();
    void BSichernClick();
    void AWListeDblClick();
    void BLoeschenClick();
    void BAutomatikClick();

private:
    Ui::TFEMaz_Sp* ui;
};
