/*
 * Builds the training-state report from three engines over one athlete. The engine passed in opens
 * the macrocycle's ITP with OpenMaz. Build creates two more engines for the actual training ("I")
 * and the plan ("S") of the chosen period. From these it appends three tables to the borrowed page
 * in turn. The first is a title table comparing the summed best loads of exercises 1 and 3 with
 * the macrocycle's. The second compares two key figures per planned exercise. The third lists the
 * volume of the last three weeks for codes 117 and 115.
 */
#include "trainingsstandreport.h"

#include "html.h"
#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"

namespace {

QString titleRow(const QString& cls, const QString& text)
{
    return QStringLiteral("<TR><TD class=") + cls + QLatin1Char('>') + text + QStringLiteral("</TD></TR>");
}

// The last three entries of a list, oldest first (fewer when it is shorter).
QStringList lastThree(const QStringList& list)
{
    // The int cast keeps the subtraction signed and max clamps the start to 0. So size 5 gives
    // mid(2), the last three entries, while size 2 gives mid(0), both entries.
    return list.mid(std::max(0, int(list.size()) - 3));
}

}  // namespace

TTrainingsstandReport::TTrainingsstandReport(const TTrainingsstandParams& params, TMazObj& plan,
                                             TReportSession& session, QStringList& page)
    : m_params(params), m_plan(plan), m_session(session), m_page(page)
{
}

void TTrainingsstandReport::Build()
{
    const QString& spid = m_params.Spid;
    const QString& mazid = m_params.Mazid;
    const QString& from = m_params.From;
    const QString& to = m_params.To;
    const QString all = QStringLiteral("0");

    // Both extra engines are owned here and freed when Build returns; the plan engine belongs to
    // the caller.
    const std::unique_ptr<TMazObj> actualEngine = m_session.NewEngine(), periodEngine = m_session.NewEngine();
    TMazObj& actual = *actualEngine;
    TMazObj& period = *periodEngine;
    // The plan engine is opened on the macrocycle given by mazid, while the two engines below are
    // opened on from and to.
    m_plan.OpenMaz(spid, all, QStringLiteral("S"), mazid, true);
    actual.Open(spid, all, QStringLiteral("I"), from, to);
    period.Open(spid, all, QStringLiteral("S"), from, to);

    // Adds the maxbw figures of exercises 1 and 3, e.g. 120 and 150 give 270.
    auto mainLifts = [](TMazObj& maz) {
        return maz.KeyFigureInt(TKeyFigure::maxbw, QStringLiteral("1"))
            + maz.KeyFigureInt(TKeyFigure::maxbw, QStringLiteral("3"));
    };
    const int ist = mainLifts(actual);
    const int target = mainLifts(m_plan);

    m_page << QStringLiteral("<CENTER><TABLE class=border_1_1 border=0 cellspacing=1 cellpadding=4 width=450>");
    m_page << titleRow(QStringLiteral("g_fett"), QStringLiteral("Aktueller Trainingsstand"));
    m_page << titleRow(QStringLiteral("n_fett"), m_plan.FullName().toHtmlEscaped());
    m_page << titleRow(QStringLiteral("n_fett"), m_plan.MazTitle().toHtmlEscaped());
    // The engines received from and to unchanged; only the title converts them with SqlToWeek.
    m_page << titleRow(QStringLiteral("n_fett"), TMysqlObj::SqlToWeek(from) + QStringLiteral(" - ")
                                                     + TMysqlObj::SqlToWeek(to));
    // The red figure is actual minus target, so falling short is negative, e.g. IST 260 and target
    // 280 show -20kg.
    m_page << titleRow(QStringLiteral("g_fett"), QStringLiteral("IST: ") + QString::number(ist)
                                                     + QStringLiteral("kg / MAZ-Ziel: ") + QString::number(target)
                                                     + QStringLiteral("kg / <FONT color=Red>")
                                                     + QString::number(ist - target) + QStringLiteral("kg</FONT>"));
    m_page << QStringLiteral("</TABLE></CENTER>") << QStringLiteral("<BR>");

    // per planned exercise: best load and highest weekly mean load
    m_page << QStringLiteral("<CENTER><TABLE width=600 bgColor=#000000 cellspacing=1 cellpadding=1>");
    m_page << QStringLiteral("<TR class=n_fett bgColor=#FFFFFF><TD>TÜ</TD><TD colspan=4>BW</TD>"
                             "<TD colspan=4>MHG</TD></TR>");
    m_page << THtmlRow(QStringLiteral("n_fett"))
                  .Cell(QString())
                  .Cells({QStringLiteral("IST"), QStringLiteral("ITP"), QStringLiteral("Differenz"),
                          QStringLiteral("MAZ-ITP"), QStringLiteral("IST"), QStringLiteral("ITP"),
                          QStringLiteral("Differenz"), QStringLiteral("MAZ-ITP")})
                  .Line();
    // Rows follow the exercise list of the macrocycle's plan, so an exercise that was trained but
    // is not in that list gets no row.
    const QStringList exercises = m_plan.Uebliste();
    for (const QString& ex : exercises) {
        THtmlRow row(QStringLiteral("n"));
        row.Cell(ex);
        // Each exercise gets four cells for maxbw, then four for maxmhg, matching the two
        // colspan=4 header groups. The four cells are the actual value, the period plan, their
        // difference and the macrocycle plan text.
        for (const TKeyFigure figure : {TKeyFigure::maxbw, TKeyFigure::maxmhg}) {
            const int done = actual.KeyFigureInt(figure, ex);
            const int planned = period.KeyFigureInt(figure, ex);
            row.Cell(QString::number(done))
                .Cell(QString::number(planned))
                .Cell(SignedHtml(0, done - planned))
                .Cell(m_plan.KeyFigureText(figure, ex, 0));
        }
        m_page << row.Line();
    }
    m_page << QStringLiteral("</TABLE></CENTER>") << QStringLiteral("<BR>");

    // the volume of the period's last three weeks
    const QStringList weeks = lastThree(WeekLabels(actual));
    // FirstValue replaces Werteliste, so each list is copied out through lastThree before the next
    // call.
    actual.FirstValue(TSeries::k_wh, QStringLiteral("117"), 0);
    const QStringList k17 = lastThree(actual.Werteliste());
    actual.FirstValue(TSeries::k_wh, QStringLiteral("115"), 0);
    const QStringList k15 = lastThree(actual.Werteliste());
    m_page << QStringLiteral("<CENTER><TABLE width=300 bgColor=#000000 cellspacing=1 cellpadding=1>");
    m_page << THtmlRow(QStringLiteral("n_fett"))
                  .Cells({QStringLiteral("Woche"), QStringLiteral("K1-7"), QStringLiteral("K1-5")})
                  .Line();
    for (int i = 0; i < weeks.size(); ++i)
        m_page << THtmlRow(QStringLiteral("n")).Cells({weeks[i], k17.value(i), k15.value(i)}).Line();
    m_page << QStringLiteral("</TABLE></CENTER>");
}

// The engine created here becomes the report's plan engine and lives only for this call.
void BuildReportBody(const TTrainingsstandParams& params, const TPageSettings&, TReportSession& session,
                     QStringList& page)
{
    const std::unique_ptr<TMazObj> maz = session.NewEngine();
    TTrainingsstandReport(params, *maz, session, page).Build();
}
