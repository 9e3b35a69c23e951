/*
 * Maps the wo week record to and from TWoRow: ReadWo selects the live row by athlete and Monday,
 * and WriteWo replaces the whole row as live with fresh stamps.
 */
#include "worows.h"

#include "mysqlobj.h"

bool ReadWo(TMysqlObj& db, const QString& spid, const QString& wodate, TWoRow& row)
{
    // Reset first so that a false return still leaves an empty row carrying the key.
    row = TWoRow();
    row.spid = spid;
    row.wodate = wodate;
    db.Query(QStringLiteral("SELECT bel,wklg,IFNULL(verletzt,0),bem_soll,bem_plan,bem_ist FROM wo WHERE spid=")
             + TMysqlObj::Quote(spid) + QStringLiteral(" AND wodate=") + TMysqlObj::Quote(wodate)
             + QStringLiteral(" AND del=\"N\""));
    if (!db.Next())
        return false;
    row.bel = db.Field(1);
    row.wklg = db.Field(2);
    // IFNULL in the query makes a NULL injury column read as not injured.
    row.verletzt = db.FieldInt(3) != 0;
    row.bemSoll = db.Field(4);
    row.bemPlan = db.Field(5);
    row.bemIst = db.Field(6);
    return true;
}

bool WriteWo(TMysqlObj& db, const TWoRow& r)
{
    db.Query(QStringLiteral("REPLACE INTO wo (spid,wodate,del,korrektur,korrektur2,user,bel,wklg,verletzt,bem_soll,"
                            "bem_plan,bem_ist) VALUES(")
             + TMysqlObj::Quote(r.spid) + QLatin1Char(',') + TMysqlObj::Quote(r.wodate)
             + QStringLiteral(",\"N\",NOW(),NOW(),") + TMysqlObj::Quote(r.user) + QLatin1Char(',') + TMysqlObj::IntOrNull(r.bel)
             + QLatin1Char(',') + (r.wklg.isNull() ? QStringLiteral("NULL") : TMysqlObj::Quote(r.wklg))
             + QLatin1Char(',') + (r.verletzt ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char(',')
             + TMysqlObj::Quote(r.bemSoll) + QLatin1Char(',') + TMysqlObj::Quote(r.bemPlan) + QLatin1Char(',')
             + TMysqlObj::Quote(r.bemIst) + QLatin1Char(')'));
    // Success is judged only by the connection reporting no error.
    return db.LastError().isEmpty();
}
