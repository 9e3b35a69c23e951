#pragma once
// ITP planning: the weekly targets of one athlete's macrocycle (or of a
// macrocycle's framework plan) as a grid of weeks by exercises or by
// complexes, edited in place and by keyboard. The plan's cells, figures and
// statements live in TItpGrid (core); this window binds them to the grid
// control, its editors and buttons. The plan to open comes from section
// awsp_maz (spid, mazid).

#include "itpplanung.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class TMazObj;
class THtmlViewer;
class TTeBelEdit;
class TTeClickEdit;
class TTeGrid;
class TFWndInfo_ITP;

namespace Ui {
class TFITP_Planung;
}

class TFITP_Planung : public QDialog {
    Q_OBJECT
public:
    explicit TFITP_Planung(QWidget* parent = nullptr);
    ~TFITP_Planung() override;

    QString Spid() const { return m_spid; }
    QString Mazid() const { return m_mazid; }
    const TItpGrid& Plan() const { return m_plan; }
    TMazObj* Engine() const { return m_engine.get(); }
    bool Changed() const { return m_plan.Modified(); }

    void Grid_Laden();
    // Writes what changed; false when the framework question was declined
    // or a statement failed.
    bool Grid_Sichern();
    void Wochen_Tauschen(int row, bool next);
    void GridDrawCell(QPainter& painter, int col, int row, const QRect& rect);
    void GridSelectCell(int col, int row);
    void EditorExit(QWidget* editor, int col, int row);
    void EAWUebungChange();
    void BzurueckClick();
    void BLoeschenClick();
    void BAnsichtClick();
    // "Vorlage": the plan rebuilt from a template, then reloaded.
    void BUebernahmeClick();
    void BSchliessenClick();
    void OpenChartEditor(int code);
    void BChartClick();
    // Feeds the info window with the selected column while it is shown.
    void Get_Diagramm();
    TFWndInfo_ITP* InfoWindow() const { return m_info; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refreshCells();
    void FormShow();

    TTeGrid* Grid;
    TTeBelEdit* EBel;
    QLineEdit* EWKLG;
    TTeClickEdit* EClick;
    QComboBox* EAWUebung;
    QCheckBox* Challe_Wochen;
    QPushButton* BChart;
    QPushButton* BUebernahme;
    QPushButton* BAnsicht;
    QPushButton* Bzurueck;
    QPushButton* BLoeschen;
    QPushButton* BSchliessen;
    THtmlViewer* VHtml;
    QPlainTextEdit* bem;
    std::unique_ptr<Ui::TFITP_Planung> ui;
    std::unique_ptr<TMazObj> m_engine;
    TItpGrid m_plan;
    QString m_spid, m_mazid;
    bool m_step25 = false;
    bool m_shown = false;
    bool m_backup = false;
    int m_selectedCol = 0;
    int m_groupShown = 0;  // the exercise group the grid was loaded with
    TFWndInfo_ITP* m_info = nullptr;  // owned by the window
};

// The menu's "ITP": the chooser, then the chosen plan, modally.
void OpenItpPlanung(QWidget* owner);
