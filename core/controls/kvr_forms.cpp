/*
 * Keeps a window's position, and its size when asked, in the ini file under a section named after
 * the window's object name; RestoreFormPos reads what SaveFormPos wrote. Both do nothing without a
 * window or an ini file.
 */
#include "kvr_forms.h"

#include "kvr_inifile.h"
#include "kvr_unit.h"

#include <QWidget>

void RestoreFormPos(QWidget* form, bool withSize)
{
    if (!form || !IniFile)
        return;
    const QString s = form->objectName();
    const QRect g = form->geometry();
    // The current geometry is the default, so a window with no saved entry stays where it is.
    const int left = IniFile->ReadInteger(s, QStringLiteral("Left"), g.x());
    const int top = IniFile->ReadInteger(s, QStringLiteral("Top"), g.y());
    form->move(left, top);
    if (withSize) {
        const int w = IniFile->ReadInteger(s, QStringLiteral("Width"), g.width());
        const int h = IniFile->ReadInteger(s, QStringLiteral("Height"), g.height());
        // A saved width or height of zero or less leaves the size unchanged.
        if (w > 0 && h > 0)
            form->resize(w, h);
    }
}

void SaveFormPos(QWidget* form, bool withSize)
{
    if (!form || !IniFile)
        return;
    const QString s = form->objectName();
    const QRect g = form->geometry();
    IniFile->WriteInteger(s, QStringLiteral("Left"), g.x());
    IniFile->WriteInteger(s, QStringLiteral("Top"), g.y());
    if (withSize) {
        IniFile->WriteInteger(s, QStringLiteral("Width"), g.width());
        IniFile->WriteInteger(s, QStringLiteral("Height"), g.height());
    }
}
