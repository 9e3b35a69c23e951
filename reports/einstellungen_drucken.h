#pragma once
// The print and report layout settings (section FEinstellungen_Drucken):
// page margins and orientation of every print-out, the font sizes of the
// report style sheet and the layout options of the weekly plan report.
// Only "Schliessen" stores; "Druckerauswahl" chooses the printer of the
// program and closes without storing.

#include <QColor>
#include <QDialog>

#include <memory>

namespace Ui {
class FEinstellungen_Drucken;
}

class TFEinstellungen_Drucken : public QDialog {
    Q_OBJECT
public:
    explicit TFEinstellungen_Drucken(QWidget* owner);
    ~TFEinstellungen_Drucken() override;

    QColor TEColour() const { return m_teColour; }
    void SetTEColour(const QColor& colour);

public slots:
    void BSchliessenClick();
    void BDruckerClick();
    void Color_TEClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadSettings();
    void SaveSettings();

    std::unique_ptr<Ui::FEinstellungen_Drucken> ui;
    QColor m_teColour;
};
