#pragma once
// The two companions of an entry window, each a small tool window that
// stays beside it: the history of the last actual uses of the exercise,
// whose double click hands a use's steps back to the entry row, and the
// info chart of the exercise's weeks around the entry's week.

#include "uebinfo.h"

#include <QWidget>

#include <memory>

class TKvrChart;
class QCPAbstractPlottable;
class TLaststufenFenster;
class TTeIDListBox;

namespace Ui {
class TFWndInfo2;
}

class TFWndInfo2 : public QWidget {
    Q_OBJECT
public:
    explicit TFWndInfo2(TLaststufenFenster* owner);
    ~TFWndInfo2() override;

    // aufrufer: 1 the training-unit entry, 0 the exercise entry.
    void Historie_Laden(const QString& spid, int ueb, int aufrufer);
    void AWListeDblClick();

    TTeIDListBox* AWListe() const;
    int Aufrufer() const { return m_aufrufer; }
    // The exercise shown, 0 before the first load.
    int Uebung() const { return m_ueb; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::TFWndInfo2* ui;
    bool m_placed = false;
    TLaststufenFenster* m_owner;
    int m_aufrufer = 0;
    int m_ueb = 0;
};

class TFWndInfo : public QWidget {
    Q_OBJECT
public:
    explicit TFWndInfo(TLaststufenFenster* owner);
    ~TFWndInfo() override;

    // wodate: SQL date of the entry's Monday.
    void Info_Laden(const QString& wodate, const QString& spid, int ueb);
    void Plan_Einzeichnen(const QString& wodate, const QString& spid, int ueb);

    TKvrChart* Chart() const { return m_diagramm; }
    // The exercise shown, 0 before the first load.
    int Uebung() const { return m_ueb; }
    const TInfoChart& Daten() const { return m_chart; }
    // A series by its name ("Ist WH", "Ist MHG", "Ist BW", "ITP MHG",
    // "ITP BW", "Belastung", "WK/LG", "Plan WH", "Plan MHG", "Plan BW").
    QCPAbstractPlottable* Serie(const QString& name) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_placed = false;
    // Draws the chart anew from the figures and the plan in memory.
    void Zeichnen();
    void Wochenachse();
    void Balken();
    void Linie_Ist();
    void Linie_ITP();
    void Beschriftung();
    void Plan();

    TKvrChart* m_diagramm = nullptr;
    std::unique_ptr<TMazObj> m_maz;
    TInfoChart m_chart;
    TInfoPlan m_plan;
    int m_ueb = 0;
};
