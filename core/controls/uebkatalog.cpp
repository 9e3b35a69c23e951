/*
 * Builds the catalogue popups: a title label above a paint box that draws a grid of KatalogSpalten
 * columns by KatalogZeilen rows. The box's paint, move and click callbacks all work from the last
 * mouse position. HoveredRow and HoveredColumn turn that position into a cell, and KatalogZelle
 * gives the cell's entry or null for an empty cell. A click writes a number into the edit and
 * closes the popup, which deletes itself on close.
 */
#include "uebkatalog.h"

#include "paintbox.h"
#include "testepedit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

TFKatalogPopup::TFKatalogPopup(QLineEdit* edit, TKatalogArt art, const QSize& size, const QSize& boxSize)
    : QWidget(edit, Qt::Popup), m_edit(edit), m_art(art)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);
    // The title takes the height above the box; the box is centred horizontally and ends 2 pixels
    // above the bottom.
    LTitel = NewPopupTitle(this, QRect(0, 2, size.width(), size.height() - boxSize.height() - 4));
    Box = NewPopupBox(this, QRect((size.width() - boxSize.width()) / 2, size.height() - boxSize.height() - 2,
                                  boxSize.width(), boxSize.height()));
    Box->OnPaint = [this](QPainter& p) { BoxPaint(p); };
    Box->OnMouseMove = [this](const QPoint& pos) { BoxMouseMove(pos); };
    // The click stores its own position, so a click with no move before it still picks the cell
    // under it.
    Box->OnClick = [this](const QPoint& pos) {
        m_mouse = pos;
        BoxClick();
    };
    PlacePopup(this, edit);
}

int TFKatalogPopup::HoveredColumn() const
{
    if (m_mouse.x() < 0)
        return -1;
    // The cell width is rounded down, and qMin puts the leftover pixels at the right edge into the
    // last column. For example, a width of 176 with 5 columns gives cells of 35; x 175 gives 5,
    // which is capped to 4.
    return qMin(KatalogSpalten - 1, m_mouse.x() / (Box->width() / KatalogSpalten));
}

int TFKatalogPopup::HoveredRow() const
{
    // -1 before any mouse move; KatalogZelle is then asked for row and column -1.
    if (m_mouse.y() < 0)
        return -1;
    const int rows = KatalogZeilen(m_art);
    return qMin(rows - 1, m_mouse.y() / (Box->height() / rows));
}

void TFKatalogPopup::BoxPaint(QPainter& p)
{
    const int rows = KatalogZeilen(m_art);
    const int cw = Box->width() / KatalogSpalten;
    const int rh = Box->height() / rows;
    p.fillRect(Box->rect(), QColor(240, 240, 240));
    const TKatalogEintrag* hovered = KatalogZelle(m_art, HoveredRow(), HoveredColumn());
    if (hovered) {
        p.setPen(QColor(150, 150, 150));
        p.setBrush(QColor(108, 188, 248));
        p.drawRoundedRect(QRect(HoveredColumn() * cw, HoveredRow() * rh, cw, rh), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(Qt::black);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < KatalogSpalten; ++c)
            if (const TKatalogEintrag* e = KatalogZelle(m_art, r, c))
                DrawTextBottomCentre(p, c * cw + cw / 2, (r + 1) * rh - 2, QString::number(e->Nummer));
}

void TFKatalogPopup::updateTitle()
{
    const TKatalogEintrag* e = KatalogZelle(m_art, HoveredRow(), HoveredColumn());
    LTitel->setText(e ? QString::fromUtf8(e->Name) : QString());
}

void TFKatalogPopup::BoxMouseMove(const QPoint& pos)
{
    m_mouse = pos;
    updateTitle();
    Box->update();
}

void TFKatalogPopup::BoxClick()
{
    const TKatalogEintrag* e = KatalogZelle(m_art, HoveredRow(), HoveredColumn());
    if (m_edit)
        m_edit->setText(QString::number(e ? e->Nummer : KatalogErsteNummer(m_art)));
    close();
}

void TFKatalogPopup::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Other keys go on to QWidget; only Esc closes here.
    QWidget::keyPressEvent(e);
}

TFUebKatalog::TFUebKatalog(QLineEdit* edit)
    : TFKatalogPopup(edit, TKatalogArt::Ueb, QSize(186, 165), QSize(176, 136))
{
    setObjectName(QStringLiteral("FUebKatalog"));
}

TFAMKTKatalog::TFAMKTKatalog(QLineEdit* edit)
    : TFKatalogPopup(edit, TKatalogArt::AMKT, QSize(176, 65), QSize(176, 35))
{
    setObjectName(QStringLiteral("FAMKTKatalog"));
}
