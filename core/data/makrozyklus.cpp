#include "makrozyklus.h"

#include "inifile.h"
#include "konst.h"
#include "intent.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"
#include "windows1252.h"

#include <QDir>
#include <QSaveFile>

const QString AwspMazSection = QStringLiteral("awsp_maz");
const QString UserListMaz = QStringLiteral("admin;qez;zentrale");

namespace {

QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

// sex 0 is the men's cycle; anything else, NULL included, the women's
QString sexName(const QString& sex)
{
    return SexNames.value(sex == QLatin1String("0") ? 0 : 1);
}

// "NULL" for an empty or non-numeric value, else the whole number.
QString zahlOderNull(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QString::number(qint64(v)) : QStringLiteral("NULL");
}

QString stempel(const TMysqlObj& db)
{
    return QStringLiteral("del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=") + q(db.User());
}

// One "REPLACE <table> VALUES (...)" per row of the query, values in the
// column order of SELECT *: korrektur2 becomes the receiver's NOW(), an
// empty value NULL, every other value is escaped in double quotes, so a
// remark with quotes or line breaks stays one line.
void tabelleSchreiben(TMysqlObj& db, const QString& sql, const QString& table, QStringList& zeilen)
{
    db.Query(sql);
    while (db.Next()) {
        QStringList werte;
        for (int i = 0; i < db.Columns().size(); ++i) {
            const QString v = db.Field(i + 1);
            if (db.Columns().at(i) == QLatin1String("korrektur2"))
                werte << QStringLiteral("NOW()");
            else if (v.isEmpty())
                werte << QStringLiteral("NULL");
            else
                werte << q(v);
        }
        zeilen << QStringLiteral("REPLACE ") + table + QStringLiteral(" VALUES (") + werte.join(QLatin1Char(','))
                + QLatin1Char(')');
    }
}

// The rows von, bis, bez, id (and sex) of the connection's result as list
// entries "<von week> - <bis week> <bez>", with " (<Männer|Frauen>)" when
// the sex is asked for.
QList<TMazEintrag> mazEintraege(TMysqlObj& db)
{
    QList<TMazEintrag> liste;
    while (db.Next())
        liste.append({TMysqlObj::SqlToWeek(db.Field(1)) + QStringLiteral(" - ") + TMysqlObj::SqlToWeek(db.Field(2))
                          + QLatin1Char(' ') + db.Field(3) + QStringLiteral(" (") + sexName(db.Field(5)) + QLatin1Char(')'),
                      db.Field(4)});
    return liste;
}

} // namespace

// --- the choice of a plan --------------------------------------------------------

TAwspMaz ReadAwspMaz(const TIniFile* ini)
{
    TAwspMaz w;
    if (ini) {
        w.spid = ini->ReadString(AwspMazSection, QStringLiteral("spid"), QString());
        w.mazid = ini->ReadString(AwspMazSection, QStringLiteral("mazid"), QString());
    }
    return w;
}

void WriteAwspMaz(TIniFile* ini, const TAwspMaz& wahl)
{
    if (!ini)
        return;
    ini->WriteString(AwspMazSection, QStringLiteral("spid"), wahl.spid);
    ini->WriteString(AwspMazSection, QStringLiteral("mazid"), wahl.mazid);
}

QList<TSportlerMaz> SportlerMazZyklen(TMysqlObj& db, const QString& spid)
{
    QList<TSportlerMaz> zyklen;
    db.Query(QStringLiteral("SELECT von,bis,bez,sex,maz.id FROM maz LEFT JOIN maz_sp ON (maz.id=maz_sp.mazid AND "
                            "maz_sp.del=\"N\") WHERE spid=")
             + q(spid) + QStringLiteral(" ORDER BY bis DESC"));
    if (!db.LastError().isEmpty())
        return zyklen;
    while (db.Next())
        zyklen.append({db.Field(5), db.Field(1), db.Field(2), db.Field(3), StrToIntDef(db.Field(4), -1)});
    return zyklen;
}

QList<TMazEintrag> SportlerMazListe(TMysqlObj& db, const QString& spid)
{
    QList<TMazEintrag> liste;
    for (const TSportlerMaz& m : SportlerMazZyklen(db, spid))
        liste.append({TMysqlObj::SqlToWeek(m.Von) + QStringLiteral(" - ") + TMysqlObj::SqlToWeek(m.Bis) + QLatin1Char(' ')
                          + m.Bez,
                      m.Id});
    return liste;
}

QList<TMazEintrag> RahmenMazListe(TMysqlObj& db)
{
    db.Query(QStringLiteral("SELECT DISTINCT von,bis,bez,maz.id,sex FROM maz LEFT JOIN ueb ON (maz.id=ueb.spid AND "
                            "spi=\"S\" AND maz.del=\"N\" AND ueb.del=\"N\") WHERE spid IS NOT NULL ORDER BY bis DESC"));
    return mazEintraege(db);
}

QList<TMazEintrag> VorlageMazListe(TMysqlObj& db, const QString& spid)
{
    db.Query(QStringLiteral("SELECT von,bis,bez,maz.id,sex FROM maz LEFT JOIN maz_sp ON (maz.id=maz_sp.mazid) WHERE "
                            "spid=")
             + q(spid) + QStringLiteral(" AND maz.del=\"N\" AND maz_sp.del=\"N\" ORDER BY bis DESC"));
    return mazEintraege(db);
}

// --- the cycles ---------------------------------------------------------------

bool MazPrivileged(const QString& login)
{
    return InList(UserListMaz, login);
}

QStringList MazListe(TMysqlObj& db)
{
    QStringList items;
    db.Query(QStringLiteral("SELECT bis,bez,kbez,sex,id FROM maz WHERE del=\"N\" ORDER BY bis DESC"));
    while (db.Next())
        items << QStringLiteral("#L") + TMysqlObj::SqlToWeek(db.Field(1)) + QStringLiteral("#L") + db.Field(2)
                + QStringLiteral("#L") + db.Field(3) + QStringLiteral("#L") + sexName(db.Field(4))
                + QStringLiteral("#I") + db.Field(5);
    return items;
}

void MazLoeschen(TMysqlObj& db, const QString& mazid)
{
    if (mazid.isEmpty())
        return;
    // four tables as one write (intent): a crash leaves the macrocycle
    // whole or removed, never its athletes gone and itself still listed
    RunAsOne(db, TWrite::MacrocycleRemoval, {QStringLiteral("UPDATE maz_sp SET ") + stempel(db) + QStringLiteral(" WHERE mazid=") + q(mazid),
                  QStringLiteral("UPDATE wo SET ") + stempel(db) + QStringLiteral(" WHERE spid=") + q(mazid),
                  QStringLiteral("UPDATE ueb SET ") + stempel(db) + QStringLiteral(" WHERE spid=") + q(mazid),
                  QStringLiteral("UPDATE maz SET ") + stempel(db) + QStringLiteral(" WHERE id=") + q(mazid)});
}

bool MazSchreiben(TMysqlObj& db, const QString& id, const QString& setList, bool neu)
{
    if (neu)
        db.Query(QStringLiteral("INSERT maz SET ") + setList);
    else
        db.Query(QStringLiteral("UPDATE maz SET ") + setList + QStringLiteral(" WHERE id=") + q(id));
    return db.LastError().isEmpty();
}

QString MazBez(TMysqlObj& db, const QString& mazid)
{
    return db.QueryValue(QStringLiteral("SELECT bez FROM maz WHERE id=") + q(mazid));
}

QPair<QString, QString> MazVonBis(TMysqlObj& db, const QString& mazid)
{
    db.Query(QStringLiteral("SELECT von,bis FROM maz WHERE id=") + q(mazid));
    if (!db.LastError().isEmpty() || !db.Next())
        return {};
    return {db.Field(1), db.Field(2)};
}

// --- the athletes of a cycle -----------------------------------------------------

QStringList MazSpListe(TMysqlObj& db, const QString& mazid)
{
    QStringList items;
    db.Query(QStringLiteral("SELECT name,vorname,gew,FLOOR(ziel_rei/10) as ziel_rei,FLOOR(ziel_sto/10) as ziel_sto,"
                            "FLOOR(wk_rei/10) as wk_rei,FLOOR(wk_sto/10) as wk_sto,auswahl,maz_sp.spid FROM maz_sp "
                            "LEFT JOIN sp ON (maz_sp.spid=sp.spid) WHERE maz_sp.del=\"N\" AND mazid=")
             + q(mazid) + QStringLiteral(" ORDER BY gew"));
    while (db.Next()) {
        QString item = QStringLiteral("#L") + db.Field(1) + QStringLiteral(", ") + db.Field(2) + QStringLiteral("#Z")
            + db.Field(3) + QStringLiteral("kg");
        for (int i = 4; i <= 8; ++i)
            item += QStringLiteral("#Z") + db.Field(i);
        items << item + QStringLiteral("#I") + db.Field(9);
    }
    return items;
}

void MazSpAbfragen(TMysqlObj& db, const QString& mazid, const QString& spid)
{
    db.Query(QStringLiteral("SELECT * FROM maz_sp WHERE mazid=") + q(mazid) + QStringLiteral(" AND spid=") + q(spid));
}

bool MazSpSpeichern(TMysqlObj& db, const QString& setList)
{
    // An update of the existing row rather than REPLACE: REPLACE writes the
    // whole row and would drop the ITP remark bem, which is not in the list.
    const QString set = setList + QStringLiteral(",del=\"N\"");
    db.Query(QStringLiteral("INSERT maz_sp SET ") + set + QStringLiteral(" ON DUPLICATE KEY UPDATE ") + set);
    return db.LastError().isEmpty();
}

void MazSpLoeschen(TMysqlObj& db, const QString& mazid, const QString& spid)
{
    db.Query(QStringLiteral("UPDATE maz_sp SET del=\"Y\",korrektur=NOW(),korrektur2=NOW() WHERE mazid=") + q(mazid)
             + QStringLiteral(" AND spid=") + q(spid.isEmpty() ? mazid : spid));
}

QStringList MazUebernahme(TMysqlObj& db, TMysqlObj& db2, const QString& mazid)
{
    QStringList uebernommen;
    db.Query(QStringLiteral("SELECT bis,sex FROM maz WHERE id=") + q(mazid));
    if (!db.Next())
        return uebernommen;
    const QString bis = db.Field(1);
    const QString sex = db.Field(2);
    // a cycle without sex matches no athlete; its statement would not even parse
    if (bis.isEmpty() || sex.isEmpty())
        return uebernommen;
    const QString next = db.QueryValue(QStringLiteral("SELECT DATE_ADD(") + q(bis) + QStringLiteral(",INTERVAL +7 DAY)"));

    QStringList kandidaten;
    db.Query(QStringLiteral("SELECT sp.spid,COUNT(bw) FROM ueb LEFT JOIN sp ON(ueb.spid=sp.spid) LEFT JOIN wo ON("
                            "ueb.spid=wo.spid AND ueb.wodate=wo.wodate AND wo.del=\"N\") WHERE ueb.wodate=")
             + q(bis)
             + QStringLiteral(" AND ueb.spi=\"S\" AND ueb.del=\"N\" AND (ueb=1 OR ueb=3) AND sp.sex=")
             + QString::number(TextToInt(sex))
             + QStringLiteral(" AND wo.wklg IS NOT NULL AND wo.wklg<>\"\" AND wo.del=\"N\" GROUP BY spid "
                              "HAVING COUNT(bw)=2"));
    while (db.Next())
        kandidaten << db.Field(1);

    QStringList writes, kandidatenNeu;
    for (const QString& spid : kandidaten) {
        if (db2.QueryInt(QStringLiteral("SELECT COUNT(*) FROM ueb WHERE spid=") + q(spid) + QStringLiteral(" AND wodate=")
                         + q(next)
                         + QStringLiteral(" AND ueb.spi=\"S\" AND ueb.del=\"N\" AND (ueb=1 OR ueb=3) AND bw>0"))
            != 0)
            continue;
        // the latest live competition: a deleted record's weight is no
        // weight the athlete had
        const QString gew = zahlOderNull(db2.QueryValue(
            QStringLiteral("SELECT IF((gew IS NULL OR gew=\"\"),\"NULL\",ROUND(gew/100)) FROM wk WHERE spid=") + q(spid)
            + QStringLiteral(" AND del=\"N\" ORDER BY datum DESC LIMIT 1")));
        const auto ziel = [&](int ueb) {
            return zahlOderNull(db2.QueryValue(QStringLiteral("SELECT bw FROM ueb WHERE spid=") + q(spid)
                                               + QStringLiteral(" AND wodate=") + q(bis) + QStringLiteral(" AND ueb=")
                                               + QString::number(ueb) + QStringLiteral(" AND spi=\"S\" AND del=\"N\"")));
        };
        const QString set = QStringLiteral("mazid=") + q(mazid) + QStringLiteral(",spid=") + q(spid)
            + QStringLiteral(",del=\"N\",korrektur=NOW(),korrektur2=NOW(),user=") + q(db2.User()) + QStringLiteral(",gew=")
            + gew + QStringLiteral(",ziel_rei=") + ziel(1) + QStringLiteral(",ziel_sto=") + ziel(3)
            + QStringLiteral(",wk_rei=NULL,wk_sto=NULL,auswahl=\"Y\"");
        writes << QStringLiteral("INSERT maz_sp SET ") + set + QStringLiteral(" ON DUPLICATE KEY UPDATE ") + set;
        kandidatenNeu << spid;
    }
    // one write (intent): a crash takes over all of them or none; each
    // statement sets the row to given values, so running it again is harmless
    if (RunAsOne(db2, TWrite::MacrocycleTakeover, writes))
        uebernommen = kandidatenNeu;
    return uebernommen;
}

// --- the macrocycle file ------------------------------------------------------

QStringList MazExportZeilen(TMysqlObj& db, const QString& mazid)
{
    QStringList z;
    const QString id = q(mazid);
    tabelleSchreiben(db, QStringLiteral("SELECT * FROM maz WHERE id=") + id, QStringLiteral("maz"), z);
    tabelleSchreiben(db, QStringLiteral("SELECT * FROM maz_sp WHERE del=\"N\" AND mazid=") + id, QStringLiteral("maz_sp"), z);
    // at the receiver: drop the cycle's athlete rows whose athlete is not a
    // live athlete there, but keep the framework row
    z << QStringLiteral("DELETE maz_sp FROM maz_sp LEFT JOIN sp ON (maz_sp.del=\"N\" AND sp.del=\"N\" AND "
                        "maz_sp.spid=sp.spid) WHERE mazid=")
            + id + QStringLiteral(" AND mazid<>maz_sp.spid AND sp.spid is NULL");
    // framework targets deleted at the source end up deleted at the receiver
    z << QStringLiteral("UPDATE ueb SET ") + stempel(db) + QStringLiteral(" WHERE spid=") + id;
    tabelleSchreiben(db, QStringLiteral("SELECT * FROM wo WHERE spid=") + id + QStringLiteral(" AND del=\"N\""),
                     QStringLiteral("wo"), z);
    tabelleSchreiben(db, QStringLiteral("SELECT * FROM ueb WHERE spid=") + id + QStringLiteral(" AND del=\"N\""),
                     QStringLiteral("ueb"), z);
    tabelleSchreiben(db, QStringLiteral("SELECT * FROM te_ueb WHERE spid=") + id + QStringLiteral(" AND del=\"N\""),
                     QStringLiteral("te_ueb"), z);
    return z;
}

QString MazExportDatei(const QString& ordner, const QString& name)
{
    QString n = name.trimmed();
    // the name is a file name, never a path: its separators cannot lead out
    // of the chosen folder
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    n.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (n.isEmpty() || ordner.trimmed().isEmpty())
        return QString();
    return QDir(ordner.trimmed()).filePath(n + QStringLiteral(".maz"));
}

bool MazExportSchreiben(TMysqlObj& db, const QString& mazid, const QString& datei)
{
    if (datei.isEmpty())
        return false;
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // the database's own code page: Latin-1 would turn „ “ – € into '?',
    // and the receiver would store the '?'
    for (const QString& zeile : MazExportZeilen(db, mazid)) {
        f.write(ToWindows1252(zeile));
        f.write("\r\n");
    }
    return f.commit();
}

QString MazExportTitel(TMysqlObj& db, const QString& mazid)
{
    return db.QueryValue(QStringLiteral("SELECT CONCAT(bez,\" (\",IF(sex=0,\"Männer\",\"Frauen\"),\")\") FROM maz WHERE id=")
                         + q(mazid));
}

QString MazExportName(TMysqlObj& db, const QString& mazid)
{
    return db.QueryValue(QStringLiteral("SELECT CONCAT(bez,\" \",IF(sex=0,\"Männer\",\"Frauen\")) FROM maz WHERE id=")
                         + q(mazid));
}
