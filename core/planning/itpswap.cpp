// Two weeks of an ITP change places through a placeholder week, as one
// recorded write.

#include "itpplanung.h"
#include "itpplanung_p.h"

#include "intent.h"
#include "message.h"
#include "mysqlobj.h"

#include <QHash>

#include <memory>

using namespace itpimpl;

namespace {

// The placeholder week while two weeks change places.
const QString kPlaceholder = QStringLiteral("1980-01-01");

}  // namespace

bool ItpSwapWeeks(TMysqlObj& db, const QString& spid, const QString& a, const QString& b, bool weekRecords)
{
    const QString who = QStringLiteral(" WHERE spid=") + q(spid);
    auto cond = [](const QString& table) {
        return table == QLatin1String("ueb") ? QStringLiteral(" AND spi=\"S\"") : QString();
    };
    QStringList tables{QStringLiteral("ueb")};
    if (weekRecords)
        tables << QStringLiteral("wo");
    // A row already at the placeholder would collide half-way through.
    for (const QString& t : tables) {
        if (db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM ") + t + who + QStringLiteral(" AND wodate=") + q(kPlaceholder)
                        + cond(t))
            > 0) {
            ShowMsg(QStringLiteral("Die Wochen wurden nicht getauscht: es gibt Daten in der Woche ")
                    + TMysqlObj::SqlToWeek(kPlaceholder) + QStringLiteral("!!!"));
            return false;
        }
    }
    // The moves through the placeholder, one unit of the engine. They
    // cannot run twice (a second run swaps back), so what a record holds
    // and runs instead are the swapped rows spelled out: both weeks
    // deleted and written swapped.
    QStringList moves, completion;
    // a read that failed would leave the completion short: nothing is moved then
    auto gate = std::make_unique<TMysqlErrorGate>();
    const QHash<QString, QString> swapped = {
        {QStringLiteral("wodate"), QStringLiteral("IF(wodate=") + q(a) + QLatin1Char(',') + q(b) + QLatin1Char(',') + q(a) + QLatin1Char(')')},
        {QStringLiteral("korrektur"), QStringLiteral("NOW()")},
        {QStringLiteral("korrektur2"), QStringLiteral("NOW()")}};
    for (const QString& t : tables) {
        // the placeholder was empty before: rows a crash left there go too
        completion << QStringLiteral("DELETE FROM ") + t + who + QStringLiteral(" AND wodate IN (") + q(a) + QLatin1Char(',')
                + q(b) + QLatin1Char(',') + q(kPlaceholder) + QLatin1Char(')') + cond(t);
        completion << RowsAsReplace(db, t, t,
                                    QStringLiteral("spid=") + q(spid) + QStringLiteral(" AND (wodate=") + q(a)
                                        + QStringLiteral(" OR wodate=") + q(b) + QLatin1Char(')') + cond(t),
                                    swapped);
        const QString steps[3][2] = {{a, kPlaceholder}, {b, a}, {kPlaceholder, b}};
        for (const auto& m : steps)
            moves << QStringLiteral("UPDATE ") + t + QStringLiteral(" SET korrektur=NOW(),korrektur2=NOW(),wodate=") + q(m[1])
                    + who + QStringLiteral(" AND wodate=") + q(m[0]) + cond(t);
    }
    if (TMysqlErrorGate::Tripped())
        return false;
    gate.reset();
    return RunAsOne(db, TWrite::ItpWeekSwap, moves, completion);
}
