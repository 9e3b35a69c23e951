#pragma once
// Daily extra information: one athlete's week as a grid of the items of
// "zuinfo.ini" (rows) by weekday (columns). A chosen cell gets a number
// editor; every filled cell is one live spinfo row of its item and day.
// The shown week is saved when the week changes and on "Schliessen", and
// only when a cell was chosen for editing since the last save.

#include "zusatzinfo.h"

#include <QDialog>

#include <memory>

class QPainter;
class QPushButton;
class TTeClickEdit;
class TTeGrid;
class TTeWoEdit;

namespace Ui {
class TFEZusatzinfo2;
}

class TFEZusatzinfo2 : public QDialog {
    Q_OBJECT
public:
    explicit TFEZusatzinfo2(QWidget* parent = nullptr);
    ~TFEZusatzinfo2() override;

    // The athlete and the week "ww/yyyy" (set by the caller before the
    // window is shown).
    void SetAthlete(const QString& spid) { Spid = spid; }
    void SetWeek(const QString& weekText);

    // Creates "zuinfo.ini" when missing, reads the items, loads the week.
    // False when the file cannot be created or read (a message was shown).
    bool FormActivate();
    void EwodateChange();
    void GridDrawCell(QPainter& painter, int col, int row, const QRect& rect);
    void GridSelectCell(int col, int row);
    void EClickExit(int col, int row);
    void BSchliessenClick();
    // Saves the shown week when a cell was chosen since the last save.
    void SaveWeek();

    const QVector<TZusatzinfoDef>& Defs() const { return m_defs; }
    // SQL date of the shown week's Monday; empty before a week is shown.
    QString Monday() const { return m_monday; }
    bool Changed() const { return m_changed; }

    // However the window is closed (button, Esc, close box), what was typed
    // is saved first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void loadWeek();

    QString Spid;
    TTeWoEdit* Ewodate;
    TTeGrid* Grid;
    TTeClickEdit* EClick;
    QPushButton* BSchliessen;
    QPushButton* BAnsicht;

    std::unique_ptr<Ui::TFEZusatzinfo2> ui;
    QVector<TZusatzinfoDef> m_defs;
    QString m_monday;
    bool m_changed = false;
    bool m_activated = false;
};

// Opens the window modally for an athlete and a week text "ww/yyyy" (as the
// weekly plan's "Zusatzinfo" button does) and frees it when it is closed;
// the caller reloads its own week afterwards.
void ShowZusatzinfo(QWidget* owner, const QString& weekText, const QString& spid);
