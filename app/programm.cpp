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
#include <memory>

int RunProgram(int argc, char** argv)
{
    KeepHeapsLean();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lomvira XP"));
    UseGermanLanguage();
    if (ProgramPath().isEmpty())
        SetProgramPath(QCoreApplication::applicationFilePath());
    KeepConsole();
    SetMessageService(&BoxMessages());
    InstallTextGuard();
    InstallWindowSizeGuard();

    // Only one program may work on the local database; with a remote host
    // several may run side by side.
    TInstanceGuard guard;
    {
        const TIniFile ini(ConfigFileName());
        const QString host = ReadLogin(&ini).Host;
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
    if (haupt->FormCreate()) {
        haupt->show();
        haupt->FormActivate();
        rc = app.exec();
    }
    // the connections close (and write their login rows) before the server stops
    haupt.reset();
    FreePrinter();
    StopServer();
    return rc;
}
