#pragma once
// A plain drawing surface whose painting, mouse moves and clicks are handled
// by the window that owns it (the calendars and catalogue pickers).

#include <QWidget>
#include <functional>

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    std::function<void(QPainter&)> OnPaint;
    std::function<void(const QPoint&)> OnMouseMove;
    std::function<void(const QPoint&)> OnClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_pressed = false;
};

class QLabel;

// The parts every pop-up calendar and picker has: the bold centred title
// "LTitel" and the drawing surface "Box" with the small font of the cells.
QLabel* NewPopupTitle(QWidget* popup, const QRect& geometry);
TPaintBox* NewPopupBox(QWidget* popup, const QRect& geometry);

// Draws text with its bottom centre at (x, y), as the pickers lay out cells.
void DrawTextBottomCentre(QPainter& p, int x, int y, const QString& text);
