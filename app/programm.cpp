#include "programm.h"

#include "haupt.h"
#include "info.h"
#include "inifile.h"
#include "instance.h"
#include "language.h"
#include "memory.h"
#include "message.h"
#include "mysqlobj.h"
#include "start.h"
#include "printer.h"
#include "teunit.h"
#include "files.h"
#include "forms.h"
#include "textguard.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The system asks the program to end (logout, shutdown, kill): it ends as
// by "Beenden", so the server stops in order and the login row is closed.
// The handler only writes a byte; the event loop does the rest.
int signalPipe[2] = {-1, -1};
// asked before the event loop ran: the start's own boxes took the quit
bool endAsked = false;

void onEndSignal(int)
{
    // Before the start opens the database there is nothing to close, and the
    // start may be reading for a while without looking at events (a large
    // settings file): the process ends at once.
    if (!DatabaseTouched())
        ::_exit(0);
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

void endOnSignals(QObject* owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        char byte;
        (void)!::read(signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        endAsked = true;
        // every event loop of the thread ends, the modal windows' and the
        // boxes' too, also before the program's own loop runs
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

// A library may end the process with exit() from within the event loop: the
// window system's connection broke (a remote display dropped, the X server
// ended first). The database then stops in order from an exit handler, before
// the static objects go. The handler set last runs first, before the objects
// made after it are destroyed: it is set at the start, for an exit during the
// start, and once more before the main loop, after what the start made (Qt's
// own objects among them). It does nothing once the program ended the
// database itself.
void stopDatabaseAtExit()
{
    StopDatabaseAtExit();
}

}  // namespace

int RunProgram(int argc, char** argv)
{
    SetUpHeaps();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lomvira XP"));
    UseGermanLanguage();
    if (ProgramPath().isEmpty())
        SetProgramPath(QCoreApplication::applicationFilePath());
    KeepConsole();
    SetMessageService(&BoxMessages());
    InstallTextGuard();
    endOnSignals(&app);
    std::atexit(stopDatabaseAtExit);
    InstallWindowSizeGuard();

    // Only one program may work on the local database; with a remote host
    // several may run side by side.
    TInstanceGuard guard;
    {
        const TIniFile ini(ConfigFileName());
        if (!ini.Refusal().isEmpty()) {
            ShowSystemMsg(ini.Refusal() + QStringLiteral("\rProgramm wird beendet!"));
            return 1;
        }
        const QString host = ReadLogin(&ini).Host();
        // every spelling of localhost and an empty host reach the embedded
        // server, whose data two processes must never share
        if (IsEmbeddedHost(host)
            && !guard.Acquire(ProgramDir() + QStringLiteral("/data"))) {
            ShowSystemMsg(QStringLiteral("Programm läuft bereits ! "));
            return 0;
        }
    }

    auto haupt = std::make_unique<TFHaupt>();
    SetFInfo(new TFInfo(haupt.get()));
    FInfo()->hide();
    int rc = 1;
    const bool created = haupt->FormCreate();
    if (endAsked) {
        rc = 0;
    } else if (created) {
        haupt->show();
        haupt->FormActivate();
        std::atexit(stopDatabaseAtExit);
        rc = app.exec();
    }
    // the connections close (and write their login rows) before the server stops
    haupt.reset();
    FreePrinter();
    StopServer();
    return rc;
}
