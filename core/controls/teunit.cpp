#include "teunit.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {
int fxTime = 100;
}

int FXTime()
{
    return fxTime;
}

void SetFXTime(int milliseconds)
{
    fxTime = milliseconds;
}

namespace {
// The embedded server sends the process's standard error into its log file;
// message texts keep going to the console the program was started from.
int consoleFd = -1;
}

void KeepConsole()
{
    if (consoleFd < 0)
        consoleFd = dup(2);
}


namespace {

class TFormFX : public QObject {
public:
    using QObject::QObject;
    int Time = 0;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Show && Time > 0) {
            auto* w = static_cast<QWidget*>(obj);
            if (w->isWindow()) {
                auto* anim = new QPropertyAnimation(w, "windowOpacity", w);
                anim->setDuration(Time);
                anim->setStartValue(0.0);
                anim->setEndValue(1.0);
                anim->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
        return false;
    }
};

// The window a box belongs to, so that it opens over it: the active one,
// or while none is (a box has just closed and the window system has not
// given the activation back yet, as between two questions) the window that
// waits modally.
QWidget* boxOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return QApplication::activeModalWidget();
}

// the question's text with carriage returns shown as line breaks
QString boxText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

}  // namespace

void ApplyFormFX(QWidget* form)
{
    if (!form)
        return;
    // TFormFX has no meta object of its own, so it is found by name and type
    TFormFX* fx = nullptr;
    for (QObject* child : form->children())
        if (child->objectName() == QLatin1String("FormFX") && (fx = dynamic_cast<TFormFX*>(child)))
            break;
    if (!fx) {
        fx = new TFormFX(form);
        fx->setObjectName(QStringLiteral("FormFX"));
        form->installEventFilter(fx);
    }
    fx->Time = FXTime() > 0 ? FXTime() : 0;
}

void TBoxMessages::Message(const QString& text, bool plain)
{
    const QByteArray line = boxText(text).toLocal8Bit() + '\n';
    if (write(consoleFd >= 0 ? consoleFd : 2, line.constData(), size_t(line.size())) < 0) {
        // nowhere to report it; the box below still shows it
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::NoIcon, plain ? QApplication::applicationName() : QString(), QString(),
                    QMessageBox::Ok, boxOwner());
    box.setTextFormat(Qt::PlainText);
    box.setText(boxText(text));
    // the program's end takes every box away unanswered
    if (box.exec() != QMessageBox::Ok)
        MessageNotConfirmed();
}

bool TBoxMessages::Question(const QString& text, bool yesByDefault)
{
    const QByteArray line = boxText(text).toLocal8Bit() + '\n';
    if (write(consoleFd >= 0 ? consoleFd : 2, line.constData(), size_t(line.size())) < 0) {
        // nowhere to report it; the box below still asks it
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"), QString(), QMessageBox::Yes | QMessageBox::No,
                    boxOwner());
    box.setTextFormat(Qt::PlainText);
    box.setText(boxText(text));
    box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

TBoxMessages& BoxMessages()
{
    static TBoxMessages boxes;
    return boxes;
}
