#pragma once
// The export window: every row changed since a time (page "Zeitstempel") or
// one athlete's rows in a range of weeks (page "Trainingswochen") into a
// script file in a chosen folder. The export runs on a worker thread; the
// memo counts the rows while it runs.

#include "exchangedialog.h"

namespace Ui {
class TFDatExport;
}

class TFDatExport : public TExchangeDialog {
    Q_OBJECT
public:
    explicit TFDatExport(QWidget* parent = nullptr);
    ~TFDatExport() override;

    void FormCreate();
    void FormDestroy();
    void BExportClick();
    void ChkomplettClick();
    void EKorrvonChange();
    void ELWButtonClick();
    void BSchliessenClick();

private:
    Ui::TFDatExport* ui;
};
