#pragma once
// The import window: replays an exchange script (".bak") or a macrocycle
// file (".maz") into the local database on a worker thread; the memo counts
// the lines while it runs, and a bad file ends in one summary.

#include "exchangedialog.h"

namespace Ui {
class TFDatImport;
}

class TFDatImport : public TExchangeDialog {
    Q_OBJECT
public:
    explicit TFDatImport(QWidget* parent = nullptr);
    ~TFDatImport() override;

    void FormCreate();
    void FormDestroy();
    void BImportClick();
    void ELWButtonClick();
    void BSchliessenClick();

private:
    Ui::TFDatImport* ui;
};
