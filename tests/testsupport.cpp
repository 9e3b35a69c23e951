#include "testsupport.h"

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
