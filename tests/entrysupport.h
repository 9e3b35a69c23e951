#pragma once
// What the tests of the entry windows share: the shared connections and the
// configuration file as the main window sets them up, and entering an editor
// the way a user does, by giving it the focus.

#include "testsupport.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Shows an entry window as its caller would and waits until it is active.
inline void ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("window not active");
}

inline void EnterEditor(QWidget* editor)
{
    editor->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(editor->hasFocus());
}

// The texts of a list's items, top to bottom.
inline QStringList ItemTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
