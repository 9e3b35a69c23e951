#pragma once
// The default start and end times of the three training units of a day
// (section FEinstellungen_Wochenplan): the window that edits them and the
// reading every other window uses, so all agree on the defaults.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class FEinstellungen_Wochenplan;
}

// "06:00" to "23:45" in steps of 15 minutes: the times a unit may start or end.
const QStringList& UnitTimeList();

// The default time of unit te (1 to 3), start (von) or end; the built-in
// default when the key is missing or there is no configuration file.
QString DefaultUnitTime(int te, bool von);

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
