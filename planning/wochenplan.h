#pragma once
// The weekly plan: one athlete's week of plan or actual training as a board
// of seven day columns with two or three training units each. Units and
// their entries are boxes that the user drags to move, swap, copy or delete
// them, and double-clicks to open the entry windows; every change is written
// at once. Below the board the week's remark and the summary against the ITP
// targets; the buttons copy a week's plan, take the plan over as actual
// training, set time stamps, print and open the daily extra information.
//
// The window works on a week only while its week field holds a whole week
// (a text on its way, "4" or "49/20", is none): then that week is loaded and
// the board, the remark and the week's buttons act on it. Otherwise no week
// is loaded and they refuse to work, so nothing is ever written under a week
// that was not typed.

#include "terows.h"
#include "worows.h"
#include "wochenplanliste.h"

#include <QDialog>
#include <QImage>
#include <memory>

class QCheckBox;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TFWochenplan;
class THtmlViewer;
class TMazObj;
class TTeIDComboBox;
class TTeWoEdit;
namespace Ui {
class FWochenplan;
}

// The board: paints the window's off-screen picture and hands every mouse
// event to the window.
class TWochenplanBoard : public QWidget {
    Q_OBJECT
public:
    explicit TWochenplanBoard(QWidget* parent = nullptr);
    void SetOwner(TFWochenplan* owner) { m_owner = owner; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TFWochenplan* m_owner = nullptr;
};

class TFWochenplan : public QDialog {
    Q_OBJECT
public:
    explicit TFWochenplan(QWidget* owner);
    ~TFWochenplan() override;

    static constexpr int BoardWidth = 1006;
    static constexpr int BoardHeight = 375;

    // The loaded week (athlete, Monday, kind); all empty while none is.
    TWeekKey LoadedWeek() const { return {Spid, Wodate, Spi}; }
    // The boxes of the loaded week.
    const TWochenplanEintragList& Board() const { return *Boxes; }

    void Woche_Laden();
    void Woche_Sichern();
    void Wochenuebersicht_Html();
    // True when less than 250 ms passed since the previous press on the board.
    bool Doppelklick();

    void BoxPaint();
    void BoxMouseDown(QMouseEvent* e);
    void BoxMouseMove(QMouseEvent* e);
    void BoxMouseUp(QMouseEvent* e);
    const QImage& BoardPicture() const { return Buffer; }

public slots:
    void spidwoChange();
    void Ch3TEClick();
    void BEinstellungenClick();
    void BPlan_DruckenClick();
    void BZusatzinfoClick();
    void BPlanKopierenClick();
    void BPlanEinfuegenClick();
    void BUebernahmeClick();
    void BSichernClick();
    void BLoeschen_localClick();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int result) override;

private:
    QString Spid, Wodate, Spi;
    int UnitCount = 2;
    std::unique_ptr<TWochenplanEintragList> Boxes;
    QImage Buffer;
    std::unique_ptr<TMazObj> WeekMaz, TargetMaz;
    TWochenplanEintragObj* DragBox = nullptr;
    TWochenplanEintragObj* DropBox = nullptr;
    bool Dragging = false;
    bool Loaded = false;  // past the first showing: the change handlers work
    bool ResizeOn = false;
    TWoRow m_wo;  // the week record as loaded (and as last written)
    QString BemLoaded;
    QString CopySpid, CopyWodate, CopySpi;

    QPushButton *BClose, *BPlanKopieren, *BPlanEinfuegen, *BUebernahme, *BPlan_Drucken, *BSichern, *BEinstellungen,
        *BLoeschen_local, *BZusatzinfo;
    TTeIDComboBox* Espid;
    TTeWoEdit* Ewodate;
    QRadioButton *RPlan, *RIst;
    QCheckBox *Ch3TE, *verletzt;
    QLabel* Lms;
    TWochenplanBoard* Box;
    QPlainTextEdit* bem;
    THtmlViewer* VHtml;

    std::unique_ptr<Ui::FWochenplan> ui;
    void FormShow();
    void FormClose();
    void newList();
    void unloadWeek();
    // Enables what acts on a week only while one is loaded.
    void weekControls();
    QString login() const;
    QString m_bemShown;  // the memo's text right after loading
    QString m_lastWeek;  // the week text of the last week loaded
    qint64 m_lastPress = -1;  // performance counter at the previous press on the board
    bool m_shown = false;
    bool m_closed = false;
};
