#include "start.h"

#include "inifile.h"
#include "intent.h"
#include "mysqlobj.h"
#include "datafolder.h"
#include "files.h"
#include "message.h"
#include "repair.h"
#include "storage.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

const QString UserListA = QStringLiteral("admin;qez;zentrale");
const QString UserListB = QStringLiteral("admin;qez;zentrale;bt;abt;wiss;diagnostik;trainer");
const QString DatabaseName = QStringLiteral("zudevivid");
const QString InstituteTown = QStringLiteral("Leipzig");

TLogin ReadLogin(const TIniFile* ini)
{
    const TLogin defaults;
    if (!ini)
        return TLogin(defaults.Host(), QString(), QString(), DatabaseName);
    const QString section = QStringLiteral("Login");
    return TLogin(ini->ReadString(section, QStringLiteral("Host"), defaults.Host()),
                  ini->ReadString(section, QStringLiteral("User"), QString()),
                  ini->ReadString(section, QStringLiteral("Password"), QString()), DatabaseName);
}

QString MainCaption()
{
    return QStringLiteral("Trainingsanalyse Gewichtheben des Xelt & Qez") + QLatin1Char(' ')
        + InstituteTown + QStringLiteral(" Version 2.70");
}

void PrepareTables(TMysqlObj& db, const TTableProgress& progress)
{
    // a remote server keeps its tables itself
    if (db.Embedded()) {
        // a damaged table first: a conversion copies what it reads
        const TTablesToCheck whole = TablesChangedSinceStop(db.Database());
        const bool reads = whole.All || !whole.Tables.isEmpty();
        // the record keeps what is still to be read until it was
        if (whole.All)
            TablesToCheckAre(db.Database(), DatabaseTables(db));
        // repairs whose message the program did not live to see confirmed
        const QList<TTableRepair> unconfirmed = UnconfirmedRepairs();
        const QList<TTableRepair> repairs = RepairCrashedTables(
            db, whole.Tables, whole.All,
            [&](const QString& table, int done, int count) {
                // the check of tables closed cleanly is a moment; reading
                // whole ones takes seconds
                if (progress && reads)
                    progress(QStringLiteral("Datenbank wird geprüft: Tabelle %1").arg(table), done * 100 / qMax(1, count));
            },
            [&](const QString& table) { TableChecked(db.Database(), table); });
        // a table named by its files that the database no longer has
        for (const QString& table : whole.Tables)
            TableChecked(db.Database(), table);
        ConvertTables(db, [&](const QString& table, qint64 done, qint64 total) {
            if (progress && !table.isEmpty())
                progress(QStringLiteral("Datenbank wird umgestellt: Tabelle %1").arg(table),
                         total > 0 ? int(done * 100 / total) : 0);
        });
        if (progress)
            progress(QString(), 100);
        // Tables whose files held every change when another log was set
        // aside are repaired only to clear what that log left: with every
        // row kept that is no damage, and their copies hold nothing else.
        QList<TTableRepair> news;
        for (const TTableRepair& r : repairs) {
            if (whole.FilesHoldEverything && r.Repaired && r.RowsBefore >= 0 && r.RowsAfter == r.RowsBefore) {
                if (!r.Aside.isEmpty())
                    QDir(r.Aside).removeRecursively();
                continue;
            }
            news << r;
        }
        QStringList report;
        report << RepairReport(unconfirmed, QStringLiteral("Das Programm endete, bevor diese Meldung über reparierte "
                                                           "Tabellen bestätigt wurde:"))
               << RepairReport(news, QStringLiteral("Beim Start wurden beschädigte Tabellen gefunden und repariert:"),
                               whole.LogChangesLost);
        report.removeAll(QString());
        if (report.isEmpty())
            RepairsConfirmed();
        else {
            ShowMsg(report.join(QStringLiteral("\r\r")));
            if (MessageConfirmed())
                RepairsConfirmed();
        }
    }
    CompletePendingWrites(db);
}

namespace {

// Whether the table has the index spidkorr2; nothing when it cannot be asked.
std::optional<bool> hasSpidKorr2(TMysqlObj& db, const QString& table)
{
    db.Query(QStringLiteral("SHOW INDEX FROM `%1`").arg(table));
    if (!db.LastError().isEmpty())
        return std::nullopt;
    bool found = false;
    while (db.Next())
        found = found || db.FieldByName(QStringLiteral("key_name")).toUpper() == QLatin1String("SPIDKORR2");
    return found;
}

}  // namespace

bool UpgradeIndex(TMysqlObj& db, const std::function<void(const QString&, const QString&, bool)>& info)
{
    // sp gets the index last: while it lacks it, a table before it may still
    // lack it too, and each is looked at again (a kill, a failed statement)
    const std::optional<bool> done = hasSpidKorr2(db, QStringLiteral("sp"));
    if (!done || *done)
        return false;
    if (info)
        info(QStringLiteral("Bitte Geduld!"), QStringLiteral("Datenstruktur wird geändert!"), true);
    for (const char* name : {"spinfo", "te", "te_ueb", "ueb", "wk", "wo", "sp"}) {
        const QString table = QLatin1String(name);
        if (hasSpidKorr2(db, table) == false)
            db.Query(QStringLiteral("ALTER TABLE `%1` ADD INDEX `spidkorr2`( `spid` , `korrektur2` )").arg(table));
    }
    if (info)
        info(QString(), QString(), false);
    return true;
}

bool FillUserTags(TMysqlObj& db)
{
    // the index user answers at once; a server without it reads until the
    // first such row, or the whole table when there is none
    if (db.QueryValue(QStringLiteral("SELECT 1 FROM te_ueb WHERE user IS NULL OR user=\"\" LIMIT 1")).isEmpty())
        return false;
    // te_ueb last: while it has rows without a user, the next look runs all
    // of them again, so an end half way leaves no table untagged for good
    for (const char* table : {"maz", "maz_sp", "sp", "spinfo", "te", "ueb", "wk", "wo", "user_login", "te_ueb"})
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
