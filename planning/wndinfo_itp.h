#pragma once
// The ITP grid's companion chart: the weekly values of the grid column the
// user chose, WH as bars, MHG and BW as lines, week load and WK/LG mark as
// text rows. Stays on top of the grid, lives as long as the grid and keeps
// its place on the screen in the configuration file.

#include <QStringList>
#include <QWidget>

namespace Ui {
class TFWndInfo_ITP;
}
class TKvrChart;

class TFWndInfo_ITP : public QWidget {
    Q_OBJECT
public:
    explicit TFWndInfo_ITP(QWidget* parent = nullptr);
    ~TFWndInfo_ITP() override;

    // Redraws the chart. One entry per week in every list; WH, MHG and BW
    // may be empty (absent). Values "<number>" or "<number>;<label>", marks
    // "<x>;<y>;<text>" with y on a hidden scale 0..100.
    void Diagramm_Zeigen(const QString& caption, const QStringList& wochen, const QStringList& wh,
                         const QStringList& mhg, const QStringList& bw, const QStringList& belastung,
                         const QStringList& wklg);

    TKvrChart* Chart() const;

private:
    Ui::TFWndInfo_ITP* ui;
};
