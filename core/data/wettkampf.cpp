/*
 * Computes the competition rules (last valid attempt, total, attempt presets, weight step), each
 * switching on CompetitionRuleChange by plain text comparison of SQL dates, and builds the wk
 * statements of the competition window. Listing, existence check, selection and deletion share one
 * key condition on athlete and day. CompetitionSave checks the target day with CompetitionExists
 * before it builds its writes, and reuses the delete statement to clear the old day of a moved
 * competition.
 */
#include "wettkampf.h"

#include "intent.h"
#include "konst.h"
#include "mysqlobj.h"
#include "numbers.h"

#include <cmath>

const char* const CompetitionRuleChange = "2005-05-01";

// Both sides are yyyy-MM-dd texts, so text order is date order; no date parsing happens here.
bool CompetitionBeforeRuleChange(const QString& sqlDate)
{
    return sqlDate < QLatin1String(CompetitionRuleChange);
}

double LastValidAttempt(double a1, double a2, double a3)
{
    // Checked from the third attempt back: a failed attempt is negative and a missing one 0, so
    // the first positive value from the end wins; 100, -105, -105 gives 100.
    if (a3 > 0)
        return a3;
    if (a2 > 0)
        return a2;
    if (a1 > 0)
        return a1;
    return 0;
}

double CompetitionTotal(const double snatch[3], const double cleanJerk[3], const QString& sqlDate)
{
    const double r = LastValidAttempt(snatch[0], snatch[1], snatch[2]);
    const double s = LastValidAttempt(cleanJerk[0], cleanJerk[1], cleanJerk[2]);
    // Neither value is negative here, so the product is positive only when both lifts have a valid
    // attempt.
    if (!(r * s > 0))
        return 0;
    if (CompetitionBeforeRuleChange(sqlDate)) {
        // in tenths, so that 2,5 kg is a whole number
        const qint64 tenths = qint64(RoundHalfEven((r + s) * 10));
        // Integer division drops to a multiple of 25 tenths: 101 + 130 is 2310 tenths, 2310 / 25 *
        // 25 = 2300, so 230 kg; 102,5 + 130 gives 2325 tenths, which stays 232,5 kg.
        return double(tenths / 25 * 25) / 10;
    }
    return r + s;
}

double AttemptPreset(double previous, int attempt, double step)
{
    // With step 1, a valid 100 gives 102 for attempt 2 and 101 for attempt 3, and a failed -100
    // gives 100 again.
    if (previous > 0)
        return previous + (attempt == 2 ? 2 : 1) * step;
    return -previous;
}

double CompetitionStep(const QString& sqlDate, double settingsStep)
{
    // The empty check is needed because an empty text sorts before every date and would otherwise
    // select 2,5.
    if (!sqlDate.isEmpty() && CompetitionBeforeRuleChange(sqlDate))
        return 2.5;
    return settingsStep;
}

QString CompetitionKindAbbr(const QString& wkart)
{
    bool ok = false;
    const int kind = wkart.toInt(&ok);
    // A non-numeric or negative wkart gives no abbreviation; kind 0 is looked up as entry 1 of
    // CompetitionKinds.
    if (!ok || kind < 0)
        return QString();
    return CompetitionKinds.value(kind + 1);
}

QStringList CompetitionListItems(TMysqlObj& db, const QString& spid)
{
    QStringList items;
    db.Query(QStringLiteral("SELECT DATE_FORMAT(datum,\"%d.%m.%Y\"),wkart,ROUND(gew/100,2),ROUND(rei1/10,1),"
                            "ROUND(rei2/10,1),ROUND(rei3/10,1),ROUND(sto1/10,1),ROUND(sto2/10,1),ROUND(sto3/10,1),"
                            "ROUND(zk/10,1),CONCAT(spid,\";\",datum) FROM wk WHERE del=\"N\" AND spid=")
             + TMysqlObj::Quote(spid) + QStringLiteral(" ORDER BY datum DESC"));
    while (db.Next()) {
        // Fields are numbered from 1 in select order; z puts the separator in front of one field.
        const auto z = [&db](int i) { return QStringLiteral("#Z") + db.Field(i); };
        items << QStringLiteral("#L") + db.Field(1) + QStringLiteral("#Z") + CompetitionKindAbbr(db.Field(2)) + z(3)
                + QStringLiteral("#Z") + z(4) + z(5) + z(6) + QStringLiteral("#Z") + z(7) + z(8) + z(9)
                + QStringLiteral("#Z") + z(10) + QStringLiteral("#I") + db.Field(11);
    }
    return items;
}

namespace {

QString keyCondition(const QString& spid, const QString& sqlDate)
{
    return QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(spid) + QStringLiteral(" AND datum=")
        + TMysqlObj::Quote(sqlDate);
}

}  // namespace

bool CompetitionExists(TMysqlObj& db, const QString& spid, const QString& sqlDate)
{
    return db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM wk") + keyCondition(spid, sqlDate)
                       + QStringLiteral(" AND del=\"N\""))
        > 0;
}

bool CompetitionSelect(TMysqlObj& db, const QString& spid, const QString& sqlDate)
{
    // Not limited to del="N", so a deleted row of that day is loaded as well.
    db.Query(QStringLiteral("SELECT * FROM wk") + keyCondition(spid, sqlDate));
    // True only when the query reported no error and returned a row, which then stays current for
    // the caller.
    return db.LastError().isEmpty() && db.Next();
}

namespace {

QString deleteStatement(const TMysqlObj& db, const QString& spid, const QString& sqlDate)
{
    return QStringLiteral("UPDATE wk SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=") + TMysqlObj::Quote(db.User())
        + keyCondition(spid, sqlDate);
}

}  // namespace

void CompetitionDelete(TMysqlObj& db, const QString& spid, const QString& sqlDate)
{
    db.Query(deleteStatement(db, spid, sqlDate));
}

TCompetitionSave CompetitionSave(TMysqlObj& db, const QString& spid, const QString& sqlDate, const QString& oldDate,
                                 const QString& setList)
{
    const bool moved = !oldDate.isEmpty() && oldDate != sqlDate;
    // An edit saved on its own loaded day skips the check, because the live row there is the one
    // being saved.
    if ((oldDate.isEmpty() || moved) && CompetitionExists(db, spid, sqlDate))
        return TCompetitionSave::DayTaken;
    // A moved competition leaves its old day in the same write (intent): a
    // crash never leaves it on both days, nor a failure on none.
    QStringList writes{QStringLiteral("REPLACE wk SET ") + setList};
    if (moved)
        writes << deleteStatement(db, spid, oldDate);
    return RunAsOne(db, TWrite::CompetitionMove, writes) ? TCompetitionSave::Saved : TCompetitionSave::Failed;
}
