/*
 * Runs one synchronisation between this installation's database and a central server. It opens
 * both connections with error display off, exports each side's changes since a date into the
 * working folder, and replays each file into the other side only when both exports succeeded. One
 * shared lambda folds every export or import result into the sync result, gathering cancellation,
 * lost connection and problem summaries. The message is then chosen with this precedence:
 * cancellation first, then a lost connection, then the general failure note.
 */
#include "synchron.h"

#include "mysqlobj.h"

#include <QDir>

namespace {

// Turns a folder into a file name prefix. Native separators become slashes and a missing trailing
// slash is added, so "C:\work" gives "C:/work/". An empty folder stays empty, so the names stay
// relative.
QString withSeparator(const QString& folder)
{
    QString dir = QDir::fromNativeSeparators(folder);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

}  // namespace

TSyncResult Synchronise(const TLogin& like, const QString& host, const QString& workDir, const QString& since,
                        TExchangeMemo* memo, const TExchangeCancel& cancel)
{
    TSyncResult result;
    TMysqlObj remote, here;
    remote.SetShowErrors(false);
    here.SetShowErrors(false);
    if (!remote.ConnectLike(like, host, false)) {
        result.Message = QStringLiteral("Keine Verbindung zum zentralen Server %1. Es wurde nichts synchronisiert. "
                                        "Bitte prüfen Sie die Netzwerk- bzw. Internetverbindung und den Zugangscode "
                                        "und synchronisieren Sie dann noch einmal.")
                             .arg(host);
        return result;
    }
    if (!here.ConnectLike(like, QStringLiteral("localhost"), false)) {
        result.Message = QStringLiteral("Keine Verbindung zur eigenen Datenbank. Es wurde nichts synchronisiert. "
                                        "Bitte starten Sie das Programm neu und synchronisieren Sie dann noch einmal.");
        return result;
    }
    result.Connected = true;
    const QString dir = withSeparator(workDir);
    QStringList problems;
    // A lost connection or a cancel from any step stays set for the whole run. A summary is kept
    // unless that step was cancelled. A step counts as good only when it reports Ok and no
    // statement failed.
    const auto note = [&](const TExchangeResult& r) {
        result.ConnectionLost = result.ConnectionLost || r.ConnectionLost;
        result.Cancelled = result.Cancelled || r.Cancelled;
        if (!r.Summary().isEmpty() && !r.Cancelled)
            problems << r.Summary();
        return r.Ok && r.FailedStatements == 0;
    };
    // both files first: a failed export must not leave one side updated
    bool ok = note(ExportTables(here, memo, dir + QStringLiteral("local_"), since, QString(), cancel));
    // The file of the local side's export, named from the prefix and the local database; it is
    // replayed into the remote side below.
    const QString fromHere = ExchangeFileName(dir + QStringLiteral("local_"), here.Database());
    ok = ok && note(ExportTables(remote, memo, dir + QStringLiteral("ip_"), since, QString(), cancel));
    const QString fromThere = ExchangeFileName(dir + QStringLiteral("ip_"), remote.Database());
    if (ok) {
        // Both exports are finished by now, so neither replay can add rows to what is sent the
        // other way.
        ok = note(ImportFile(here, memo, fromThere, false, cancel));
        ok = ok && note(ImportFile(remote, memo, fromHere, false, cancel));
    }
    result.Ok = ok;
    if (result.Cancelled)
        problems = QStringList{QStringLiteral("Die Synchronisation wurde abgebrochen. Was bis dahin übertragen war, "
                                              "ist vollständig; das Datum bleibt, damit die nächste Synchronisation "
                                              "den Rest nachholt.")};
    else if (result.ConnectionLost)
        problems = QStringList{LostConnectionText(host, QStringLiteral("der Synchronisation"),
                                                  QStringLiteral("die Synchronisation"))};
    else if (!ok)
        problems << QStringLiteral("Das Datum \"Änderungen ab\" bleibt, damit die nächste Synchronisation alles "
                                   "nachholt.");
    // Lines are joined with carriage returns. A successful run leaves the message empty even when
    // a step reported a summary.
    result.Message = ok ? QString() : problems.join(QLatin1Char('\r'));
    return result;
}
