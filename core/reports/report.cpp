#include "report.h"

#include "currentstate.h"
#include "groupreport.h"
#include "html.h"
#include "individualreport.h"
#include "itpreport.h"
#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "squadreport.h"
#include "wochenplanreport.h"

static_assert(std::variant_size_v<TReportParams> == rkCurrentState,
              "every report kind has its parameters in TReportParams, in the order of the kind numbers");

quint8 ReportKind(const TReportParams& params)
{
    return quint8(params.index() + 1);
}

TReportSession::TReportSession(const TMysqlObj& like) : m_like(like) {}

TReportSession::~TReportSession() = default;

TMysqlObj& TReportSession::connected(std::unique_ptr<TMysqlObj>& db)
{
    if (!db) {
        db = std::make_unique<TMysqlObj>();
        db->ConnectLike(m_like, m_like.Host(), false);
    }
    return *db;
}

TMysqlObj& TReportSession::Db()
{
    return connected(m_db);
}

TMysqlObj& TReportSession::Db2()
{
    return connected(m_db2);
}

std::unique_ptr<TMazObj> TReportSession::NewEngine()
{
    return std::make_unique<TMazObj>(m_like);
}

namespace {

// The body of each kind; a kind without an operator here does not compile.
struct TBody {
    const TPageSettings& settings;
    TReportSession& session;
    QStringList& page;

    void operator()(const TWeeklyPlanParams& p) const
    {
        WeeklyPlanReport(p, settings.WeeklyPlan, session, page);
    }
    void operator()(const TIndividualParams& p) const
    {
        const std::unique_ptr<TMazObj> maz = session.NewEngine();
        TIndividualReport(p, *maz, session, page).Build();
    }
    void operator()(const TGroupParams& p) const
    {
        const std::unique_ptr<TMazObj> maz = session.NewEngine();
        TGroupReport(p, *maz, session, page).Build();
    }
    void operator()(const TSquadParams& p) const
    {
        const std::unique_ptr<TMazObj> maz = session.NewEngine();
        TSquadReport(p, *maz, session, page).Build();
    }
    void operator()(const TItpParams& p) const
    {
        const std::unique_ptr<TMazObj> maz = session.NewEngine();
        ItpReport(p, *maz, session, page);
    }
    void operator()(const TCurrentStateParams& p) const
    {
        const std::unique_ptr<TMazObj> maz = session.NewEngine();
        TCurrentStateReport(p, *maz, session, page).Build();
    }
};

}  // namespace

void BuildReport(const TReportParams& params, const TPageSettings& settings, TReportSession& session,
                 QStringList& page)
{
    HtmlHead(page, settings.Fonts);
    std::visit(TBody{settings, session, page}, params);
    HtmlFoot(page);
}

QStringList ReportPage(const TReportParams& params, const TMysqlObj& like, const TPageSettings& settings)
{
    QStringList page;
    TReportSession session(like);
    BuildReport(params, settings, session, page);
    return page;
}

QStringList ReportPage(const TReportParams& params, const TMysqlObj& like)
{
    return ReportPage(params, like, ReadPageSettings());
}

QString TMazRow::Text() const
{
    return end + QLatin1Char(' ') + name + QLatin1Char(' ') + sex;
}

QVector<TMazRow> MazRows(TMysqlObj& db, const QString& sql)
{
    QVector<TMazRow> rows;
    db.Query(sql);
    if (!db.LastError().isEmpty())
        return rows;
    while (db.Next())
        rows.append({TMysqlObj::SqlToWeek(db.Field(2)), db.Field(3), SexNames.value(StrToIntDef(db.Field(5), -1)),
                     db.Field(6)});
    return rows;
}

QVector<TIdItem> MazItems(TMysqlObj& db, const QString& sql)
{
    QVector<TIdItem> items;
    for (const TMazRow& r : MazRows(db, sql))
        items.append({r.Text(), r.id});
    return items;
}

QVector<TMazRow> AthleteMazRows(TMysqlObj& db, const QString& spid)
{
    return MazRows(db, QStringLiteral("SELECT von,bis,bez,kbez,sex,maz.id FROM maz LEFT JOIN maz_sp ON "
                                      "(maz.id=maz_sp.mazid AND maz_sp.del=\"N\") WHERE spid=")
                           + TMysqlObj::Quote(spid) + QStringLiteral(" ORDER BY bis DESC"));
}

QVector<TIdItem> AthleteMazItems(TMysqlObj& db, const QString& spid)
{
    QVector<TIdItem> items;
    for (const TMazRow& r : AthleteMazRows(db, spid))
        items.append({r.Text(), r.id});
    return items;
}

TWeekPeriod MazWeeks(TMysqlObj& db, const QString& mazid)
{
    TWeekPeriod p;
    db.Query(QStringLiteral("SELECT von,bis FROM maz WHERE id=") + TMysqlObj::Quote(mazid));
    if (db.LastError().isEmpty() && db.Next()) {
        p.from = TMysqlObj::SqlToWeek(db.Field(1));
        p.to = TMysqlObj::SqlToWeek(db.Field(2));
    }
    return p;
}

TWeekPeriod RecentWeeks(TMysqlObj& db)
{
    TWeekPeriod p;
    p.from = TMysqlObj::SqlToWeek(db.QueryValue(QStringLiteral("SELECT DATE_ADD(NOW(),INTERVAL -70 DAY)")));
    p.to = TMysqlObj::SqlToWeek(db.QueryValue(QStringLiteral("SELECT NOW()")));
    return p;
}
