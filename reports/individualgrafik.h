#pragma once
// The chart window: an athlete's training over the weeks of a macrocycle,
// beside a second athlete, macrocycle or framework plan (tabs "1" and "2"),
// and an athlete's competitions over years with the squad norms (tab
// "Wettkampf"). Every change of a tab's controls rebuilds the chart of the
// visible tab; the data come from grafikdaten, this window only draws.
//
// "Drucken" writes the chart as "dia1.png" into the folder grafik of the
// working directory and prints that picture in landscape.
//
// A rebuild lets pending events run (every statement does); the ready flag
// keeps the change events that arrive meanwhile from starting another one.

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class FIndividualgrafik;
}
class QCPAbstractPlottable;
class QCPItemLine;
class TKvrChart;
class TMazObj;
class TTeIDComboBox;
class QRadioButton;

class TFIndividualgrafik : public QDialog {
    Q_OBJECT
public:
    explicit TFIndividualgrafik(QWidget* owner);
    ~TFIndividualgrafik() override;

    // Fills the choosers at the first activation and sets the ready flag.
    void FormActivate();

    void spid_1Change();
    void spid_2Change();
    void ueb_1Change();
    void spid_wkChange();
    // Rebuilds the chart of the visible tab.
    void AktualisierenClick();
    void BDruckenClick();

    TKvrChart* Chart() const;
    // A drawn series by its role: "Umfang 1", "MHG 1", "BW 1", the same with
    // 2 for the comparison, "Zweikampf", "Körpergewicht", "Belastung",
    // "WK/LG", "Wettkampfart", "Normen", "Fortschritt"; a trend line is
    // "Trend " and the role of its series. Null when not drawn.
    QCPAbstractPlottable* Serie(const QString& rolle) const;
    // The norm lines of the competition chart.
    QList<QCPItemLine*> NormLinien() const { return m_normLinien; }
    // The picture the last print wrote.
    static QString BildDatei();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the macrocycle chooser of the chosen athlete; false when the
    // window is not ready or no athlete is chosen.
    bool mazFuellen(TTeIDComboBox* spid, TTeIDComboBox* maz, QRadioButton* itp);
    void wochenGrafik();
    void wettkampfGrafik();

    std::unique_ptr<Ui::FIndividualgrafik> ui;
    std::unique_ptr<TMazObj> m_maz1;
    std::unique_ptr<TMazObj> m_maz2;
    QList<QCPItemLine*> m_normLinien;
    bool m_bereit = false;
    bool m_gefuellt = false;
};
