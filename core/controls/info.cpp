#include "info.h"

#include "ui_info.h"

#include "mysqlobj.h"

#include <QApplication>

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

void TFInfo::HideInfo()
{
    ui->BarInfo->hide();
    ui->LInfo1->clear();
    ui->LInfo2->clear();
    hide();
}
