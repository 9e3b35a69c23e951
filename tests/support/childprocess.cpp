/*
 * Starts child copies of the running test executable, each with "--child" put before its own
 * arguments, then waits for every one and returns exit code and standard output in the order of
 * the argument lists. RunChild runs a single list, and CopyFolder replaces a folder by a copy made
 * with cp -a.
 */
#include "childprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <memory>
#include <vector>

QList<TChild> RunChildren(const QList<QStringList>& argsList)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QStringList& args : argsList) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    }
    QList<TChild> out;
    // Every child is started before the first wait, so the children run side by side; each wait
    // has no time limit.
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        p.waitForFinished(-1);
        TChild c;
        // A child that crashed or was killed gets -1, so the warning below passes it over, as it
        // does kChildKilled.
        c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        c.out = QString::fromUtf8(p.readAllStandardOutput());
        if (c.exitCode > 0 && c.exitCode != kChildKilled)
            qWarning("child %s: %s %s", qPrintable(argsList[int(i)].join(QLatin1Char(' '))), qPrintable(c.out),
                     qPrintable(QString::fromUtf8(p.readAllStandardError())));
        out << c;
    }
    return out;
}

TChild RunChild(const QStringList& args)
{
    return RunChildren({args}).first();
}

bool CopyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}
