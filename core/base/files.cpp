/*
 * Keeps the program path and the working directory in file-scope strings set by SetProgramPath and
 * SetWorkDir; every other function derives its answer from them, so before the setters run they
 * return empty or derived-from-empty text.
 */
#include "files.h"

#include <QFileInfo>

namespace {
QString programPath;
QString workDir;
QString grafikUrl;
}  // namespace

void SetWorkDir(const QString& dir)
{
    workDir = dir;
    // A path ending in either separator is kept as it is.
    if (!workDir.endsWith(QLatin1Char('/')) && !workDir.endsWith(QLatin1Char('\\')))
        workDir += QLatin1Char('/');
    grafikUrl = workDir;
    grafikUrl.replace(QLatin1Char('\\'), QLatin1Char('/'));
    grafikUrl += QStringLiteral("Grafik/");
}

QString WorkDir()
{
    return workDir;
}

QString GrafikUrl()
{
    return grafikUrl;
}

bool DirExists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.isDir();
}

QString ProgramPath()
{
    return programPath;
}

void SetProgramPath(const QString& path)
{
    programPath = QFileInfo(path).absoluteFilePath();
}

QString ProgramDir()
{
    return QFileInfo(programPath).absolutePath();
}

QString ConfigFileName()
{
    const QFileInfo fi(programPath);
    // completeBaseName drops only the last suffix: "C:/prog/app.v2.exe" gives
    // "C:/prog/app.v2.ini".
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ini");
}
