#pragma once
// The ITP chart editor: the weekly targets of one exercise or complex of a
// plan as a chart (WH bars, MHG dashed, BW solid) whose points are dragged
// up and down with the mouse, or added by a double click, and written back
// on closing. Another macrocycle can be drawn behind it in grey. The grid
// hands over its engine, loaded with the plan and set to the code.

#include "itpplanung.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QCPAbstractPlottable;
class QCPBars;
class QCPGraph;
class QLabel;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class TKvrChart;
class TMazObj;
class TTeIDComboBox;

namespace Ui {
class TFITP_Planung_Grafik;
}

class TFITP_Planung_Grafik : public QDialog {
    Q_OBJECT
public:
    explicit TFITP_Planung_Grafik(QWidget* parent = nullptr);
    ~TFITP_Planung_Grafik() override;

    void Grafik_Laden(TMazObj* engine);
    void SeriesClick(QCPAbstractPlottable* series);
    void ChartMouseDown(const QPoint& pos);
    void ChartMouseMove(const QPoint& pos);
    void ChartMouseUp();
    void ChartDblClick(const QPoint& pos);
    void AWMazIDChange();

    QCPBars* WhSeries() const { return m_wh; }
    QCPGraph* MhgSeries() const { return m_mhg; }
    QCPGraph* BwSeries() const { return m_bw; }
    QCPAbstractPlottable* DragSeries() const { return m_drag; }
    QCPAbstractPlottable* ComparisonSeries() const { return m_vergleich; }
    // The pixel position of a series' point in week w (for the mouse).
    QPoint PointPos(QCPAbstractPlottable* series, int week) const;
    // The value of a series' point in week w; NaN without a point.
    double ValueAt(QCPAbstractPlottable* series, int week) const;
    TItpChartSeries Points(QCPAbstractPlottable* series) const;

protected:
    void done(int r) override;

private:
    void setValue(QCPAbstractPlottable* series, int week, double y);
    void SeriesAfterDrawValues();
    void styleSeries();
    int weekAt(const QPoint& pos) const;

    TKvrChart* Chart;
    QLabel* LWh;
    QLabel* LMhg;
    QLabel* LBW;
    TTeIDComboBox* AWMazID;
    QRadioButton* RRO;
    QRadioButton* RITP;
    QRadioButton* RIst;
    QCheckBox* ChBWMHG;
    QPushButton* BSchliessen;
    std::unique_ptr<Ui::TFITP_Planung_Grafik> ui;
    TMazObj* m_engine = nullptr;
    int m_code = 0;
    QStringList m_wodates;
    QCPBars* m_wh = nullptr;
    QCPGraph* m_mhg = nullptr;
    QCPGraph* m_bw = nullptr;
    QCPAbstractPlottable* m_drag = nullptr;
    QCPAbstractPlottable* m_vergleich = nullptr;
    // the values as drawn from the database, by series and week
    QHash<QCPAbstractPlottable*, QHash<int, double>> m_loaded;
    int m_dragWeek = 0;   // the week whose point is being dragged, 0 none
    double m_diff = 0;    // BW - MHG of that week for "BW - MHG verbinden"
    double m_grab = 0;    // value minus the mouse's value where the point was caught
    QPoint m_mouse;
    bool m_closing = false;
    bool m_filling = false;
};
