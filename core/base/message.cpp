#include "message.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {
class TConsoleMessages : public TMessageService {
public:
    void Message(const QString& text, bool) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    bool Question(const QString& text) override
    {
        std::fprintf(stderr, "%s (no)\n", text.toLocal8Bit().constData());
        return false;
    }
};
TConsoleMessages consoleMessages;
TMessageService* service = &consoleMessages;
}  // namespace

namespace {
// the main window's message component is in use
bool mainMessages = false;
}  // namespace

void SetMainMessages(bool inUse)
{
    mainMessages = inUse;
}

TMessageService* MessageService()
{
    return service;
}

void SetMessageService(TMessageService* s)
{
    service = s ? s : &consoleMessages;
}

namespace {

// Boxes belong to the window thread: work on a worker thread waits there
// until its box is answered (the window thread keeps its events running
// while it waits for a worker).
template <class TResult>
TResult onWindowThread(const std::function<TResult()>& box)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return box();
    TResult result{};
    QMetaObject::invokeMethod(app, [&] { result = box(); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace

void ShowMsg(const QString& text)
{
    onWindowThread<bool>([&] {
        service->Message(text, !mainMessages);
        return true;
    });
}

bool AskYesNo(const QString& text)
{
    return onWindowThread<bool>([&] { return mainMessages && service->Question(text); });
}

bool AskSave(const QString& text)
{
    return onWindowThread<bool>([&] { return mainMessages && service->SaveQuestion(text); });
}

void ShowSystemMsg(const QString& text)
{
    onWindowThread<bool>([&] {
        service->Message(text, true);
        return true;
    });
}
