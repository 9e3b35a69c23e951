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
// most of a second on a large database and runs after every closed window.
// After a count that found none, te_ueb's table status is kept: as long as
// the status stays the same and its last change lies in a second before the
// count began, no row can have changed since, and the count is skipped.
QString cleanStatus;

QString teUebStatus(TMysqlObj& db)
{
    db.Query(QStringLiteral("SHOW TABLE STATUS LIKE \"te_ueb\""));
    if (!db.Next())
        return QString();
    const QString changed = db.FieldByName(QStringLiteral("update_time"));
    if (changed.isEmpty())
        return QString();  // an engine that keeps no change time
    return db.Host() + QLatin1Char('|') + db.Database() + QLatin1Char('|') + db.FieldByName(QStringLiteral("rows"))
        + QLatin1Char('|') + db.FieldByName(QStringLiteral("data_length")) + QLatin1Char('|')
        + db.FieldByName(QStringLiteral("create_time")) + QLatin1Char('|') + changed;
}

}  // namespace

bool FillUserTags(TMysqlObj& db)
{
    const QString status = teUebStatus(db);
    if (!status.isEmpty() && status == cleanStatus)
        return false;
    cleanStatus.clear();
    const QString countStart = db.QueryValue(QStringLiteral("SELECT NOW()"));
    if (db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM te_ueb WHERE user is NULL or user=\"\"")) <= 0) {
        // status ends with the change time, in the same form as NOW()
        if (!status.isEmpty() && !countStart.isEmpty() && status.section(QLatin1Char('|'), -1) < countStart)
            cleanStatus = status;
        return false;
    }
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
