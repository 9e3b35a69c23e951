#pragma once
// Message and question boxes. Every box of the program goes through one
// service so that tests can record the texts and give the answers instead of
// a person. The widget library installs the real boxes at start-up.
//
// Texts are shown as they stand, never read as markup: a name or a file
// name in a message may hold '<' and '&'.

#include "questions.h"

#include <QString>
#include <QStringList>

class TMessageService {
public:
    virtual ~TMessageService() = default;
    // A box with the text and an OK button. plain: the system's own box, used
    // before the main window exists.
    virtual void Message(const QString& text, bool plain) = 0;
    // A warning-kind question with Yes and No; true only for Yes. Enter
    // answers Yes when yesByDefault, otherwise No.
    virtual bool Question(const QString& text, bool yesByDefault) = 0;
};

// Installs the service every message goes through (until then a console
// fallback answers); returns the one it replaces.
TMessageService* SetMessageService(TMessageService* service);

// Whether the main window's message component is in use (from the main
// window's creation to its end). Until then ShowMsg uses the plain box and
// AskYesNo asks nothing.
void SetMainMessages(bool inUse);

void ShowMsg(const QString& text);
// Asks a question of the table in questions.h, its %1, %2 ... filled from
// args; Enter answers as the question's consequence says.
bool AskYesNo(TQuestion question, const QStringList& args = {});
// The plain system message box, for start-up failures before any window.
void ShowSystemMsg(const QString& text);
// Whether a message or question waits for the person's answer now: time
// spent there is not time of the work, and elapsed-time tickers stand still.
bool MessageWaiting();

// Whether the person confirmed the last message of this thread: not when the
// program's end closed its box first (a signal, the display gone). What must
// be read stays kept until then.
bool MessageConfirmed();
// The service's part: the box it showed was closed without the person.
void MessageNotConfirmed();

// While one lives on a thread, ShowMsg on that thread adds its text to the
// list instead of showing it: work on a worker thread, which may show no
// box, leaves its messages to the thread that waits for it.
class TMessageDeferral {
public:
    explicit TMessageDeferral(QStringList& texts);
    ~TMessageDeferral();
    TMessageDeferral(const TMessageDeferral&) = delete;
    TMessageDeferral& operator=(const TMessageDeferral&) = delete;

private:
    QStringList* m_previous;
};
