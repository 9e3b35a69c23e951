#pragma once
// The transfer window: one run moves the athletes and macrocycles that the
// central server's plan names for this installation, in both directions,
// on a worker thread with connections of its own; each item adds its line
// with the counts of what was sent and received.

#include "exchangedialog.h"

#include <atomic>

namespace Ui {
class TFTransfer;
}

class TFTransfer : public TExchangeDialog {
    Q_OBJECT
public:
    explicit TFTransfer(QWidget* parent = nullptr);
    ~TFTransfer() override;

    void FormActivate();
    void BTransferClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::TFTransfer* ui;
    std::atomic<bool> m_abort{false};
};
