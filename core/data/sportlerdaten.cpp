/*
 * Builds and runs the SQL statements of the athlete windows on one TMysqlObj connection and reads
 * results row by row through Next and the 1-based Field. AthleteTables is the one list of
 * athlete-keyed tables: AthleteIdRefusal checks it before AddAthlete or RenameAndSaveAthlete
 * writes anything, and renaming and removal pass their per-table statements to RunAsOne so each
 * runs as one write. QueryAthlete and QueryAthleteInfo only leave a result on the connection for
 * the caller's binding, so no other query may run on db before it is read. Single information
 * records are marked deleted, while RemoveAthlete deletes every row of the athlete.
 */
#include "sportlerdaten.h"

#include "intent.h"
#include "message.h"
#include "mysqlobj.h"

#include <QHash>

QString MakeSpid(const QString& name, const QString& vorname)
{
    // Only ASCII A to Z are shifted, by the fixed distance 'a'-'A'; unlike QString::toLower,
    // letters such as 'Ä' stay as typed, so "Müller","Änne" gives "müller_Änne".
    const auto lower = [](QString s) {
        for (QChar& c : s)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + ('a' - 'A'));
        return s;
    };
    // '#' marks the segments of the athlete lists' items: an id holding one
    // would be read back cut and open an empty record
    QString id = lower(name) + QLatin1Char('_') + lower(vorname);
    // The '#' is dropped after joining, so "a#b","c" gives "ab_c".
    return id.remove(QLatin1Char('#'));
}

const QStringList& AthleteTables()
{
    // The order is relied on elsewhere: sp must stay first, because AthleteIdRefusal reads column
    // 1 as "another athlete holds the id" and RemoveAthlete walks the list backwards to delete sp
    // last.
    static const QStringList tables = {QStringLiteral("sp"), QStringLiteral("maz_sp"), QStringLiteral("spinfo"),
                                       QStringLiteral("te"), QStringLiteral("te_ueb"), QStringLiteral("ueb"),
                                       QStringLiteral("wk"), QStringLiteral("wo")};
    return tables;
}

QStringList AthleteListItems(TMysqlObj& db)
{
    QStringList items;
    // Field is 1-based: Field(1) is name, Field(3) the spid that follows "#I".
    db.Query(QStringLiteral("SELECT name,vorname,spid FROM sp WHERE del=\"N\" ORDER BY name,vorname"));
    while (db.Next())
        items << QStringLiteral("#L") + db.Field(1) + QStringLiteral("#L") + db.Field(2) + QStringLiteral("#I")
                + db.Field(3);
    return items;
}

QList<QPair<QString, QString>> LiveAthletes(TMysqlObj& db)
{
    QList<QPair<QString, QString>> items;
    db.Query(QStringLiteral("SELECT CONCAT(name,\", \",vorname) as spname,spid FROM sp WHERE del=\"N\" ORDER BY name,vorname"));
    // A failed query ends the loop before the first row, so the result is an empty list.
    while (db.LastError().isEmpty() && db.Next())
        items.append({db.FieldByName(QStringLiteral("spname")), db.Field(2)});
    return items;
}

QList<QPair<QString, QString>> SquadAthletes(TMysqlObj& db, const QString& label, const QString& code,
                                             const QString& sex)
{
    // Without a code there is no squad to filter by, so every live athlete is listed.
    if (code.isEmpty())
        return LiveAthletes(db);
    // the sex is a number; anything else in the file filters nothing out
    QString sexCondition;
    bool ok = false;
    // The sex is trimmed before parsing, so " 1 " gives " AND sex=1 "; "x" fails to parse and
    // gives " AND sex=-1 ", while an empty sex adds no condition.
    const int s = sex.trimmed().toInt(&ok);
    if (!sex.isEmpty())
        sexCondition = QStringLiteral(" AND sex=%1 ").arg(ok ? s : -1);
    QList<QPair<QString, QString>> items;
    // Only records still open (bis NULL) and not deleted count; ordering by sex first groups the
    // sexes when none is given.
    db.Query(QStringLiteral("SELECT CONCAT(name,\", \",vorname) as spname,sp.spid FROM spinfo LEFT JOIN sp ON "
                            "(spinfo.spid=sp.spid) WHERE info_text LIKE\"%1\" AND art=\"%2\" %3AND bis is NULL "
                            "AND spinfo.del=\"N\" ORDER BY sex,name,vorname")
                 .arg(TMysqlObj::Escape(label), TMysqlObj::Escape(code), sexCondition));
    while (db.LastError().isEmpty() && db.Next())
        items.append({db.FieldByName(QStringLiteral("spname")), db.Field(2)});
    return items;
}

QString AthleteSurname(TMysqlObj& db, const QString& spid)
{
    return db.QueryValue(QStringLiteral("SELECT name FROM sp WHERE spid=") + TMysqlObj::Quote(spid));
}

QString AthleteFullName(TMysqlObj& db, const QString& spid)
{
    return db.QueryValue(QStringLiteral("SELECT CONCAT(name,\", \",vorname) FROM sp WHERE spid=") + TMysqlObj::Quote(spid));
}

void QueryAthlete(TMysqlObj& db, const QString& spid)
{
    // Selects every column of the row and leaves the result on the connection for the caller to
    // read.
    db.Query(QStringLiteral("SELECT * FROM sp WHERE spid=") + TMysqlObj::Quote(spid));
}

bool SaveAthlete(TMysqlObj& db, const QString& setList)
{
    // REPLACE writes a new row or overwrites the row with the same key; success is judged only by
    // an empty LastError.
    db.Query(QStringLiteral("REPLACE sp SET ") + setList);
    return db.LastError().isEmpty();
}

QString AthleteIdRefusal(TMysqlObj& db, const QString& oldId, const QString& newId)
{
    // what each table holds, as the coach calls it
    static const QHash<QString, QString> kWhat = {
        {QStringLiteral("maz_sp"), QStringLiteral("Makrozyklen")},
        {QStringLiteral("spinfo"), QStringLiteral("Informationen")},
        {QStringLiteral("te"), QStringLiteral("Trainingseinheiten")},
        {QStringLiteral("te_ueb"), QStringLiteral("Übungen der Trainingseinheiten")},
        {QStringLiteral("ueb"), QStringLiteral("Wochenziele")},
        {QStringLiteral("wk"), QStringLiteral("Wettkämpfe")},
        {QStringLiteral("wo"), QStringLiteral("Wochen")},
    };
    // one look at every table: rows under the new id that are not the
    // athlete's own (the server compares ids as it compares keys; a new
    // athlete has none, and no id is empty)
    const QString mine = QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(newId) + QStringLiteral(" AND spid<>")
        + TMysqlObj::Quote(oldId) + QLatin1Char(')');
    // Each EXISTS gives 0 or 1, so the query returns one row of eight columns in AthleteTables
    // order, e.g. "SELECT EXISTS(SELECT 1 FROM sp WHERE spid=... AND spid<>...),EXISTS(... maz_sp
    // ...),...". When newId equals oldId the condition never holds, so keeping the id is never
    // refused.
    QStringList exists;
    for (const QString& t : AthleteTables())
        exists << QStringLiteral("EXISTS(SELECT 1 FROM ") + t + mine;
    db.Query(QStringLiteral("SELECT ") + exists.join(QLatin1Char(',')));
    if (!db.LastError().isEmpty())
        return QStringLiteral("Die Daten unter der Kennung \"") + newId
            + QStringLiteral("\" konnten nicht geprüft werden. Es wurde nichts geändert!!!");
    // No row means nothing could be found, so nothing stands in the way.
    if (!db.Next())
        return QString();
    QStringList held;
    // Column i+1 belongs to table i; a hit in sp returns at once, the others are collected, so
    // hits in te and wk give "(Trainingseinheiten, Wettkämpfe)".
    for (int i = 0; i < AthleteTables().size(); ++i) {
        if (db.FieldInt(i + 1) == 0)
            continue;
        if (i == 0)
            return QStringLiteral("Ein Sportler mit der Kennung \"") + newId
                + QStringLiteral("\" existiert bereits. Es wurde nichts geändert!!!");
        // A table without a label in kWhat is named by its table name.
        held << kWhat.value(AthleteTables().at(i), AthleteTables().at(i));
    }
    if (held.isEmpty())
        return QString();
    return QStringLiteral("Unter der Kennung \"") + newId + QStringLiteral("\" sind bereits Daten gespeichert (")
        + held.join(QStringLiteral(", ")) + QStringLiteral("), aber kein Sportler. Der Sportler wurde nicht ")
        + (oldId.isEmpty() ? QStringLiteral("hinzugefügt") : QStringLiteral("umbenannt"))
        + QStringLiteral("; es wurde nichts geändert!!!");
}

bool AddAthlete(TMysqlObj& db, const QString& spid, const QString& setList)
{
    // An empty oldId counts every row stored under spid as a conflict, since a new athlete owns
    // none.
    const QString refusal = AthleteIdRefusal(db, QString(), spid);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal);
        return false;
    }
    return SaveAthlete(db, setList);
}

namespace {

// One UPDATE per athlete table, sp included, each stamping both correction times and the user.
QStringList renameStatements(const QString& oldId, const QString& newId, const QString& user)
{
    QStringList writes;
    for (const QString& table : AthleteTables())
        writes << QStringLiteral("UPDATE ") + table + QStringLiteral(" SET spid=") + TMysqlObj::Quote(newId)
                + QStringLiteral(",korrektur=NOW(),korrektur2=NOW(),user=") + TMysqlObj::Quote(user)
                + QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(oldId);
    return writes;
}

}  // namespace

// Renaming and removing touch eight tables: each runs as one write
// (intent), so a crash leaves the athlete whole under one id.
bool RenameAndSaveAthlete(TMysqlObj& db, const QString& oldId, const QString& newId, const QString& user,
                          const QString& setList)
{
    // rows already under the new id would meet the moved ones: the move
    // is refused before anything is written
    const QString refusal = AthleteIdRefusal(db, oldId, newId);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal);
        return false;
    }
    // The moves run first and the REPLACE last: by then the UPDATE of sp has put the athlete's row
    // under newId, so the REPLACE overwrites it with the window's values. The "+" binds before
    // "<<", so exactly one statement is appended.
    return RunAsOne(db, TWrite::Rename, renameStatements(oldId, newId, user) << QStringLiteral("REPLACE sp SET ") + setList);
}

void RemoveAthlete(TMysqlObj& db, const QString& spid)
{
    // the athlete's own row goes last, so a removal that failed half way
    // still shows the athlete to remove again
    QStringList writes;
    const QStringList& tables = AthleteTables();
    for (auto t = tables.crbegin(); t != tables.crend(); ++t)
        writes << QStringLiteral("DELETE FROM ") + *t + QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(spid);
    RunAsOne(db, TWrite::Removal, writes);
}

QStringList AthleteInfoLines(TMysqlObj& db, const QString& spid, const QString& art)
{
    QStringList lines;
    // IFNULL drops the "-end" part when bis is NULL, leaving the line ending in the text and one
    // space.
    db.Query(QStringLiteral("SELECT CONCAT(DATE_FORMAT(von,\"%d.%m.%Y\"),\"  \",info_text,\" \","
                            "IFNULL(CONCAT(\"-\",DATE_FORMAT(bis,\"%d.%m.%Y\")),\"\")) FROM spinfo WHERE spid=")
             + TMysqlObj::Quote(spid) + QStringLiteral(" AND art=") + TMysqlObj::Quote(art)
             + QStringLiteral(" AND del=\"N\" ORDER BY von DESC"));
    while (db.Next())
        lines << db.Field(1);
    return lines;
}

QStringList AthleteInfoItems(TMysqlObj& db, const QString& spid, const QString& art)
{
    QStringList items;
    // The third column, von as the raw SQL date, becomes the item's id, which QueryAthleteInfo and
    // RemoveAthleteInfo take as their von.
    db.Query(QStringLiteral("SELECT CONCAT(DATE_FORMAT(von,\"%d.%m.%Y\"),IFNULL(CONCAT(\" - \","
                            "DATE_FORMAT(bis,\"%d.%m.%Y\")),\"\")),info_text,von FROM spinfo WHERE spid=")
             + TMysqlObj::Quote(spid) + QStringLiteral(" AND art=") + TMysqlObj::Quote(art)
             + QStringLiteral(" AND del=\"N\" ORDER BY von DESC"));
    while (db.Next())
        items << QStringLiteral("#L") + db.Field(1) + QStringLiteral("#L") + db.Field(2) + QStringLiteral("#I")
                + db.Field(3);
    return items;
}

void QueryAthleteInfo(TMysqlObj& db, const QString& spid, const QString& art, const QString& von)
{
    // Reads the record whatever its del flag.
    db.Query(QStringLiteral("SELECT * FROM spinfo WHERE spid=") + TMysqlObj::Quote(spid) + QStringLiteral(" AND art=")
             + TMysqlObj::Quote(art) + QStringLiteral(" AND von=") + TMysqlObj::Quote(von));
}

void SaveAthleteInfo(TMysqlObj& db, const QString& setList)
{
    // Runs the REPLACE without reporting whether the server took it, unlike SaveAthlete.
    db.Query(QStringLiteral("REPLACE spinfo SET ") + setList);
}

void RemoveAthleteInfo(TMysqlObj& db, const QString& spid, const QString& art, const QString& von)
{
    // Only del and korrektur change; the row stays under its spid, art and von.
    db.Query(QStringLiteral("UPDATE spinfo SET del=\"Y\",korrektur=NULL WHERE spid=") + TMysqlObj::Quote(spid)
             + QStringLiteral(" AND art=") + TMysqlObj::Quote(art) + QStringLiteral(" AND von=")
             + TMysqlObj::Quote(von));
}

int ServerYear(TMysqlObj& db)
{
    // The year comes from the server's clock, not the local machine's.
    return db.QueryInt(QStringLiteral("SELECT DATE_FORMAT(NOW(),\"%Y\")"));
}
