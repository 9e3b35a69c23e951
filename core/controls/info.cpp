#include "info.h"

#include "ui_info.h"

#include "mysqlobj.h"

#include <QApplication>
#include <QWindow>

#include <utility>

namespace {
TFInfo* waitingWindow = nullptr;
}

TFInfo* FInfo()
{
    return waitingWindow;
}

void SetFInfo(TFInfo* window)
{
    waitingWindow = window;
    // a save of any window that waits for a table a report reads says so here
    if (!window) {
        SetSaveWaitNotice({});
        return;
    }
    SetSaveWaitNotice([](const QString& line1, const QString& line2) {
        if (!waitingWindow)
            return;
        if (line1.isEmpty())
            waitingWindow->HideInfo();
        else
            waitingWindow->ShowInfo(line1, line2);
    });
}

TFInfo::TFInfo(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(new Ui::TFInfo)
{
    ui->setupUi(this);
}

TFInfo::~TFInfo()
{
    if (waitingWindow == this)
        SetFInfo(nullptr);
    delete ui;
}

QLabel* TFInfo::LInfo1() const
{
    return ui->LInfo1;
}

QLabel* TFInfo::LInfo2() const
{
    return ui->LInfo2;
}

void TFInfo::ShowInfo(const QString& line1, const QString& line2)
{
    ui->BarInfo->hide();
    ui->LInfo1->setText(line1);
    ui->LInfo2->setText(line2);
    show();
    raise();
    takeKeyboardNow();
    // paint now: the long step that follows blocks the event loop
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFInfo::ShowProgress(const QString& line1, const QString& line2, int percent)
{
    ui->BarInfo->setValue(qBound(0, percent, 100));
    ShowInfo(line1, line2);
    ui->BarInfo->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFInfo::TakeKeyboard()
{
    m_takesKeyboard = true;
    takeKeyboardNow();
}

void TFInfo::takeKeyboardNow()
{
    if (!m_takesKeyboard || !isVisible() || isActiveWindow())
        return;
    QWidget* owner = QApplication::activeWindow();
    if (!owner)
        owner = QApplication::activeModalWidget();
    if (owner == this)
        return;
    m_keyboardOwner = owner;
    // A window that appears beside a modal one is blocked by it: its keys
    // never reach the program. As the modal window's own it is not.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->winId();
        winId();
        windowHandle()->setTransientParent(modal->windowHandle());
    }
    // a window shown beside another is not made active by every system
    // (without a window manager not at all)
    activateWindow();
}

void TFInfo::HideInfo()
{
    ui->BarInfo->hide();
    ui->LInfo1->clear();
    ui->LInfo2->clear();
    m_takesKeyboard = false;
    hide();
    if (windowHandle())
        windowHandle()->setTransientParent(nullptr);
    // asked for after this window's own activation, which may still be on
    // its way: the keyboard ends up where it was
    if (QWidget* owner = std::exchange(m_keyboardOwner, nullptr); owner && owner->isVisible())
        owner->activateWindow();
}
