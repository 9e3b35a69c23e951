/*
 * Builds and runs the statements for training units (table te) and their exercise entries (table
 * te_ueb), keyed by athlete, week date, spi, day (tag) and unit number (te), with pos numbering a
 * unit's entries. The keys become WHERE clauses through weekCondition and unitCondition and the
 * leading VALUES columns through rowHead, so both tables start their rows the same way. Deleting
 * writes del "Y" instead of removing rows, and every read adds kLive to see only del "N". Changes
 * of several rows, closing a unit or moving an entry, go through RunAsOne as one write; single
 * rows go through send.
 */
#include "terows.h"

#include "intent.h"
#include "mysqlobj.h"

namespace {

QString textOrNull(const QString& text)
{
    // Blank or whitespace-only text becomes SQL NULL, so " " as a time is stored as NULL, never as
    // an empty string.
    return text.trimmed().isEmpty() ? QStringLiteral("NULL") : TMysqlObj::Quote(text);
}

QString weekCondition(const TWeekKey& w)
{
    return QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(w.spid) + QStringLiteral(" AND wodate=")
        + TMysqlObj::Quote(w.wodate) + QStringLiteral(" AND spi=") + TMysqlObj::Quote(w.spi);
}

QString unitCondition(const TUnitKey& k)
{
    // tag and te are integers and go in unquoted.
    return weekCondition(k.Week()) + QStringLiteral(" AND tag=") + QString::number(k.tag) + QStringLiteral(" AND te=")
        + QString::number(k.te);
}

// The columns every row of both tables begins with, in table order up to
// and including user: spid, wodate, tag, te[, pos], spi, del, korrektur,
// korrektur2, user.
QString rowHead(const TUnitKey& k, const int* pos, bool deleted, const QString& user)
{
    // pos is passed only for te_ueb rows; te rows have no such column and get a null pointer. Both
    // correction times are set to the server's NOW().
    QString s = TMysqlObj::Quote(k.spid) + QLatin1Char(',') + TMysqlObj::Quote(k.wodate) + QLatin1Char(',')
        + QString::number(k.tag) + QLatin1Char(',') + QString::number(k.te) + QLatin1Char(',');
    if (pos)
        s += QString::number(*pos) + QLatin1Char(',');
    return s + TMysqlObj::Quote(k.spi) + (deleted ? QStringLiteral(",\"Y\"") : QStringLiteral(",\"N\""))
        + QStringLiteral(",NOW(),NOW(),") + TMysqlObj::Quote(user);
}

bool send(TMysqlObj& db, const QString& sql)
{
    db.Query(sql);
    // A statement counts as done when the connection reports no error.
    return db.LastError().isEmpty();
}

// The leading space lets it follow any condition directly.
const QString kLive = QStringLiteral(" AND del=\"N\"");

}  // namespace

namespace {

QString teStatement(const TTeRow& r)
{
    return QStringLiteral("REPLACE INTO te (spid,wodate,tag,te,spi,del,korrektur,korrektur2,user,art,von,bis,bem) VALUES(")
        + rowHead(r.key, nullptr, r.deleted, r.user) + QLatin1Char(',') + TMysqlObj::IntOrNull(r.art) + QLatin1Char(',')
        + textOrNull(r.von) + QLatin1Char(',') + textOrNull(r.bis) + QLatin1Char(',') + TMysqlObj::Quote(r.bem)
        + QLatin1Char(')');
}

}  // namespace

bool WriteTe(TMysqlObj& db, const TTeRow& r)
{
    return send(db, teStatement(r));
}

bool WriteUnit(TMysqlObj& db, const TTeRow& unit, const QList<TTeUebRow>& entries)
{
    QStringList writes;
    for (const TTeUebRow& r : entries)
        writes << TeUebStatement(r);
    // The entries are written before the unit's own te row, all as one write.
    return RunAsOne(db, TWrite::UnitClose, writes << teStatement(unit));
}

QString TeUebStatement(const TTeUebRow& r)
{
    return QStringLiteral("REPLACE INTO te_ueb (spid,wodate,tag,te,pos,spi,del,korrektur,korrektur2,user,ueb,"
                          "lststbem,art,kombi) VALUES(")
        + rowHead(r.key, &r.pos, r.deleted, r.user) + QLatin1Char(',') + TMysqlObj::IntOrNull(r.ueb) + QLatin1Char(',')
        + TMysqlObj::Quote(r.lststbem) + QLatin1Char(',') + TMysqlObj::IntOrNull(r.art) + QLatin1Char(',')
        + TMysqlObj::IntOrNull(r.kombi) + QLatin1Char(')');
}

QString TeUebDeletedStatement(const TUnitKey& key, int pos, const QString& user)
{
    // The deleted row keeps its key but has no exercise, text, art or kombi; REPLACE writes it
    // whether or not a row exists there.
    return QStringLiteral("REPLACE INTO te_ueb (spid,wodate,tag,te,pos,spi,del,korrektur,korrektur2,user,ueb,"
                          "lststbem,art,kombi) VALUES(")
        + rowHead(key, &pos, true, user) + QStringLiteral(",NULL,NULL,NULL,NULL)");
}

bool WriteTeUeb(TMysqlObj& db, const TTeUebRow& r)
{
    return send(db, TeUebStatement(r));
}

bool SoftDeleteTe(TMysqlObj& db, const TUnitKey& key, const QString& user)
{
    return send(db, QStringLiteral("REPLACE INTO te (spid,wodate,tag,te,spi,del,korrektur,korrektur2,user,art,von,bis,"
                                   "bem) VALUES(")
                        + rowHead(key, nullptr, true, user) + QStringLiteral(",NULL,NULL,NULL,NULL)"));
}

bool SoftDeleteTeUeb(TMysqlObj& db, const TUnitKey& key, int pos, const QString& user)
{
    return send(db, TeUebDeletedStatement(key, pos, user));
}

bool RewriteTeUeb(TMysqlObj& db, const TUnitKey& storedKey, int storedPos, const TTeUebRow& row)
{
    QStringList writes;
    // The old position is marked deleted only when the stored key is a real one, all three numbers
    // above 0; a new entry with storedPos 0 writes only the new row. An empty lststbem means the
    // entry was cleared, so only the deletion runs.
    if (storedKey.tag > 0 && storedKey.te > 0 && storedPos > 0)
        writes << TeUebDeletedStatement(storedKey, storedPos, row.user);
    if (!row.lststbem.isEmpty())
        writes << TeUebStatement(row);
    return RunAsOne(db, TWrite::ExerciseEntry, writes);
}

QString ExerciseEntriesDeletedStatement(const TWeekKey& week, int ueb, const QString& user)
{
    // Marks every entry of exercise ueb in the whole week, on any day or unit; the statement is
    // returned so the caller can batch it.
    return QStringLiteral("UPDATE te_ueb SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=") + TMysqlObj::Quote(user)
        + weekCondition(week) + QStringLiteral(" AND ueb=") + QString::number(ueb);
}

void SoftDeleteDayZeroUnits(TMysqlObj& db, const TWeekKey& week)
{
    // Only units on day 0 of the week are marked.
    db.Query(QStringLiteral("UPDATE te SET del=\"Y\",korrektur=NOW()") + weekCondition(week) + kLive
             + QStringLiteral(" AND tag=0"));
}

bool ReadTe(TMysqlObj& db, const TUnitKey& key, TTeRow& row)
{
    db.Query(QStringLiteral("SELECT art,von,bis,bem FROM te") + unitCondition(key) + kLive);
    // Without a live row the function returns false and leaves row as it was.
    if (!db.Next())
        return false;
    // The row is reset first, so fields the query does not read take their defaults.
    row = TTeRow();
    row.key = key;
    row.art = db.Field(1);
    row.von = db.Field(2);
    row.bis = db.Field(3);
    row.bem = db.Field(4);
    return true;
}

QList<TTeRow> ReadTeRows(TMysqlObj& db, const TWeekKey& week)
{
    QList<TTeRow> rows;
    db.Query(QStringLiteral("SELECT tag,te,art,von,bis,bem FROM te") + weekCondition(week) + kLive
             + QStringLiteral(" ORDER BY tag,te"));
    while (db.Next()) {
        TTeRow r;
        // The key is the week's plus tag and te read from columns 1 and 2.
        r.key = {week.spid, week.wodate, week.spi, db.FieldInt(1), db.FieldInt(2)};
        r.art = db.Field(3);
        r.von = db.Field(4);
        r.bis = db.Field(5);
        r.bem = db.Field(6);
        rows << r;
    }
    return rows;
}

int CountUnits(TMysqlObj& db, const TWeekKey& week, int te)
{
    // Counts live units with this number across all days of the week.
    return db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM te") + weekCondition(week) + QStringLiteral(" AND te=")
                       + QString::number(te) + kLive);
}

namespace {

// where must begin with " WHERE" and bring its own ordering; the columns are read by position, so
// the SELECT list and the Field numbers must change together.
QList<TTeUebRow> readEntries(TMysqlObj& db, const QString& where, const TWeekKey& week)
{
    QList<TTeUebRow> rows;
    db.Query(QStringLiteral("SELECT tag,te,pos,ueb,lststbem,art,kombi FROM te_ueb") + where);
    while (db.Next()) {
        TTeUebRow r;
        r.key = {week.spid, week.wodate, week.spi, db.FieldInt(1), db.FieldInt(2)};
        r.pos = db.FieldInt(3);
        r.ueb = db.Field(4);
        r.lststbem = db.Field(5);
        r.art = db.Field(6);
        r.kombi = db.Field(7);
        rows << r;
    }
    return rows;
}

}  // namespace

QList<TTeUebRow> ReadUnitEntries(TMysqlObj& db, const TUnitKey& key)
{
    return readEntries(db, unitCondition(key) + kLive + QStringLiteral(" ORDER BY pos"), key.Week());
}

QList<TTeUebRow> ReadWeekEntries(TMysqlObj& db, const TWeekKey& week, int ueb, bool newestUnitFirst)
{
    QString where = weekCondition(week) + kLive;
    if (ueb >= 0)
        where += QStringLiteral(" AND ueb=") + QString::number(ueb);
    where += newestUnitFirst ? QStringLiteral(" ORDER BY tag,te DESC") : QStringLiteral(" ORDER BY tag,te,pos");
    return readEntries(db, where, week);
}

QString StoredEntry(TMysqlObj& db, const TUnitKey& key, int pos)
{
    // Exercise and text come back joined by ';', so a caller can compare both with one string.
    return db.QueryValue(QStringLiteral("SELECT CONCAT(ueb,\";\",lststbem) FROM te_ueb") + unitCondition(key)
                         + QStringLiteral(" AND pos=") + QString::number(pos) + kLive);
}

QString StoredEntryText(TMysqlObj& db, const TUnitKey& key, int pos)
{
    return db.QueryValue(QStringLiteral("SELECT lststbem FROM te_ueb") + unitCondition(key) + QStringLiteral(" AND pos=")
                         + QString::number(pos) + kLive);
}

int MaxEntryPosition(TMysqlObj& db, const TUnitKey& key)
{
    // toInt turns an empty value into 0.
    return db.QueryValue(QStringLiteral("SELECT MAX(pos) FROM te_ueb") + unitCondition(key) + kLive).toInt();
}
