#pragma once
// An athlete's competition results: six attempts, the total computed as
// they are typed, body weight, kind, name, place and a remark, and the list
// of the athlete's competitions.

#include "masterform.h"

#include <QVector>

namespace Ui {
class TFEWettkampf;
}
class TTeClickEdit;

class TFEWettkampf : public TMasterForm {
    Q_OBJECT
public:
    explicit TFEWettkampf(QWidget* parent = nullptr);
    ~TFEWettkampf() override;

    void FormActivate() override;
    void BAbbruchClick();
    void AWListeDblClick();
    void BSichernClick();
    void BLoeschenClick();
    void spidChange();
    void datumChange();
    void reistochange();
    // Attempt 2 or 3 of a lift is preset from the attempt before it.
    void VersuchBetreten(TTeClickEdit* edit);
    // Space, keypad * and keypad / turn an attempt valid or failed.
    bool reistoKeyDown(TTeClickEdit* edit, int key);

    // The weight step of the settings (1,0 or 2,5 kg).

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setStep(double step);
    QString sqlDate() const;

    Ui::TFEWettkampf* ui;
    QVector<TTeClickEdit*> m_rei, m_sto;
    bool m_ready = false;
    double m_settingsStep = 1.0;
    // The day the competition in the edits was loaded with; empty for a new one.
    QString m_loadedDate;
};
