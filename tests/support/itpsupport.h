#pragma once
// What the tests of the ITP planning share: statements on the second shared
// connection and one five-week macrocycle (weeks 1 to 5 of 2024, GLP weeks
// 1-2, ABP 3-4, LAP 5) with one athlete in it.

#include "testsupport.h"

#include "mysqlobj.h"

const QString kMaz = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QStringList kWeeks = {"2024-01-01", "2024-01-08", "2024-01-15", "2024-01-22", "2024-01-29"};

inline QString q(const QString& s)
{
    return TMysqlObj::Quote(s);
}

inline void run(const QString& sql)
{
    Mysql2()->Query(sql);
    QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " " + sql));
}

inline QString value(const QString& sql)
{
    return Mysql2()->QueryValue(sql);
}

// Empties the plan's tables and lays down the athlete, the macrocycle and
// the athlete's row in it (remark columns of maz_sp given as "col=value,...").
inline void ItpMacrocycle(const QString& spid, const QString& mazSp)
{
    for (const char* t : {"ueb", "wo", "maz", "maz_sp", "sp"})
        run(QString("DELETE FROM ") + t);
    run("INSERT sp SET spid=" + q(spid) + ",name=\"König\",vorname=\"Jan\"");
    run("INSERT maz SET id=" + q(kMaz)
        + ",bez=\"MAZ 2024\",kbez=\"M24\",von=\"2024-01-01\",bis=\"2024-01-29\",abp_von=\"2024-01-15\","
          "lap_von=\"2024-01-29\",sex=0");
    run("INSERT maz_sp SET mazid=" + q(kMaz) + ",spid=" + q(spid) + (mazSp.isEmpty() ? QString() : "," + mazSp));
}
