#pragma once
// What the tests of the entry windows share: the shared connections and the
// configuration file as the main window sets them up, and entering an editor
// the way a user does, by giving it the focus.

#include "kvr_inifile.h"
#include "kvr_mysqlobj.h"
#include "kvr_unit.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

inline bool OpenSharedConnections()
{
    IniFile = new TIniFile(ConfigFileName());
    Mysql = new TMysqlObj;
    Mysql2 = new TMysqlObj;
    if (!Mysql->Connect("localhost", "tester", "", "zudevivid", true)
        || !Mysql2->Connect("localhost", "tester", "", "zudevivid", false))
        return false;
    Mysql->User = Mysql2->User = "tester";
    return true;
}

inline void CloseSharedConnections()
{
    delete Mysql2;
    delete Mysql;
    Mysql = Mysql2 = nullptr;
    delete IniFile;
    IniFile = nullptr;
}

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
