// A write that was not saved, in the coach's words: what and why, once,
// never with the server's own text (that goes to the log with the
// statement).

#include "intent.h"
#include "intent_p.h"

#include "damage.h"
#include "files.h"
#include "message.h"
#include "mysqlobj.h"

#include <QDir>
#include <QFileInfo>

using namespace intentimpl;

namespace {

// Why a write failed, by the error's number.
QString byNumber(const QString& error)
{
    bool number = false;
    const int code = error.section(QStringLiteral(" - "), 0, 0).trimmed().toInt(&number);
    // the program's own texts ("0 - ...") say it in its words already
    if (number && code == 0)
        return error.section(QStringLiteral(" - "), 1).trimmed();
    switch (code) {
    case 1022:
    case 1062:
    case 1586:
        return QStringLiteral("unter demselben Schlüssel sind bereits Daten gespeichert");
    case 1048:
    case 1364:
        return QStringLiteral("ein Wert, der nicht fehlen darf, fehlt");
    case 1406:
        return QStringLiteral("ein Wert ist zu lang für sein Feld");
    case 1264:
        return QStringLiteral("ein Wert liegt außerhalb des erlaubten Bereichs");
    case 1265:
    case 1292:
    case 1366:
        return QStringLiteral("ein Wert passt nicht zu seinem Feld");
    case 1146:
        return QStringLiteral("eine Tabelle der Datenbank fehlt");
    case 1054:
        return QStringLiteral("eine Spalte fehlt in der Datenbank");
    case 1099:
    case 1100:
    case 1205:
        return QStringLiteral("eine Tabelle wird gerade anderweitig benutzt");
    default:
        return QStringLiteral("der Datenbankserver hat die Änderung abgelehnt (Fehler %1)").arg(code);
    }
}

// The embedded server's folder of temporary tables, as it is shown, when
// it is gone or cannot be written; empty otherwise.
QString goneTemporaryFolder(const TMysqlObj& db)
{
    const QString folder = ServerTempFolder(ProgramDir());
    if (!db.Embedded() || QFileInfo(folder).isWritable())
        return QString();
    return QDir::toNativeSeparators(folder);
}

}  // namespace

namespace intentimpl {

// Why, in the coach's words: a full disk with its folder, the embedded
// server's folder of temporary tables gone, else by the error's number.
QString WriteFailureReason(const TMysqlObj& db, const QString& error)
{
    if (db.NoRoomError(error))
        return db.FullDiskCause();
    const QString gone = goneTemporaryFolder(db);
    if (!gone.isEmpty())
        return QStringLiteral("der Ordner „%1“ für die vorläufigen Tabellen des Datenbankservers fehlt oder ist nicht "
                              "beschreibbar")
            .arg(gone);
    return byNumber(error);
}

void TellNotSaved(TMysqlObj& db, TWrite write, const QString& error, const QString& sql, TLeft left)
{
    qWarning("%s: %s (%s)", WriteName(write), qPrintable(error), qPrintable(sql));
    // a damaged table has a message of its own, once it is repaired
    if (DamageStopsThisThread())
        return;
    const QString why = WriteFailureReason(db, error);
    switch (left) {
    case TLeft::Nothing:
        ShowMsg(QStringLiteral("%1 wurde nicht gespeichert: %2. Es wurde nichts geändert.").arg(WriteSubject(write), why));
        break;
    case TLeft::Recorded:
        ShowMsg(QStringLiteral("%1 wurde nicht vollständig gespeichert: %2. Was fehlt, wird vor der nächsten Speicherung "
                               "nachgetragen.")
                    .arg(WriteSubject(write), why));
        break;
    case TLeft::Unrecorded:
        ShowMsg(QStringLiteral("%1 wurde nicht vollständig gespeichert: %2. Was schon gespeichert war, ließ sich weder "
                               "zurücknehmen noch für später aufzeichnen: Bitte prüfen Sie diese Daten und speichern Sie "
                               "sie noch einmal.")
                    .arg(WriteSubject(write), why));
        break;
    }
}

void TellNotGuarded(TMysqlObj& db, TWrite write, const TUnguarded& why)
{
    if (!why.Error.isEmpty()) {
        // the server did not tell the table's key: the write would fail as well
        TellNotSaved(db, write, why.Error, why.Statement, TLeft::Nothing);
        return;
    }
    qWarning("%s: not started, a statement the guard cannot read (%s)", WriteName(write), qPrintable(why.Statement));
    ShowMsg(QStringLiteral("%1 wurde nicht gespeichert: das Programm könnte diese Änderung bei einem Fehler nicht "
                           "vollständig zurücknehmen. Es wurde nichts geändert.")
                .arg(WriteSubject(write)));
}

void TellNoImages(TMysqlObj& db, TWrite write, const QString& error, const QString& sql)
{
    qWarning("%s: not started, the images were not laid down: %s (%s)", WriteName(write), qPrintable(error), qPrintable(sql));
    if (DamageStopsThisThread())
        return;
    const QString without = QStringLiteral("ohne diese Sicherung ließe sich die Änderung bei einem Fehler nicht "
                                           "zurücknehmen. Es wurde nichts geändert.");
    QString cause, todo;
    const QString gone = goneTemporaryFolder(db);
    if (db.NoRoomError(error)) {
        cause = QStringLiteral("die betroffenen Zeilen ließen sich nicht sichern, %1").arg(db.FullDiskCause());
        todo = QStringLiteral("Bitte schaffen Sie dort Platz und speichern Sie dann noch einmal.");
    } else if (!gone.isEmpty()) {
        cause = QStringLiteral("der Ordner „%1“, in dem vor jeder Speicherung die betroffenen Zeilen gesichert werden, "
                               "fehlt oder ist nicht beschreibbar")
                    .arg(gone);
        todo = QStringLiteral("Bitte beenden Sie das Programm und starten Sie es neu; es legt den Ordner dabei wieder an.");
    } else if (db.Embedded()) {
        cause = QStringLiteral("die betroffenen Zeilen ließen sich nicht sichern (%1)")
                    .arg(WriteFailureReason(db, error));
        todo = QStringLiteral("Bitte beenden Sie das Programm und starten Sie es neu.");
    } else {
        cause = QStringLiteral("der Datenbankserver „%1“ konnte die betroffenen Zeilen nicht sichern (%2)")
                    .arg(db.Host(), WriteFailureReason(db, error));
        todo = QStringLiteral("Bitte lassen Sie den Verwalter des Servers dessen Ordner für temporäre Dateien prüfen.");
    }
    ShowMsg(QStringLiteral("%1 wurde nicht gespeichert: %2; %3 %4").arg(WriteSubject(write), cause, without, todo));
}

}  // namespace intentimpl
