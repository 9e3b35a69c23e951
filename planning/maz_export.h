#pragma once
// Writes one macrocycle with its athletes' targets and its framework plan
// into a macrocycle file (".maz") that another installation replays.

#include <QDialog>

namespace Ui {
class TFMaz_Export;
}

class TFMaz_Export : public QDialog {
    Q_OBJECT
public:
    TFMaz_Export(const QString& mazid, QWidget* parent = nullptr);
    ~TFMaz_Export() override;

    void FormActivate();
    void ELWButtonClick();
    void BExportClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::TFMaz_Export* ui;
    QString m_mazid;
    bool m_activated = false;
};
