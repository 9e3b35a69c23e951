#pragma once
// The default start and end times of the three training units of a day
// (section FEinstellungen_Wochenplan): the window that edits them. The
// readers every other window uses live in the core (settings.h).

#include "settings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class FEinstellungen_Wochenplan;
}


class TFEinstellungen_Wochenplan : public QDialog {
    Q_OBJECT
public:
    explicit TFEinstellungen_Wochenplan(QWidget* owner);
    ~TFEinstellungen_Wochenplan() override;

public slots:
    void FormActivate();
    void BSchliessenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::FEinstellungen_Wochenplan> ui;
};
