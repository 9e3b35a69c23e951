/*
 * Builds the squad report body: a small title table, then one table with a Name column and one
 * column per week of the period, and one row per athlete the parameters select. Athletes queries
 * the session's first connection for the athlete ids. Build first opens the engine with no athlete
 * to get the week labels for the header. It then reopens the engine per athlete and appends that
 * athlete's weekly values of one series as cells. BuildReportBody creates the engine; the report
 * object only borrows it, the parameters and the page.
 */
#include "trainingsdatenreport.h"

#include "html.h"
#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"

namespace {

QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

}  // namespace

// Entries are appended in list order: squads, coaches, bases, then the army last. The squad loop
// also stops early if SquadNames holds fewer than eleven names.
QVector<TIdItem> SquadEntries()
{
    QVector<TIdItem> items;
    // the first eleven squads of an information record; the last two are
    // no squad of the national federation
    for (int i = 0; i < 11 && i < SquadNames.size(); ++i)
        items.append({SquadNames[i], QStringLiteral("Kad")});
    for (const QString& coach : FederalCoaches)
        items.append({coach, QStringLiteral("ABT")});
    for (const QString& base : TrainingBases)
        items.append({base, QStringLiteral("BSP")});
    items.append({QStringLiteral("Bundeswehr"), QStringLiteral("BW")});
    return items;
}

TTrainingsdatenReport::TTrainingsdatenReport(const TTrainingsdatenParams& params, TMazObj& maz,
                                             TReportSession& session, QStringList& page)
    : m_params(params), m_maz(maz), m_session(session), m_page(page)
{
}

// A label of "%" is shown as "Bundeswehr". A sex of "0" adds " Männer" and any other non-empty
// text adds " Frauen", so label "%" with sex "1" gives "Bundeswehr Frauen".
QString TTrainingsdatenReport::TitleText() const
{
    const QString& label = m_params.Label;
    QString title = label == QLatin1String("%") ? QStringLiteral("Bundeswehr") : label;
    const QString sex = m_params.Sex.trimmed();
    if (!sex.isEmpty())
        title += sex == QLatin1String("0") ? QStringLiteral(" Männer") : QStringLiteral(" Frauen");
    return title;
}

QStringList TTrainingsdatenReport::Athletes()
{
    // The label and code come from outside: they enter the statement only
    // escaped (the label keeps its LIKE wildcards, "%" for the army), the
    // sex only as a number.
    QString cond;
    const QString& label = m_params.Label;
    // An empty label drops the label and code condition altogether, so the code is then ignored
    // and every athlete with a current record is listed.
    if (!label.isEmpty())
        cond = QStringLiteral("info_text LIKE ") + TMysqlObj::Quote(label) + QStringLiteral(" AND art=")
            + TMysqlObj::Quote(m_params.Code) + QStringLiteral(" AND ");
    const QString sex = m_params.Sex.trimmed();
    if (!sex.isEmpty())
        // any value but "0" is shown as women, so it selects them
        cond += QStringLiteral("sex=") + QString::number(sex == QLatin1String("0") ? 0 : StrToIntDef(sex, 1))
            + QStringLiteral(" AND ");
    QStringList list;
    TMysqlObj& db = m_session.Db();
    // Each condition piece ends in " AND " so that the fixed tail can follow it. "bis is NULL"
    // keeps only records without an end, and DISTINCT folds an athlete with several such records
    // into one id. Sorting by sex puts 0 first.
    db.Query(QStringLiteral("SELECT DISTINCT sp.spid FROM spinfo LEFT JOIN sp ON (spinfo.spid=sp.spid) WHERE ") + cond
             + QStringLiteral("bis is NULL AND spinfo.del=\"N\" ORDER BY sex,name,vorname"));
    // On a query error the list stays empty, and Build then shows the no-athletes line.
    if (db.LastError().isEmpty())
        while (db.Next())
            list << db.Field(1);
    return list;
}

void TTrainingsdatenReport::Build()
{
    const bool competitions = m_params.Competitions;
    const QString& from = m_params.From;
    const QString& to = m_params.To;

    m_page << QStringLiteral("<CENTER><TABLE class=border_1_1 border=0 cellspacing=1 cellpadding=4 width=450>");
    m_page << QStringLiteral("<TR><TD class=g_fett>")
            + (competitions ? QStringLiteral("Wettkämpfe ") : QStringLiteral("Trainingsdaten ")) + html(TitleText())
            + QStringLiteral("</TD></TR>");
    m_page << QStringLiteral("<TR><TD class=n_fett>") + html(from) + QStringLiteral(" - ") + html(to)
            + QStringLiteral("</TD></TR>");
    m_page << QStringLiteral("</TABLE></CENTER>") << QStringLiteral("<BR>");

    const QStringList athletes = Athletes();
    // An empty selection still goes on to print the week header table, just with no athlete rows.
    if (athletes.isEmpty())
        m_page << QStringLiteral("<CENTER><FONT class=n_fett>Keine Sportler in dieser Auswahl.</FONT></CENTER><BR>");

    // no athlete and no exercise: only the weeks of the period
    m_maz.Open(QString(), QString(), QStringLiteral("I"), from, to);
    m_page << QStringLiteral("<CENTER><TABLE bgColor=#000000 cellspacing=1 cellpadding=1>");
    m_page << THtmlRow(QStringLiteral("n_fett")).Cell(QStringLiteral("Name")).Cells(WeekLabels(m_maz)).Line();

    // Competitions read series wkreistozk with no parameter; training reads k_wh with "117", the
    // code the other reports label K1-7.
    const TSeries key = competitions ? TSeries::wkreistozk : TSeries::k_wh;
    const QString param = competitions ? QString() : QStringLiteral("117");
    for (const QString& spid : athletes) {
        // The same engine is reopened for each athlete, over the same period that gave the
        // header's weeks.
        m_maz.Open(spid, QStringLiteral("0"), QStringLiteral("I"), from, to);
        THtmlRow row(QStringLiteral("n"));
        row.Cell(html(m_maz.LastName()), QStringLiteral("n_fett_left"));
        // an empty cell: nothing recorded in that week
        m_maz.FirstValue(key, param, 0);
        // FirstValue fills Werteliste, which is read right after; the return value of FirstValue
        // is not used here.
        for (const QString& v : std::as_const(m_maz.Werteliste()))
            row.Cell(html(v));
        m_page << row.Line();
    }
    m_page << QStringLiteral("</TABLE></CENTER>");
}

// The engine lives only for this call; the report holds references to it and to the params, so it
// must not outlive the call.
void BuildReportBody(const TTrainingsdatenParams& params, const TPageSettings&, TReportSession& session,
                     QStringList& page)
{
    const std::unique_ptr<TMazObj> maz = session.NewEngine();
    TTrainingsdatenReport(params, *maz, session, page).Build();
}
