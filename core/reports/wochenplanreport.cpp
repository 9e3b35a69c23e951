/*
 * Builds the weekly plan body for one athlete, week and data kind: a header, optionally the
 * key-figure block, blank lines, then the units table. The header and key figures read an engine
 * opened on that single week. Units and their entries come straight from queries. The query per
 * unit runs on the session's second connection, nested inside the loop over units on the first
 * connection. Logo, step style, blank-line counts, unit colour and remark centring all come from
 * TWeeklyPlanLayout. WeeklyPlanExerciseRow and WeeklyPlanStepCell are declared in the header; the
 * other helpers stay file-local.
 */
#include "wochenplanreport.h"

#include "html.h"
#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "start.h"
#include "lists.h"

#include <memory>


namespace {

using TLayout = TWeeklyPlanLayout;

// A cell's border attribute for the side flags (32 bottom, 36 right and
// bottom, 37 left, right and bottom, 40 top and bottom, 41 left, top and
// bottom, 44 right, top and bottom, 45 all four), in black.
QString border(int flags)
{
    return HtmlBorderStyle(flags, QString());
}


// Memo lines as one report cell text.
QString remarkHtml(const QString& text)
{
    // Escapes first, then folds CRLF and lone CR into LF before splitting, so each line end yields
    // one <BR>, e.g. "a\r\nb" becomes "a<BR>b". CRLF must be replaced first, or a lone-CR pass
    // would turn it into two breaks. An empty memo gives an empty string, which callers use to
    // skip the row.
    QString t = HtmlText(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n')).join(QStringLiteral("<BR>"));
}

void repeat(QStringList& page, int times, const QString& line)
{
    // A zero or negative count appends nothing.
    for (int i = 0; i < times; ++i)
        page << line;
}

// The exercises of the complexes K1 to K7.
const int kComplexFirst[7] = {1, 6, 13, 15, 18, 22, 27};
// Index c is complex K(c+1), and the exercise numbers are inclusive, e.g. K2 covers exercises 6 to
// 12. Together the ranges run without gaps from 1 to 29.
const int kComplexLast[7] = {5, 12, 14, 17, 21, 26, 29};

void header(QStringList& p, TMazObj& maz, const TLayout& l)
{
    p << QStringLiteral("<TABLE width=100% border=0 cellspacing=2 cellpadding=2>") << QStringLiteral("<TR>")
      << QStringLiteral("<TD class=\"k_left\" width=35%>Trainer: ") + HtmlText(l.Trainer) + QStringLiteral("</TD>")
      << QStringLiteral("<TD class=\"g_fett\" rowspan=3>WOCHENPLAN</TD>");
    // The image address is ImageUrl with "wplogo.jpg" appended directly, so ImageUrl must end in a
    // separator. Without the logo, an empty cell keeps the three-cell row shape.
    if (l.Logo)
        p << QStringLiteral("<TD rowspan=3 align=right valign=middle width=20%><IMG src=\"") + l.ImageUrl
                + QStringLiteral("wplogo.jpg\" width=100>") + QStringLiteral("</TD>");
    else
        p << QStringLiteral("<TD rowspan=3>&nbsp;</TD>");
    p << QStringLiteral("<TD class=\"k_right\" width=15%>Qez ") + InstituteTown + QStringLiteral("/Xelt</TD></TR>")
      << QStringLiteral("<TR>") << QStringLiteral("<TD>&nbsp;</TD><TD>&nbsp;</TD></TR>") << QStringLiteral("<TR>")
      << QStringLiteral("<TD class=\"n_fett_left\">") + HtmlText(maz.FullName()) + QStringLiteral("</TD>")
      << QStringLiteral("<TD class=\"n_fett_right\">Woche:") + maz.Wovon() + QStringLiteral("</TD></TR>")
      << QStringLiteral("</TABLE>");
}

void keyFigures(QStringList& p, TMazObj& maz)
{
    // k is the K1-7 repetition total. It fills the first figure cell, and further down it decides
    // whether the per-complex table is printed at all.
    const QString k = maz.KeyFigureText(TKeyFigure::sumk_wh, QStringLiteral("117"), 0);
    p << QStringLiteral("<CENTER>") << QStringLiteral("<TABLE width=100% border=0 cellspacing=0 cellpadding=2>")
      << QStringLiteral("<TR>");
    // an empty figure leaves its cell open until the next cell begins
    p << QStringLiteral("<TD class=\"n_fett_left\" ") + border(41) + QLatin1Char('>');
    // "K1-7:&nbsp;2530Wh/112kg/283,4t " and the like for a complex code
    const auto complexLine = [&p, &maz](const QString& label, const QString& code, const QString& wh) {
        if (!wh.isEmpty())
            p << label + QStringLiteral(":&nbsp;") + wh + QStringLiteral("Wh/")
                    + maz.KeyFigureText(TKeyFigure::avgk_mhg, code, 0) + QStringLiteral("kg/")
                    + maz.KeyFigureText(TKeyFigure::sumk_t, code, 1) + QStringLiteral("t ")
                    + QStringLiteral("</TD>");
    };
    complexLine(QStringLiteral("K1-7"), QStringLiteral("117"), k);
    p << QStringLiteral("<TD class=\"n_fett\" ") + border(40) + QLatin1Char('>');
    complexLine(QStringLiteral("K1-5"), QStringLiteral("115"),
                maz.KeyFigureText(TKeyFigure::sumk_wh, QStringLiteral("115"), 0));
    p << QStringLiteral("<TD class=\"n_fett\" ") + border(40) + QLatin1Char('>');
    // The figure for code 120 is printed as AMKT. Like the complex figures, an empty value leaves
    // its cell open.
    const QString amkt = maz.KeyFigureText(TKeyFigure::sumk_wh, QStringLiteral("120"), 0);
    if (!amkt.isEmpty())
        p << QStringLiteral("AMKT: ") + amkt + QStringLiteral("</TD>");
    p << QStringLiteral("<TD class=\"n_fett\" ") + border(40) + QLatin1Char('>');
    const QString bel = maz.FirstValue(TSeries::bel, QString(), 0);
    if (!bel.isEmpty())
        p << QStringLiteral("Bel.: ") + bel + QStringLiteral("</TD>");
    p << QStringLiteral("<TD class=\"n_fett_right\" ") + border(44) + QLatin1Char('>')
            + HtmlText(maz.FirstValue(TSeries::wklg, QString(), 0)) + QStringLiteral("</TD>");
    p << QStringLiteral("</TR></TABLE>");
    // Without a K1-7 total, the block ends after the summary row and no per-complex table follows.
    if (k.isEmpty()) {
        p << QStringLiteral("</CENTER>");
        return;
    }
    p << QStringLiteral("<TABLE width=100% cellspacing=0 cellpadding=1>") << QStringLiteral("<TR>");
    // Only the first column gets border 37 with a left edge; the others get 36, since each column
    // draws its own right edge. The codes 101 to 107 give the totals of K1 to K7.
    for (int c = 1; c <= 7; ++c)
        p << QStringLiteral("<TD class=\"n_fett\" width=136 ") + border(c == 1 ? 37 : 36) + QStringLiteral(">K")
                + QString::number(c) + QStringLiteral(": ")
                + maz.KeyFigureText(TKeyFigure::sumk_wh, QString::number(100 + c), 0)
                + (c == 7 ? QStringLiteral("</TD></TR>") : QStringLiteral("</TD>"));
    p << QStringLiteral("<TR>");
    for (int c = 0; c < 7; ++c) {
        p << QStringLiteral("<TD valign=top ") + border(c == 0 ? 37 : 36) + QLatin1Char('>')
          << QStringLiteral("<TABLE width=100% cellspacing=0 cellpadding=0>");
        // An exercise without repetitions in the week yields an empty row and is skipped, so a
        // complex's column can stay empty.
        for (int n = kComplexFirst[c]; n <= kComplexLast[c]; ++n) {
            const QString row = WeeklyPlanExerciseRow(maz, n);
            if (!row.isEmpty())
                p << row;
        }
        p << QStringLiteral("</TABLE></TD>");
    }
    p << QStringLiteral("</TR></TABLE></CENTER>");
}

// Renders one te_ueb row: the exercise cell, then, by art, load steps (0), a list text (1) or
// prose (2). Any other art, including the -1 the query puts in for NULL, adds nothing after the
// exercise cell.
void entryRow(QStringList& p, TMysqlObj& db, const TLayout& l)
{
    const QString text = db.FieldByName(QStringLiteral("lststbem"));
    const int art = db.FieldByName(QStringLiteral("art")).toInt();
    p << QStringLiteral("<TR><TD class=n_fett ") + border(37) + QLatin1Char('>') + HtmlText(db.FieldByName(QStringLiteral("ueb")))
            + QStringLiteral("</TD>");
    const QString figureCell = QStringLiteral("<TD class=n ") + border(36) + QStringLiteral(" WIDTH=30px>");
    switch (art) {
    case 0: {
        p << QStringLiteral("<TD class=n_left ") + border(36) + QLatin1Char('>')
          << QStringLiteral("<TABLE cellspacing=0 cellpadding=0><TR>");
        // For art 0, lststbem holds encoded load steps. Each step becomes a cell, then the WeekBox
        // summary fills the WH, MHG and BW columns.
        const QVector<TLoadStep> steps = DecodeLoadSteps(text);
        for (const TLoadStep& s : steps)
            WeeklyPlanStepCell(p, s, l.StepsInOneLine);
        p << QStringLiteral("</TR></TABLE>");
        const TLoadStepSummary sum = LoadStepSummary(steps, TSummaryVariant::WeekBox);
        p << figureCell + sum.whText + QStringLiteral("</TD>") + figureCell + sum.mhgText + QStringLiteral("</TD>")
                + figureCell + sum.bwText + QStringLiteral("</TD></TR>");
        break;
    }
    case 1:
        // For art 1, fields 1 and 2 of the list text fill the description and WH cells; MHG and BW
        // stay blank.
        p << QStringLiteral("<TD class=n_left ") + border(36) + QLatin1Char('>') + HtmlText(ListField(text, 1))
                + QStringLiteral("</TD>") + figureCell + HtmlText(ListField(text, 2)) + QStringLiteral("</TD>") + figureCell
                + QStringLiteral("&nbsp;</TD>") + figureCell + QStringLiteral("&nbsp;</TD></TR>");
        break;
    case 2:
        p << QStringLiteral("<TD class=\"n_left ") + HtmlProse + QStringLiteral("\" ") + border(36) + QLatin1Char('>')
                + HtmlText(text) + QStringLiteral("</TD>")
                + figureCell + QStringLiteral("&nbsp;</TD>") + figureCell + QStringLiteral("&nbsp;</TD>") + figureCell
                + QStringLiteral("&nbsp;</TD></TR>");
        break;
    default:
        break;
    }
}

void units(QStringList& p, const TWochenplanParams& c, const TLayout& l, TMysqlObj& db, TMysqlObj& db2)
{
    p << QStringLiteral("<TABLE width=100% cellspacing=0 cellpadding=0>");
    // week limits every query to the athlete and week. kind adds the data kind, which the units
    // and entries queries use and the wo query leaves out.
    const QString week = QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(c.Spid) + QStringLiteral(" AND wodate=")
        + TMysqlObj::Quote(c.Wodate);
    const QString kind = QStringLiteral(" AND spi=") + TMysqlObj::Quote(c.Spi);
    const QString empty = QStringLiteral("<TR><TD class=\"n\" colspan=5>&nbsp;</TD></TR>");
    {
        // Units come ordered by day and unit number. For each unit the loop writes a header row,
        // its entries, its remark and then Blank2 blank rows. The entries query runs on db2 so
        // that db's result set stays in place for this loop.
        db.Query(QStringLiteral("SELECT tag,te,art,von,bis,bem FROM te") + week + kind
                 + QStringLiteral(" AND del=\"N\" ORDER BY tag,te"));
        while (db.LastError().isEmpty() && db.Next()) {
            const int tag = db.FieldByName(QStringLiteral("tag")).toInt();
            const int te = db.FieldByName(QStringLiteral("te")).toInt();
            const QString head = QStringLiteral("<TD class=k_fett ") + border(44) + QStringLiteral(" WIDTH=30px>");
            p << QStringLiteral("<TR style=\"background-color:") + l.UnitColour + QStringLiteral("\">")
                    + QStringLiteral("<TD class=k_fett ") + border(45) + QStringLiteral(" WIDTH=30px>TÜ</TD>")
                    + QStringLiteral("<TD class=n_fett ") + border(44) + QLatin1Char('>') + WeekdayNames.value(tag - 1)
                    + QLatin1Char(' ') + db.FieldByName(QStringLiteral("von")).left(5) + QStringLiteral(" Uhr")
                    + QStringLiteral("</TD>") + head + QStringLiteral("WH</TD>") + head + QStringLiteral("MHG</TD>")
                    + head + QStringLiteral("BW</TD></TR>");
            // IF and IFNULL turn a zero exercise into "", a missing text into "" and a missing art
            // into -1, so entryRow's switch passes over such a row.
            db2.Query(QStringLiteral("SELECT tag,te,pos,IF(ueb>0,ueb,\"\") as ueb,IFNULL(lststbem,\"\") as "
                                     "lststbem,IFNULL(art,-1) as art ,IFNULL(kombi,-1) as kombi FROM te_ueb")
                      + week + kind + QStringLiteral(" AND tag=") + QString::number(tag) + QStringLiteral(" AND te=")
                      + QString::number(te) + QStringLiteral(" AND del=\"N\" ORDER BY pos"));
            while (db2.LastError().isEmpty() && db2.Next())
                entryRow(p, db2, l);
            const QString remark = remarkHtml(db.FieldByName(QStringLiteral("bem")));
            if (!remark.isEmpty())
                p << (l.UnitRemarkCentred ? QStringLiteral("<TR><TD class=\"n ") : QStringLiteral("<TR><TD class=\"n_left "))
                        + HtmlProse + QStringLiteral("\" ") + border(37) + QStringLiteral(" colspan=5>") + remark
                        + QStringLiteral("</TD></TR>");
            repeat(p, l.Blank2, empty);
        }
    }
    repeat(p, l.Blank3, empty);
    {
        // the plan remark of the week, whichever data kind is printed
        const QString remark = remarkHtml(
            db2.QueryValue(QStringLiteral("SELECT bem_plan FROM wo") + week + QStringLiteral(" AND del=\"N\" ")));
        if (!remark.isEmpty())
            p << (l.WeekRemarkCentred ? QStringLiteral("<TR><TD class=\"n ") : QStringLiteral("<TR><TD class=\"n_left "))
                    + HtmlProse + QStringLiteral("\" colspan=5>") + remark + QStringLiteral("</TD></TR>");
    }
    p << QStringLiteral("</TABLE>");
}

}  // namespace

// Five cells: number, repetition sum, mean load, best load and maxbwsg. The best load is asked for
// with -1 as third argument where the others use 0. A missing repetition sum suppresses the whole
// row.
QString WeeklyPlanExerciseRow(TMazObj& maz, int exercise)
{
    const QString n = QString::number(exercise);
    const QString wh = maz.KeyFigureText(TKeyFigure::sumwh, n, 0);
    if (wh.isEmpty())
        return QString();
    return QStringLiteral("<TR><TD class=\"n_fett\">") + n + QStringLiteral("</TD><TD class=\"k\">") + wh
        + QStringLiteral("</TD><TD class=\"k\">") + maz.KeyFigureText(TKeyFigure::avgmhg, n, 0)
        + QStringLiteral("</TD><TD class=\"k\">") + maz.KeyFigureText(TKeyFigure::maxbw, n, -1)
        + QStringLiteral("</TD><TD class=\"k\">") + maz.KeyFigureText(TKeyFigure::maxbwsg, n, 0)
        + QStringLiteral("</TD></TR>");
}

// Both layouts show step.kg divided by 10. For example, kg 1000 with sg 3 and anz 2 reads
// "100/3/2" in one line.
void WeeklyPlanStepCell(QStringList& lines, const TLoadStep& step, bool variante1)
{
    const QString kg = QString::number(step.kg / 10);
    if (variante1) {
        // one line: a line break in the page would read as a blank ("90/2 /2")
        QString text = kg + QLatin1Char('/') + QString::number(step.sg);
        // The count is added only above 1, so a single set reads "100/3".
        if (step.anz > 1)
            text += QLatin1Char('/') + QString::number(step.anz);
        lines << QStringLiteral("<TD><TABLE cellspacing=0 cellpadding=2><TR><TD class=\"k\">") + text
                + QStringLiteral("</TD><TD width=30px>&nbsp;</TD></TR></TABLE></TD>");
        return;
    }
    // In the stacked form, kg sits over sg with a bottom border between them. When anz is above 1
    // the count stands beside both, spanning two rows, and a spacer column follows.
    lines << QStringLiteral("<TD><TABLE cellspacing=0 cellpadding=0><TR><TD class=\"k\" ") + border(32)
            + QLatin1Char('>') + kg + QStringLiteral("</TD>");
    if (step.anz > 1)
        lines << QStringLiteral("<TD class=\"k\" rowspan=2>") + QString::number(step.anz) + QStringLiteral("</TD>");
    lines << QStringLiteral("<TD class=\"k\" rowspan=2 width=40px>&nbsp;</TD></TR>")
          << QStringLiteral("<TR><TD class=k>") + QString::number(step.sg) + QStringLiteral("</TD></TR></TABLE></TD>");
}

void WochenplanReport(const TWochenplanParams& params, const TWeeklyPlanLayout& layout, TReportSession& session,
                      QStringList& p)
{
    const std::unique_ptr<TMazObj> maz = session.NewEngine();
    // From and to are both Wodate, so the engine covers one week of the chosen data kind. The
    // header and key figures read this engine, while units reads the tables directly.
    maz->Open(params.Spid, QStringLiteral("0"), params.Spi, params.Wodate, params.Wodate);
    header(p, *maz, layout);
    if (layout.KeyFigures)
        keyFigures(p, *maz);
    repeat(p, layout.Blank1, QStringLiteral("<FONT class=n>&nbsp;<BR></FONT>"));
    units(p, params, layout, session.Db(), session.Db2());
}

void BuildReportBody(const TWochenplanParams& params, const TPageSettings& settings, TReportSession& session,
                     QStringList& page)
{
    // Only the weekly plan part of the print settings is passed on.
    WochenplanReport(params, settings.WeeklyPlan, session, page);
}
