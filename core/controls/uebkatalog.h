#pragma once
// Catalogue pickers: the exercises as a grid of numbers (one row per complex
// K1..K7 and a row of further strength exercises, or the two AMKT rows); the
// title names the exercise under the mouse, a click puts its number into the
// edit. Esc or a click outside closes without a choice.

#include "katalog.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class TPaintBox;

class TFKatalogPopup : public QWidget {
    Q_OBJECT
public:
    TKatalogArt Art() const { return m_art; }
    int HoveredColumn() const;
    int HoveredRow() const;

    void BoxPaint(QPainter& p);
    void BoxMouseMove(const QPoint& pos);
    void BoxClick();

protected:
    QLabel* LTitel;
    TPaintBox* Box;

    TFKatalogPopup(QLineEdit* edit, TKatalogArt art, const QSize& size, const QSize& boxSize);
    void keyPressEvent(QKeyEvent* e) override;

private:
    void updateTitle();

    QPointer<QLineEdit> m_edit;
    TKatalogArt m_art;
    QPoint m_mouse{-1, -1};
};

class TFUebKatalog : public TFKatalogPopup {
    Q_OBJECT
public:
    explicit TFUebKatalog(QLineEdit* edit);
};

class TFAMKTKatalog : public TFKatalogPopup {
    Q_OBJECT
public:
    explicit TFAMKTKatalog(QLineEdit* edit);
};
