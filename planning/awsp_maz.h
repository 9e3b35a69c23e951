#pragma once
// The ITP chooser: an athlete and one of his macrocycles, or with
// "Rahmenorientierung" a macrocycle's framework plan. The choice goes into
// section awsp_maz, which the ITP windows read when they open; every opening
// starts with the section emptied, so a cancelled choice opens nothing.

#include "makrozyklus.h"

#include <QDialog>

namespace Ui {
class TFAWSp_MAZ;
}
class QCheckBox;
class QPushButton;
class TTeIDComboBox;

class TFAWSp_MAZ : public QDialog {
    Q_OBJECT
public:
    explicit TFAWSp_MAZ(QWidget* parent = nullptr);
    ~TFAWSp_MAZ() override;

    void FormActivate();
    void awspidChange();
    void ChROClick();
    void BOKClick();

    TTeIDComboBox* awspid() const;
    TTeIDComboBox* awmazid() const;
    QCheckBox* ChRO() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::TFAWSp_MAZ* ui;
    bool m_activated = false;
};

// Fills a cycle box with the entries and selects the first.
void FillMazBox(TTeIDComboBox* box, const QList<TMazEintrag>& liste);

// Shows the chooser; true when the user chose a plan, which then stands in
// section awsp_maz.
bool ChooseItpPlan(QWidget* owner);
