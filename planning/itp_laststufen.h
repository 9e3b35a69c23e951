#pragma once
// The load-level planning of one exercise in the ITP (or the framework plan)
// of section awsp_maz: weight levels by week, edited in place on the grid.
// The table, its rules, loading and saving live in the core
// (laststufenplanung.h); the window mirrors the table into the grid, draws
// it and turns clicks and keys into table edits.

#include "laststufenplanung.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFITP_Laststufen;
}
class TMazObj;
class TTeClickEdit;
class TTeGrid;

class TFITP_Laststufen : public QDialog {
    Q_OBJECT
public:
    explicit TFITP_Laststufen(QWidget* parent = nullptr);
    ~TFITP_Laststufen() override;

    void Laststufen_Laden(const TItpVorlageWahl* vorlage = nullptr);
    // False when the framework plan was to be kept (its question answered No).
    bool Laststufen_Sichern();
    void Laststufen_Pruefen();

    void EuebChange();
    void GridSelectCell(int col, int row);
    void EClickExit();
    void BAnsichtClick();
    void BLoeschenClick();
    void BzurueckClick();
    void BUebernahmeClick();

    TTeGrid* Grid() const;
    TTeClickEdit* EClick() const { return m_edit; }
    const TLaststufenTabelle& Tabelle() const { return m_tabelle; }
    bool Changed() const { return m_changed; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void zeigen();
    // The level row typed last is left: its week rules run and say what
    // they changed.
    void zeileAbschliessen();
    void drawCell(QPainter& p, int col, int row, const QRect& rect);
    bool navigate(int key, int& col, int& row) const;

    Ui::TFITP_Laststufen* ui;
    TTeClickEdit* m_edit;
    std::unique_ptr<TMazObj> m_maz;
    TLaststufenTabelle m_tabelle;
    QString m_spid;
    QString m_mazid;
    QString m_ueb;  // the exercise the grid was loaded with
    bool m_changed = false;
    bool m_shown = false;
};

// The chooser, then the load-level planning of the chosen plan.
void OpenItpLaststufen(QWidget* owner);
