#include "programm.h"

#include "haupt.h"
#include "info.h"
#include "kvr_inifile.h"
#include "kvr_instance.h"
#include "kvr_message.h"
#include "kvr_teunit.h"
#include "kvr_unit.h"

#include <QApplication>
#include <memory>

int RunProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lomvira XP"));
    if (ProgramPath().isEmpty())
        SetProgramPath(QCoreApplication::applicationFilePath());
    SetMessageService(&BoxMessages());

    // Only one program may work on the local database; with a remote host
    // several may run side by side.
    TInstanceGuard guard;
    {
        const TIniFile ini(ConfigFileName());
        const QString host = ini.ReadString(QStringLiteral("Login"), QStringLiteral("Host"), QStringLiteral("localhost"));
        if (host == QLatin1String("localhost") && !guard.Acquire(ProgramDir() + QStringLiteral("/data"))) {
            ShowSystemMsg(QStringLiteral("Programm läuft bereits ! "));
            return 0;
        }
    }

    auto haupt = std::make_unique<TFHaupt>();
    FInfo = new TFInfo(haupt.get());
    FInfo->hide();
    if (!haupt->FormCreate())
        return 1;
    haupt->show();
    haupt->FormActivate();
    const int rc = app.exec();
    haupt.reset();
    return rc;
}
