#pragma once
// The template window of the ITP: another athlete's cycle or a cycle's
// framework plan as the template of the plan chosen in section awsp_maz. It
// either builds the plan from the template at once, or, in store-only mode
// (the load-level planning), only hands the choice back in section
// FITP_Vorlage.

#include <QDialog>

namespace Ui {
class TFITP_Vorlage;
}
class QCheckBox;
class TTeIDComboBox;

class TFITP_Vorlage : public QDialog {
    Q_OBJECT
public:
    explicit TFITP_Vorlage(QWidget* parent = nullptr);
    ~TFITP_Vorlage() override;

    // Set before showing: "Übernahme" only stores the choice.
    void SetStoreOnly(bool on) { StoreOnly = on; }

    void FormActivate();
    void vorlage_spidChange();
    void ChROClick();
    void BOKClick();

    TTeIDComboBox* vorlage_spid() const;
    TTeIDComboBox* vorlage_mazid() const;
    QCheckBox* ChRO() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::TFITP_Vorlage* ui;
    bool StoreOnly = false;
    QString m_spid;
    QString m_mazid;
};

// Shows the template window for the plan of section awsp_maz; true when it
// closed with "Übernahme" (in store-only mode the choice then stands in
// section FITP_Vorlage, else the plan was rebuilt and the caller reloads).
bool ShowItpVorlage(QWidget* owner, bool storeOnly);
