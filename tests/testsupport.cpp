#include "testsupport.h"

#include "textguard.h"

#include "kvr_inifile.h"
#include "kvr_mysqlobj.h"
#include "kvr_unit.h"

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> scratch;
}

TRecordingMessages& Messages()
{
    static TRecordingMessages recorder;
    return recorder;
}

QString TestProgramDir()
{
    return scratch ? scratch->path() : QString();
}

bool InitTestEnvironment()
{
    scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        return false;
    SetProgramPath(scratch->path() + QStringLiteral("/lomviraxp"));
    SetWorkDir(scratch->path());
    SetMessageService(&Messages());
    TeMessage = &Messages();
    InstallTextGuard();
    if (!StartServer()) {
        qWarning("embedded server did not start: %s", qPrintable(Messages().Texts.join(QLatin1Char('|'))));
        return false;
    }
    Messages().Clear();
    return true;
}

void DoneTestEnvironment()
{
    StopServer();
    scratch.reset();
}

bool OpenSharedConnections()
{
    IniFile = new TIniFile(ConfigFileName());
    Mysql = new TMysqlObj;
    Mysql2 = new TMysqlObj;
    return Mysql->Connect(QStringLiteral("localhost"), QStringLiteral("tester"), QString(), QStringLiteral("zudevivid"), true)
        && Mysql2->Connect(QStringLiteral("localhost"), QStringLiteral("tester"), QString(), QStringLiteral("zudevivid"), false);
}

void CloseSharedConnections()
{
    delete Mysql2;
    delete Mysql;
    Mysql = Mysql2 = nullptr;
    delete IniFile;
    IniFile = nullptr;
}
