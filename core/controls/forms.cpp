#include "forms.h"

#include "inifile.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

namespace {

class TWindowSizeGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // only the window system's sizes: the program's own follow the layout
        if (event->type() != QEvent::Resize || !event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->size() == needed(w))
            return false;
        // asked once the window system's report has been handled
        QTimer::singleShot(0, w, [w] {
            const QSize size = needed(w);
            if (size != w->size())
                w->resize(size);
        });
        return false;
    }

private:
    // The window's size grown to its layout's minimum, the size the window
    // system should have held it to. A window system that refuses it
    // reports no new size, so nothing goes back and forth.
    static QSize needed(const QWidget* w) { return w->size().expandedTo(w->minimumSize()); }
};

}  // namespace

void InstallWindowSizeGuard()
{
    static QPointer<TWindowSizeGuard> guard;
    if (guard || !qApp)
        return;
    guard = new TWindowSizeGuard(qApp);
    qApp->installEventFilter(guard);
}
