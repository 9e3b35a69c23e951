#pragma once
// The editor of the transfer plan: per group (an installation's login name)
// and athlete or macrocycle, whether that installation sends and receives
// the item, and from which week a forced transfer starts. It works on a
// connection of its own to the central server chosen in the window.

#include "mysqlobj.h"
#include "masterform.h"

namespace Ui {
class TFETransfer;
}

class TFETransfer : public TMasterForm {
    Q_OBJECT
public:
    explicit TFETransfer(QWidget* parent = nullptr);
    ~TFETransfer() override;

    void FormActivate() override;
    void IPHostChange();
    void CGruppeCloseUp();
    void BAbbruchClick();
    void AWListeDblClick();
    void BSichernClick();
    void BLoeschenClick();

    // The window's own connection (to the chosen host, once chosen).

private:
    Ui::TFETransfer* ui;
    TMysqlObj m_db;
};
