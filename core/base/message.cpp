#include "message.h"

#include <atomic>
#include <cstdio>

namespace {
class TConsoleMessages : public TMessageService {
public:
    void Message(const QString& text, bool) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    bool Question(const QString& text, bool) override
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
// boxes open now, one inside another
std::atomic<int> waiting{0};
struct TWaiting {
    TWaiting() { ++waiting; }
    ~TWaiting() { --waiting; }
};
// the texts ShowMsg collects on this thread (TMessageDeferral)
thread_local QStringList* deferred = nullptr;
}  // namespace

TMessageDeferral::TMessageDeferral(QStringList& texts) : m_previous(deferred)
{
    deferred = &texts;
}

TMessageDeferral::~TMessageDeferral()
{
    deferred = m_previous;
}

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

void ShowMsg(const QString& text)
{
    if (deferred) {
        deferred->append(text);
        return;
    }
    const TWaiting box;
    service->Message(text, !mainMessages);
}

bool AskYesNo(TQuestion question, const QStringList& args)
{
    if (!mainMessages)
        return false;
    const TWaiting box;
    return service->Question(QuestionText(question, args), YesByDefault(QuestionEntry(question).Consequence));
}

void ShowSystemMsg(const QString& text)
{
    const TWaiting box;
    service->Message(text, true);
}

bool MessageWaiting()
{
    return waiting > 0;
}
