/*
 * Routes user messages either to TeMessage, when it is set, or to the current service, which falls
 * back to a console printer on stderr. Questions asked while TeMessage is null answer false.
 */
#include "kvr_message.h"

#include <cstdio>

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

TMessageService* TeMessage = nullptr;

TMessageService* MessageService()
{
    return service;
}

void SetMessageService(TMessageService* s)
{
    // A null argument restores the console printer. TeMessage is repointed only when it is already
    // set, so this call never turns questions on.
    service = s ? s : &consoleMessages;
    if (TeMessage)
        TeMessage = service;
}

void ShowMsg(const QString& text)
{
    if (TeMessage)
        TeMessage->Message(text, false);
    else
        service->Message(text, true);
}

bool AskYesNo(const QString& text)
{
    if (!TeMessage)
        return false;
    return TeMessage->Question(text);
}

bool AskSave(const QString& text)
{
    if (!TeMessage)
        return false;
    return TeMessage->SaveQuestion(text);
}

void ShowSystemMsg(const QString& text)
{
    service->Message(text, true);
}
