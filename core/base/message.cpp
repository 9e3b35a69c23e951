/*
 * Routes every message and question through one replaceable service; until one is set, a console
 * fallback writes to stderr and answers No. A TMessageDeferral on the calling thread turns ShowMsg
 * into collecting texts. A count of open boxes serves MessageWaiting. A per-thread flag is set
 * true before each message, so the service can clear it through MessageNotConfirmed while its box
 * is open.
 */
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
thread_local bool confirmed = true;
}  // namespace

// Deferrals nest: each one restores the list that was active before it, so they must end in
// reverse order.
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

TMessageService* SetMessageService(TMessageService* s)
{
    TMessageService* before = service;
    // A null service brings back the console fallback, so service is never null.
    service = s ? s : &consoleMessages;
    return before;
}

void ShowMsg(const QString& text)
{
    if (deferred) {
        deferred->append(text);
        return;
    }
    // The box counts as waiting until the service returns.
    const TWaiting box;
    confirmed = true;
    // The plain box is used until SetMainMessages(true).
    service->Message(text, !mainMessages);
}

bool AskYesNo(TQuestion question, const QStringList& args)
{
    // Before the main window's messages are in use, every question answers No without asking.
    if (!mainMessages)
        return false;
    const TWaiting box;
    return service->Question(QuestionText(question, args), YesByDefault(QuestionEntry(question).Consequence));
}

void ShowSystemMsg(const QString& text)
{
    const TWaiting box;
    confirmed = true;
    service->Message(text, true);
}

bool MessageConfirmed()
{
    return confirmed;
}

void MessageNotConfirmed()
{
    confirmed = false;
}

bool MessageWaiting()
{
    return waiting > 0;
}
