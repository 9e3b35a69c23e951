/*
 * Builds the ITP report body as HTML lines appended to one page: a title table, a week-by-week
 * table with one column per requested exercise or complex, a table of phase averages, and the
 * remark of the cycle. ItpReport first opens the plan in the engine, and every helper then reads
 * from that loaded engine, so the helpers must run after OpenMaz and in page order. The week table
 * fills each column by iterating the engine's NextValue over one series and parameter. The phase
 * table and the remark query the database directly, with every interpolated text passed through
 * Quote. BuildReportBody creates an engine from the session and hands it to ItpReport.
 */
#include "itpreport.h"

#include "html.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "report.h"
#include "numbers.h"
#include "lists.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

// A plan whose spid equals its mazid is the cycle's framework plan: the title then reads
// Rahmenorientierung and leaves the athlete's name empty.
bool rahmen(const TMazObj& maz)
{
    return maz.Spid() == maz.Mazid();
}

void titleTable(TMazObj& maz, QStringList& page)
{
    page << QStringLiteral("<TABLE class=border_1_1 border=0 cellspacing=1 cellpadding=4 width=450><TR><TD class=g_fett>");
    page << (rahmen(maz) ? QStringLiteral("Rahmenorientierung") : QStringLiteral("Individueller Trainingsplan"));
    page << QStringLiteral("</TD></TR><TR><TD class=n_fett>") + (rahmen(maz) ? QString() : HtmlText(maz.FullName()))
            + QStringLiteral("</TD></TR><TR><TD class=n_fett>") + HtmlText(maz.MazTitle()) + QStringLiteral(" (")
            + maz.DataKindText() + QLatin1Char(' ') + QString::number(maz.WeekCount(TWeekCount::ges))
            + QStringLiteral(" Wochen)</TD></TR></TABLE>");
}

// Border classes of column i of m + 7 columns.
QString headBorder(int i, int last)
{
    // The first column gets a double left line, the last a double right line, and every head cell
    // a double top and bottom line, so the header forms one framed band.
    if (i == 1)
        return QStringLiteral("b_left_2 b_right b_top_2 b_bottom_2");
    if (i == last)
        return QStringLiteral("b_right_2 b_top_2 b_bottom_2");
    return QStringLiteral("b_right b_top_2 b_bottom_2");
}

QString bodyBorder(int j, int last)
{
    if (j == 1)
        return QStringLiteral("b_left_2 b_right b_bottom");
    if (j == last)
        return QStringLiteral("b_right_2 b_bottom");
    return QStringLiteral("b_right b_bottom");
}

void weekTable(TMazObj& maz, QStringList& page, const QString& liste)
{
    // m is the number of requested columns, and last is m plus the seven fixed columns. For
    // example, "5;12" gives m = 2 and nine columns.
    const int m = ListCount(liste);
    // When the list holds "K2", the columns are complexes: column k reads the k-th of the codes
    // 101 to 107 and shows the list's own label as its head. Only the first m codes are ever used.
    const bool komplex = liste.split(QLatin1Char(';')).contains(QStringLiteral("K2"));
    const QString codes = komplex ? QStringLiteral("101;102;103;104;105;106;107") : liste;
    const int last = m + 7;
    const int weeks = maz.WeekCount(TWeekCount::ges);

    page << QStringLiteral("<TABLE border=0 cellspacing=0 cellpadding=0 width=100%><TR>");
    static const char* const heads[] = {"&nbsp;Tr.-&nbsp;<BR>&nbsp;Wo.&nbsp;", "&nbsp;Datum&nbsp;",
                                        "&nbsp;Kal.-&nbsp;<BR>&nbsp;Wo.&nbsp; ", "&nbsp;Bel.&nbsp;",
                                        "&nbsp;LG/WK&nbsp;", "&nbsp;K1-7&nbsp;", "&nbsp;K1-5&nbsp;"};
    for (int i = 1; i <= last; ++i) {
        QString text;
        // Columns 1 to 7 take the fixed heads. Later columns take the list field as a complex
        // label, or as an exercise number prefixed with TÜ.
        if (i <= 7)
            text = QString::fromUtf8(heads[i - 1]);
        else if (komplex)
            text = QStringLiteral("&nbsp;") + HtmlText(ListField(liste, i - 7)) + QStringLiteral("&nbsp;");
        else
            text = QStringLiteral("&nbsp;TÜ ") + HtmlText(ListField(liste, i - 7)) + QStringLiteral("&nbsp;");
        page << QStringLiteral("<TD class=\"n_fett ") + headBorder(i, last) + QStringLiteral("\" nowrap>") + text
                + QStringLiteral("</TD>");
    }
    page << QStringLiteral("</TR><TR>");

    // Each body column is one cell holding a nested table with one row per week, filled by
    // iterating the engine for that column's series.
    for (int j = 1; j <= last; ++j) {
        TSeries key = TSeries::k_wh;
        QString param;
        switch (j) {
        case 1: key = TSeries::wonr; break;
        case 2: key = TSeries::wodatumsa; break;
        case 3: key = TSeries::wo; break;
        case 4: key = TSeries::bel; break;
        case 5: key = TSeries::wklg; break;
        // Columns 6 and 7 read the complex series with codes 117 and 115, which stand under the
        // heads K1-7 and K1-5.
        case 6: key = TSeries::k_wh; param = QStringLiteral("117"); break;
        case 7: key = TSeries::k_wh; param = QStringLiteral("115"); break;
        default:
            param = ListField(codes, j - 7);
            // A code above 100 is a complex and reads the complex series; a lower code is an
            // exercise and reads the combined Wh/MHG/BW/SG series. For example, "105" reads k_wh
            // and "12" reads wh_mhg_bw_sg.
            key = TextToInt(param) > 100 ? TSeries::k_wh : TSeries::wh_mhg_bw_sg;
            // a number is all that may reach the engine's statements
            param = QString::number(TextToInt(param));
        }
        const QString border = bodyBorder(j, last);
        page << QStringLiteral("<TD class=\"b_bottom\">");
        page << QStringLiteral("<TABLE border=0 cellspacing=0 cellpadding=4 width=100%>");
        // Column 3 shows the engine's week labels instead of the raw values, indexed by the week
        // counter w.
        const QStringList labels = j == 3 ? WeekLabels(maz) : QStringList();
        for (int w = 0; maz.NextValue(key, param); ++w) {
            // a mark is typed text: "<b>WK" shows as typed
            QString text = j == 3 ? labels.value(w) : HtmlText(maz.ValueText(0));
            if (text.isEmpty())
                text = QStringLiteral("&nbsp;");
            // The LG/WK column is printed bold and unescaped; every other value passes through
            // HtmlText.
            if (j == 5) {
                page << QStringLiteral("<TR><TD class=\"n_fett ") + border + QStringLiteral("\" nowrap>") + text
                        + QStringLiteral("</TD></TR>");
            } else if (ListCount(text) == 5) {
                page << QStringLiteral("<TR><TD class=\"n ") + border + QStringLiteral("\" nowrap>");
                const QString f1 = ListField(text, 1), f2 = ListField(text, 2), f3 = ListField(text, 3),
                              f4 = ListField(text, 4), f5 = ListField(text, 5);
                // one line: a line break in the page would read as a blank ("72/3 /5")
                QString week;
                if (!f1.isEmpty())
                    week += f1 + QStringLiteral("&nbsp;");
                week += f2 + QStringLiteral("&nbsp;");
                if (!f3.isEmpty())
                    week += QStringLiteral("<B>") + f3 + QStringLiteral("</B>/") + f4;
                if (TextToFloat(f5) > 1)
                    week += QStringLiteral("/") + f5;
                page << week << QStringLiteral("</TD></TR>");
            } else {
                page << QStringLiteral("<TR><TD class=\"n ") + border + QStringLiteral("\">") + text
                        + QStringLiteral("</TD></TR>");
            }
        }
        page << QStringLiteral("</TABLE></TD>");
    }
    page << QStringLiteral("</TR>");

    // The footer row spans the five date and load columns with the label insgesamt, then gives the
    // weekly averages.
    page << QStringLiteral("<TR><TD class=\"k b_left_2 b_right b_bottom_2\" colspan=5>insgesamt</TD>");
    for (const char* code : {"117", "115"}) {
        const double sum = maz.KeyFigure(TKeyFigure::sumk_wh, QString::fromLatin1(code));
        // The average per week is the cycle's sum divided by all of its weeks, with no decimals.
        // For example, a sum of 3600 over 12 weeks shows 300. It stays empty when there are no
        // weeks or the sum is NaN.
        const QString avg = (weeks > 0 && !std::isnan(sum)) ? FloatToDezText(0, sum / weeks) : QString();
        page << QStringLiteral("<TD class=\"k b_right b_bottom_2\">") + avg + QStringLiteral("</TD>");
    }
    for (int k = 1; k <= m; ++k) {
        // Each requested column's footer joins five figures with "/": average Wh, average and
        // maximum MHG, and average and maximum BW, all without decimals.
        const QString code = QString::number(TextToInt(ListField(codes, k)));
        page << (k == m ? QStringLiteral("<TD class=\"k b_right_2 b_bottom_2\">")
                        : QStringLiteral("<TD class=\"k b_right b_bottom_2\">"));
        QStringList figures;
        for (const TKeyFigure f :
             {TKeyFigure::avgwh, TKeyFigure::avgmhg, TKeyFigure::maxmhg, TKeyFigure::avgbw, TKeyFigure::maxbw})
            figures << maz.KeyFigureText(f, code, 0);
        page << figures.join(QLatin1Char('/')) + QStringLiteral("</TD>");
    }
    page << QStringLiteral("</TR>");
    page << QStringLiteral("</TR></TABLE>");
}

void phaseTable(TMazObj& maz, TMysqlObj& db, QStringList& page)
{
    page << QStringLiteral(
        "<TABLE class=border_1 bgColor=#000000 cellspacing=1 cellpadding=2><TR "
        "style={color:#000000;text-align:center;font-size:9pt;font-weight:bold;} "
        "bgColor=#FFFFFF><TD>&nbsp;</TD><TD>Wo</TD><TD>K&nbsp;1-7</TD><TD>K&nbsp;1-5</TD></TR>");
    const QString start = maz.Datvon(), end = maz.Datbis();
    struct TPhase {
        const char* name;
        TWeekCount count;
        QString range;
        bool always;
    };
    // The phases split the cycle at the ABP and LAP start dates. GLP and ABP exclude their end
    // date, while LAP and the whole cycle (MAZ) include the cycle's last date.
    const TPhase phases[] = {
        {"GLP", TWeekCount::glp, QStringLiteral("wodate>=") + q(start) + QStringLiteral(" AND wodate<") + q(maz.AbpVon()), false},
        {"ABP", TWeekCount::abp, QStringLiteral("wodate>=") + q(maz.AbpVon()) + QStringLiteral(" AND wodate<") + q(maz.LapVon()),
         false},
        {"LAP", TWeekCount::lap, QStringLiteral("wodate>=") + q(maz.LapVon()) + QStringLiteral(" AND wodate<=") + q(end), false},
        {"MAZ", TWeekCount::ges, QStringLiteral("wodate>=") + q(start) + QStringLiteral(" AND wodate<=") + q(end), true},
    };
    for (const TPhase& p : phases) {
        const int count = maz.WeekCount(p.count);
        // A phase without weeks is skipped; the MAZ row is always written.
        if (!p.always && count <= 0)
            continue;
        auto avg = [&](const char* code) {
            // The average Wh comes straight from the ueb table for the athlete's plan rows (spi
            // "S") that are not deleted, within the phase's date range. MySQL's FORMAT rounds it
            // to no decimals.
            return db.QueryValue(QStringLiteral("SELECT FORMAT(AVG(wh),0) FROM ueb WHERE spid=") + q(maz.Spid())
                                 + QStringLiteral(" AND ") + p.range + QStringLiteral(" AND spi=\"S\" AND ueb=")
                                 + QString::fromLatin1(code) + QStringLiteral(" AND del=\"N\""));
        };
        page << QStringLiteral("<TR class=n style={color:#000000;text-align:center;font-size:9pt;font-weight:normal;} "
                               "bgColor=#FFFFFF><TD class=n_fett>")
                + QString::fromLatin1(p.name) + QStringLiteral("</TD><TD>") + QString::number(count)
                + QStringLiteral("</TD><TD>") + avg("117") + QStringLiteral("</TD><TD>") + avg("115")
                + QStringLiteral("</TD>");
    }
    page << QStringLiteral("</TD></TR></TABLE>");
}

void remarkTable(TMazObj& maz, QStringList& page)
{
    // The remark is read for this athlete and cycle from maz_sp. When it is empty, no remark table
    // is written.
    const QString bem = maz.Db1().QueryValue(QStringLiteral("SELECT bem FROM maz_sp WHERE spid=") + q(maz.Spid())
                                           + QStringLiteral(" AND mazid=") + q(maz.Mazid()));
    if (!bem.isEmpty()) {
        page << QStringLiteral("<TABLE border=0 cellspacing=0 cellpadding=4><TR><TD class=k_fett_left "
                               ">Bemerkung:</TD></TR><TR><TD class=\"n_left ")
                + HtmlProse + QStringLiteral("\">");
        // typed text like every other: a "<" in it shows as typed
        for (const QString& line : bem.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            page << HtmlText(line) + QStringLiteral("<BR>");
        page << QStringLiteral("</TD></TR></TABLE>");
    }
    page << QStringLiteral("</TD></TR></TABLE>");
}

}  // namespace

void ItpReport(const TItpParams& params, TMazObj& maz, TReportSession& session, QStringList& page)
{
    // OpenMaz must run before any table is written, because every helper reads from the engine it
    // loads.
    maz.OpenMaz(params.Spid, QStringLiteral("0"), QStringLiteral("S"), params.Mazid, true);
    const QString& liste = params.Columns;
    page << QStringLiteral("<CENTER>");
    titleTable(maz, page);
    page << QStringLiteral("<BR>") << QStringLiteral("<TABLE border=0><TR><TD>");
    // An empty column list falls back to the single column "1".
    weekTable(maz, page, liste.isEmpty() ? QStringLiteral("1") : liste);
    // The phase cell takes the width of its table: the viewer resolves a
    // per-cent width here against the unsized outer cell and squeezes the
    // phase table into a column of single letters.
    page << QStringLiteral("</TD></TR><TR><TD>") << QStringLiteral("<TABLE border=0 width=100%><TR><TD>")
         << QStringLiteral("<BR>");
    // The phase averages use the session's database, while the remark uses the engine's own
    // connection.
    phaseTable(maz, session.Db(), page);
    page << QStringLiteral("</TD><TD valign=top width=80%>");
    remarkTable(maz, page);
    page << QStringLiteral("</TD></TR></TABLE>") << QStringLiteral("</TD></TR></TABLE>");
}

void BuildReportBody(const TItpParams& params, const TPageSettings&, TReportSession& session, QStringList& page)
{
    // The engine is owned here and released once the body lines have been appended.
    const std::unique_ptr<TMazObj> maz = session.NewEngine();
    ItpReport(params, *maz, session, page);
}
