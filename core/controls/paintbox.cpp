/*
 * TPaintBox hands painting, mouse moves and left clicks to callbacks set by its owner, and skips
 * each one that is unset. The helpers build the title label and the drawing surface of a pop-up,
 * and draw text centred on a point.
 */
#include "paintbox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    // With tracking on, OnMouseMove also runs while no button is held.
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (OnPaint)
        OnPaint(p);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(e->position().toPoint());
}

void TPaintBox::mousePressEvent(QMouseEvent* e)
{
    // Only a left press arms a click, and any other button disarms a click begun earlier.
    m_pressed = e->button() == Qt::LeftButton;
    if (m_pressed && OnMouseMove)
        OnMouseMove(e->position().toPoint());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs a left press and a left release, with the release still inside the box;
    // releasing outside cancels it.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (click && OnClick)
        OnClick(e->position().toPoint());
}

void DrawTextBottomCentre(QPainter& p, int x, int y, const QString& text)
{
    const QFontMetrics fm(p.font());
    // Subtracting the descent puts the lowest descender, not the baseline, at y.
    p.drawText(x - fm.horizontalAdvance(text) / 2, y - fm.descent(), text);
}

QLabel* NewPopupTitle(QWidget* popup, const QRect& geometry)
{
    auto* l = new QLabel(popup);
    l->setObjectName(QStringLiteral("LTitel"));
    l->setAlignment(Qt::AlignCenter);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    l->setGeometry(geometry);
    return l;
}

TPaintBox* NewPopupBox(QWidget* popup, const QRect& geometry)
{
    auto* b = new TPaintBox(popup);
    b->setObjectName(QStringLiteral("Box"));
    b->setGeometry(geometry);
    QFont small = b->font();
    small.setPointSize(8);
    b->setFont(small);
    return b;
}
