#pragma once
// Steps of a test run in child processes of the test's own executable
// ("<test> --child <args>"): the embedded server can be started once per
// process, and a crash test kills its child at any instant.

#include <QList>
#include <QString>
#include <QStringList>

// The exit code of a child that ended itself as a kill would (no cleanup).
constexpr int kChildKilled = 9;

struct TChild {
    int exitCode = -1;  // -1: killed by a signal
    QString out;        // standard output (the server takes standard error for its log)
};

// Runs the children side by side (each on its own folder) and waits for all;
// a child that fails otherwise than killed is reported with its output.
QList<TChild> RunChildren(const QList<QStringList>& argsList);
TChild RunChild(const QStringList& args);

// A copy of a program folder (cp -a), replacing what stood at to.
bool CopyFolder(const QString& from, const QString& to);
