#pragma once
// What the tests of the entry windows share: the shared connections and the
// configuration file as the main window sets them up, and entering an editor
// the way a user does, by giving it the focus.

#include "windowtestsupport.h"

#include "katalog.h"
#include "paintbox.h"
#include "uebkatalog.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QTest>
#include <QWidget>

// Shows an entry window as its caller would and waits until it is active.
inline void ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    if (!WaitActive(w))
        qWarning("window not active");
}

inline void EnterEditor(QWidget* editor)
{
    // a person can only enter what he sees and may use
    QVERIFY2(editor->isVisible(), qPrintable(editor->objectName() + QStringLiteral(" is hidden")));
    QVERIFY2(editor->isEnabled(), qPrintable(editor->objectName() + QStringLiteral(" is disabled")));
    editor->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(editor->hasFocus());
}

// Types a text key by key, umlauts included (QTest's own typing knows only
// ASCII).
inline void TypeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Picks a number from the catalogue as a user does: a click on the edit's
// button, then a click on the number's cell.
inline void PickFromCatalogue(QLineEdit* edit, int number)
{
    const TKatalogEintrag* entry = KatalogEintrag(number);
    QVERIFY(entry);
    auto* button = edit->findChild<QToolButton*>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<TFKatalogPopup> popup = edit->findChild<TFKatalogPopup*>();
    QVERIFY(popup);
    LOM_TRY_VERIFY(popup->isVisible());
    TPaintBox* box = popup->findChild<TPaintBox*>();
    const int cw = box->width() / KatalogSpalten, rh = box->height() / KatalogZeilen(entry->Art);
    QTest::mouseMove(box, QPoint(entry->Spalte * cw + cw / 2, entry->Zeile * rh + rh / 2));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(entry->Spalte * cw + cw / 2, entry->Zeile * rh + rh / 2));
    LOM_TRY_VERIFY(!popup);
    QCOMPARE(edit->text(), QString::number(number));
}

// The texts of a list's items, top to bottom.
inline QStringList ItemTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
