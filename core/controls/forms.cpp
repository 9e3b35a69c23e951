#include "forms.h"

#include <QGuiApplication>
#include <QScreen>

#include "inifile.h"

#include <QWidget>

void RestoreFormPos(QWidget* form, bool withSize)
{
    if (!form || !IniFile())
        return;
    const QString s = form->objectName();
    const QRect g = form->geometry();
    // The desktop bounds what the file may ask for: a huge size would make
    // the window's buffers eat the memory, a far position hide the window.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableVirtualGeometry() : QRect(0, 0, 4096, 4096);
    const int left = qBound(desk.left() - g.width() / 2, IniFile()->ReadInteger(s, QStringLiteral("Left"), g.x()),
                            desk.right() - 40);
    const int top = qBound(desk.top(), IniFile()->ReadInteger(s, QStringLiteral("Top"), g.y()), desk.bottom() - 40);
    form->move(left, top);
    if (withSize) {
        const int w = IniFile()->ReadInteger(s, QStringLiteral("Width"), g.width());
        const int h = IniFile()->ReadInteger(s, QStringLiteral("Height"), g.height());
        if (w > 0 && h > 0)
            form->resize(qMin(w, desk.width()), qMin(h, desk.height()));
    }
}

void SaveFormPos(QWidget* form, bool withSize)
{
    if (!form || !IniFile())
        return;
    const QString s = form->objectName();
    const QRect g = form->geometry();
    IniFile()->WriteInteger(s, QStringLiteral("Left"), g.x());
    IniFile()->WriteInteger(s, QStringLiteral("Top"), g.y());
    if (withSize) {
        IniFile()->WriteInteger(s, QStringLiteral("Width"), g.width());
        IniFile()->WriteInteger(s, QStringLiteral("Height"), g.height());
    }
}
