#pragma once
// The small pop-up calendars of the date and week edits: a month grid with
// the ISO week numbers on the left; the day calendar picks a day, the week
// calendar a whole week row. They close on a choice, on Esc or on a click
// outside.

#include <QDate>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class TPaintBox;

class TKalenderPopup : public QWidget {
    Q_OBJECT
public:
    int ShownMonth() const { return m_month; }
    int ShownYear() const { return m_year; }
    void SetShown(int month, int year);

    void BMonth_BackClick();
    void BMonth_NextClick();
    void BYear_BackClick();
    void BYear_NextClick();

    // The Monday of the week that holds the first of the shown month.
    QDate FirstMonday() const;
    int HoveredColumn() const;
    int HoveredRow() const;

    void BoxMouseMove(const QPoint& pos);
    virtual void BoxPaint(QPainter& p) = 0;
    virtual void BoxClick() = 0;

protected:
    QLabel* LTitel;
    QToolButton* BYear_Back;
    QToolButton* BMonth_Back;
    QToolButton* BMonth_Next;
    QToolButton* BYear_Next;
    TPaintBox* Box;

    TKalenderPopup(QLineEdit* edit, const QDate& start);
    void keyPressEvent(QKeyEvent* e) override;
    void paintBackground(QPainter& p, int cw, int rh, bool weekLine);
    int cellWidth() const;
    int rowHeight() const;

    QPointer<QLineEdit> m_edit;
    int m_month;
    int m_year;
    QPoint m_mouse{-1, -1};
};

class TTeDateEdit;
class TTeWoEdit;

class TFTagKalender : public TKalenderPopup {
    Q_OBJECT
public:
    explicit TFTagKalender(TTeDateEdit* edit);
    // The day under the mouse; invalid on the header row or week column.
    QDate DateUnderMouse() const;
    void BoxPaint(QPainter& p) override;
    void BoxClick() override;
};

class TFWoKalender : public TKalenderPopup {
    Q_OBJECT
public:
    explicit TFWoKalender(TTeWoEdit* edit);
    // The Monday of the week row under the mouse; invalid on the header row.
    QDate WeekUnderMouse() const;
    void BoxPaint(QPainter& p) override;
    void BoxClick() override;
};
