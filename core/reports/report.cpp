/*
 * Dispatches a report build over the parameter variant and gives the build lazily opened
 * connections of its own. Helpers turn query rows into chooser entries and engine weeks into
 * column labels.
 */
#include "report.h"

#include "dates.h"
#include "html.h"
#include "konst.h"
#include "makrozyklus.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"

#include <QDate>

quint8 ReportKind(const TReportParams& params)
{
    // The variant's zero-based index plus one is the kind number: TGruppenanalyseParams at index 2
    // gives rkGruppenanalyse, 3, and the header's static_assert keeps the counts equal.
    return quint8(params.index() + 1);
}

QString ReportPrintName(const TReportParams& params)
{
    return std::visit([](const auto& p) { return p.PrintName(); }, params);
}

TReportSession::TReportSession(const TLogin& like) : m_like(like) {}

TReportSession::~TReportSession() = default;

TMysqlObj& TReportSession::connected(std::unique_ptr<TMysqlObj>& db)
{
    // Opens a connection only on first use, with the session's login; later calls return the same
    // one.
    if (!db) {
        db = std::make_unique<TMysqlObj>();
        db->Connect(m_like, false);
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

QStringList WeekLabels(TMazObj& maz)
{
    // Labels are shortened only when the first and last week share the year, so "05/2008" to
    // "14/2008" become "05." to "14."; an empty period gives an empty list.
    QStringList weeks;
    while (maz.NextValue(TSeries::wodate, QString()))
        weeks << WeekOfDate(QDate::fromString(maz.ValueText(0), Qt::ISODate));
    // "ww/yyyy": the year from the fourth character on
    if (!weeks.isEmpty() && weeks.first().mid(3) == weeks.last().mid(3))
        for (QString& w : weeks)
            w = w.left(2) + QLatin1Char('.');
    return weeks;
}

void BuildReport(const TReportParams& params, const TPageSettings& settings, TReportSession& session,
                 QStringList& page)
{
    HtmlHead(page, settings.Fonts);
    std::visit([&](const auto& p) { BuildReportBody(p, settings, session, page); }, params);
    HtmlFoot(page);
}

QStringList ReportPage(const TReportParams& params, const TMysqlObj& like, const TPageSettings& settings)
{
    QStringList page;
    // The session lives only for this call, so its connections and any temporary tables go when
    // the page is returned.
    TReportSession session(like.Login());
    BuildReport(params, settings, session, page);
    return page;
}

QVector<TIdItem> MazItems(TMysqlObj& db, const QString& sql)
{
    QVector<TIdItem> items;
    // A failed query gives an empty list; fields 2, 3, 5 and 6 are bis, bez, sex and id, and a sex
    // that is not a number becomes -1.
    db.Query(sql);
    if (!db.LastError().isEmpty())
        return items;
    while (db.Next())
        items.append(MazItem(db.Field(2), db.Field(3), StrToIntDef(db.Field(5), -1), db.Field(6)));
    return items;
}

TIdItem MazItem(const QString& bis, const QString& bez, int sex, const QString& id)
{
    return {TMysqlObj::SqlToWeek(bis) + QLatin1Char(' ') + bez + QLatin1Char(' ') + SexNames.value(sex), id};
}

QVector<TIdItem> AthleteMazItems(TMysqlObj& db, const QString& spid)
{
    QVector<TIdItem> items;
    for (const TSportlerMaz& m : SportlerMazZyklen(db, spid))
        items.append(MazItem(m.Bis, m.Bez, m.Sex, m.Id));
    return items;
}

TWeekPeriod RecentWeeks(TMysqlObj& db)
{
    TWeekPeriod p;
    p.from = TMysqlObj::SqlToWeek(db.QueryValue(QStringLiteral("SELECT DATE_ADD(NOW(),INTERVAL -70 DAY)")));
    p.to = TMysqlObj::SqlToWeek(db.QueryValue(QStringLiteral("SELECT NOW()")));
    return p;
}
