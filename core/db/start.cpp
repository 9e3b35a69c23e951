#include "start.h"

#include "inifile.h"
#include "intent.h"
#include "mysqlobj.h"
#include "files.h"
#include "repair.h"
#include "storage.h"

#include <QFileInfo>

const QString UserListA = QStringLiteral("admin;qez;zentrale");
const QString UserListB = QStringLiteral("admin;qez;zentrale;bt;abt;wiss;diagnostik;trainer");
const QString DatabaseName = QStringLiteral("zudevivid");
const QString InstituteTown = QStringLiteral("Leipzig");

TLogin ReadLogin(const TIniFile* ini)
{
    TLogin login;
    if (ini) {
        const QString section = QStringLiteral("Login");
        login.Host = ini->ReadString(section, QStringLiteral("Host"), login.Host);
        login.User = ini->ReadString(section, QStringLiteral("User"), QString());
        login.Password = ini->ReadString(section, QStringLiteral("Password"), QString());
    }
    return login;
}

QString MainCaption()
{
    return QStringLiteral("Trainingsanalyse Gewichtheben des Xelt & Qez") + QLatin1Char(' ')
        + InstituteTown + QStringLiteral(" Version 2.70");
}

void PrepareTables(TMysqlObj& db, const std::function<void(const QString&, qint64, qint64)>& progress)
{
    // a remote server keeps its tables itself
    if (db.Embedded()) {
        // a damaged table first: a conversion copies what it reads
        RepairCrashedTables(db);
        ConvertTables(db, progress);
    }
    CompletePendingWrites(db);
}

bool UpgradeIndex(TMysqlObj& db, const std::function<void(const QString&, const QString&, bool)>& info)
{
    db.Query(QStringLiteral("SHOW INDEX FROM sp"));
    if (!db.LastError().isEmpty())
        return false;
    while (db.Next())
        if (db.FieldByName(QStringLiteral("key_name")).toUpper() == QLatin1String("SPIDKORR2"))
            return false;
    if (info)
        info(QStringLiteral("Bitte Geduld!"), QStringLiteral("Datenstruktur wird geändert!"), true);
    for (const char* table : {"sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"})
        db.Query(QStringLiteral("ALTER TABLE `%1` ADD INDEX `spidkorr2`( `spid` , `korrektur2` )")
                     .arg(QLatin1String(table)));
    if (info)
        info(QString(), QString(), false);
    return true;
}

namespace {

// The count of te_ueb rows without user reads the whole table, which takes
// seconds on a large database and would run at every start and after every
// closed window. After a count that found none, a mark is kept in the
// configuration file: the table (host, database, creation, rows, size) and
// the server's time before the count. While the table is that table and its
// last change is older than the mark, no row can have changed since, and
// the count is skipped, after a restart too.
//
// A crash-safe table writes its changes to its files only when it is closed
// or flushed, and its change time follows its files: it is flushed first,
// so that a change still held in the server's memory shows. Times are read
// in UTC, so that the hour repeated in autumn cannot make a later change
// look older than the mark.
const QString kMarkSection = QStringLiteral("Aktivierung");
const QString kMarkKey = QStringLiteral("te_ueb_ohne_leeren_user");

struct TTableState {
    QString identity;     // empty when the table or its change time is unknown
    qint64 changed = -1;  // seconds since 1970, UTC
    qint64 now = -1;
};

TTableState teUebState(TMysqlObj& db)
{
    TTableState state;
    const bool show = db.ShowErrors();
    // a remote login may not flush; its table is then not trusted
    db.SetShowErrors(false);
    // The flush waits for every statement another connection runs on te_ueb
    // (a report being built, a transfer); the window that was activated
    // would hang that long. Busy, the table is counted instead.
    db.Query(QStringLiteral("SET @lom_lock_wait=@@session.lock_wait_timeout,lock_wait_timeout=0"));
    const bool noWait = db.LastError().isEmpty();
    db.Query(QStringLiteral("FLUSH TABLES te_ueb"));
    const bool flushed = noWait && db.LastError().isEmpty();
    if (noWait)
        db.Query(QStringLiteral("SET lock_wait_timeout=@lom_lock_wait"));
    db.Query(QStringLiteral("SET @lom_time_zone=@@session.time_zone,time_zone=\"+00:00\""));
    const bool utc = db.LastError().isEmpty();
    if (flushed && utc) {
        db.Query(QStringLiteral("SELECT UNIX_TIMESTAMP(update_time),UNIX_TIMESTAMP(create_time),table_rows,"
                                "data_length,UNIX_TIMESTAMP() FROM information_schema.tables WHERE "
                                "table_schema=DATABASE() AND table_name=\"te_ueb\""));
        if (db.LastError().isEmpty() && db.Next() && !db.Field(1).isEmpty() && !db.Field(2).isEmpty()) {
            state.changed = db.Field(1).toLongLong();
            state.now = db.Field(5).toLongLong();
            state.identity = db.Host().toLower() + QLatin1Char('|') + db.Database() + QLatin1Char('|') + db.Field(2)
                + QLatin1Char('|') + db.Field(3) + QLatin1Char('|') + db.Field(4);
        }
    }
    if (utc)
        db.Query(QStringLiteral("SET time_zone=@lom_time_zone"));
    db.SetShowErrors(show);
    return state;
}

}  // namespace

bool FillUserTags(TMysqlObj& db, TIniFile* marks)
{
    const TTableState state = teUebState(db);
    if (marks && !state.identity.isEmpty()) {
        const QString mark = marks->ReadString(kMarkSection, kMarkKey, QString());
        const int bar = int(mark.lastIndexOf(QLatin1Char('|')));
        bool ok = false;
        const qint64 markTime = mark.mid(bar + 1).toLongLong(&ok);
        if (bar > 0 && ok && mark.left(bar) == state.identity && state.changed < markTime)
            return false;
    }
    if (db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM te_ueb WHERE user is NULL or user=\"\"")) <= 0) {
        // the time of the look, taken before the count: a change in the same
        // second is not older than the mark
        if (marks && !state.identity.isEmpty() && db.LastError().isEmpty())
            marks->WriteString(kMarkSection, kMarkKey, state.identity + QLatin1Char('|') + QString::number(state.now));
        return false;
    }
    if (marks)
        marks->DeleteKey(kMarkSection, kMarkKey);
    for (const char* table : {"maz", "maz_sp", "sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo", "user_login"})
        db.Query(QStringLiteral("UPDATE %1 SET user=\"Qez\" WHERE user is NULL or user=\"\"").arg(QLatin1String(table)));
    return true;
}

QStringList StartPageLines()
{
    QStringList l;
    l << QStringLiteral("<html>") << QStringLiteral("<head>") << QStringLiteral("<title>Recherche</title>")
      << QStringLiteral("<style type=\"text/css\">");
    if (QFileInfo::exists(WorkDir() + QStringLiteral("grafik/hintergrund.jpg")))
        l << QStringLiteral("  body {FONT-FAMILY: Verdana;BACKGROUND-IMAGE:url(") + GrafikUrl()
                + QStringLiteral("hintergrund.jpg);") + QStringLiteral("BACKGROUND-REPEAT:no-repeat;")
                + QStringLiteral("BACKGROUND-POSITION:middle;") + QStringLiteral("BACKGROUND-POSITION:center;}");
    l << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>")
      << QStringLiteral("<TABLE height=\"100%\" width=\"100%\" border=\"0\">") << QStringLiteral("<TR>")
      << QStringLiteral("<TD>&nbsp;</TD>")
      << QStringLiteral("<TD align=\"right\" valign=\"bottom\"><IMG src=\"") + GrafikUrl()
            + QStringLiteral("xelt.gif\" width=\"100\">&nbsp;&nbsp;<IMG src=\"") + GrafikUrl()
            + QStringLiteral("qez.gif\" width=\"100\"></TD>")
      << QStringLiteral("</TR>") << QStringLiteral("</TABLE>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return l;
}
