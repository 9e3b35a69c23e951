#pragma once
// The synchronisation window: exchanges the changes since a date with the
// central server in both directions (each side's changes are exported into
// the working folder and replayed into the other side).

#include "exchangedialog.h"

namespace Ui {
class TFDatSynchron;
}

class TFDatSynchron : public TExchangeDialog {
    Q_OBJECT
public:
    explicit TFDatSynchron(QWidget* parent = nullptr);
    ~TFDatSynchron() override;

    void FormCreate();
    void FormDestroy();
    void BExportClick();
    void BSchliessenClick();

private:
    Ui::TFDatSynchron* ui;
};
