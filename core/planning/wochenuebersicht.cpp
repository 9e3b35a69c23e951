/*
 * Builds the week summary page and carries out the whole-week writes of the weekly plan.
 * WeekSummaryHtml opens both engines on the one week and writes a style sheet, then a key-figure
 * row. It then writes a row of the seven complexes, whose columns set each exercise's figures
 * beside its ITP target (red when the week stays below, green otherwise), and ends with the daily
 * info table from spinfo. InsertPlan and TransferPlanToActual build the target week in temporary
 * tables through copyRows and hand the collected statements to RunPreparedAsOne. ScalePlan edits
 * tmp_te_ueb, so it only works as copyRows' scale step, while that table exists.
 */
#include "wochenuebersicht.h"

#include "html.h"
#include "intent.h"
#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"
#include "laststufen.h"
#include "zusatzinfo.h"

#include <functional>
#include <memory>

namespace {


// The style attribute of a cell's border for a flag set as HtmlBorderStyle reads it; the second
// argument stays empty.
QString border(int flags)
{
    return HtmlBorderStyle(flags, QString());
}

// The exercises of the complexes K1 to K7.
const int kComplexFirst[7] = {1, 6, 13, 15, 18, 22, 27};
// Indexed like kComplexFirst, and both ends count. So K3 is exercises 13 and 14, and the seven
// ranges cover 1 to 29 without gap or overlap.
const int kComplexLast[7] = {5, 12, 14, 17, 21, 26, 29};

// One key-figure cell for a complex code: the week's Wh, then the target's Wh, red when the week
// is below it. When the week has Wh, the mean load and tonnage follow. Example: week 120 and
// target 150 give "120Wh ", a red 150, then "/ …kg / …t".
void complexCell(QStringList& p, TMazObj& week, TMazObj& target, const QString& label, const QString& code)
{
    p << QStringLiteral("<TD class=\"g_fett\" ") + border(41) + QStringLiteral(" WIDTH=25%>") + label
            + QStringLiteral(": ");
    const int w = TextToInt(week.KeyFigureText(QStringLiteral("sumk_wh"), code, 0));
    const int t = TextToInt(target.KeyFigureText(QStringLiteral("sumk_wh"), code, 0));
    if (w > 0)
        p << QString::number(w) + QStringLiteral("Wh ");
    // A target is shown even for a week without Wh; with w = 0 every positive target is below and
    // so red.
    if (t > 0)
        p << (w < t ? QStringLiteral("<FONT class=\"g_minus\"> ") : QStringLiteral("<FONT class=\"g_plus\">"))
                + QString::number(t) + QStringLiteral(" </FONT>");
    if (w > 0)
        p << QStringLiteral("/ ") + week.KeyFigureText(QStringLiteral("avgk_mhg"), code, 0) + QStringLiteral("kg / ")
                + week.KeyFigureText(QStringLiteral("sumk_t"), code, 1) + QStringLiteral("t ") + QStringLiteral("</TD>");
}

// The live records of the week from monday; the athlete is the caller's condition.
QString weekCondition(const QString& monday)
{
    // A half-open range: von from the Monday up to but not including the next Monday, with the
    // date sum left to the server. A record on the following Monday therefore falls into the next
    // week.
    return QStringLiteral(" AND del=\"N\" AND von>=") + TMysqlObj::Quote(monday) + QStringLiteral(" AND von<(SELECT DATE_ADD(")
        + TMysqlObj::Quote(monday) + QStringLiteral(",INTERVAL 7 DAY))");
}

// The server's ROUND gives a decimal point; the program shows numbers with
// the decimal comma.
QString dezimalKomma(QString value)
{
    // Replaces every point, so "72.5" becomes "72,5".
    return value.replace(QLatin1Char('.'), QLatin1Char(','));
}

// One table row of an info kind: its code, seven day cells Monday to Sunday, then the aggregate.
// info_zahl is divided by ten to the power of the kind's decimals and rounded to as many places.
// Example: with one decimal, 725 becomes 72.5 and is shown as "72,5" followed by the unit.
void itemRow(QStringList& p, TMazObj& week, const TZusatzinfoDef& d, const QString& spid, const QString& monday)
{
    const int dec = d.Decimals();
    // The divisor is built as text: "1" followed by one zero per decimal, so 0 decimals give "1"
    // and 2 give "100".
    QString divisor = QStringLiteral("1");
    for (int i = 0; i < dec; ++i)
        divisor += QLatin1Char('0');
    const QString where = QStringLiteral(" FROM spinfo WHERE spid=") + TMysqlObj::Quote(spid) + QStringLiteral(" AND art=")
        + TMysqlObj::Quote(d.Code) + weekCondition(monday);
    const QString cell = QStringLiteral("<TD class=\"center border_ob_1 border_li_1\">");
    p << QStringLiteral("<TR>") << QStringLiteral("<TD class=\"center border_ob_1 fett\">") + HtmlText(d.Code)
            + QStringLiteral(":</TD>");
    TMysqlObj& db = week.Db1();
    // %w counts Sunday as 0; mapping it to 7 numbers the days Monday 1 to Sunday 7, the order of
    // the day columns.
    db.Query(QStringLiteral("SELECT IF(DATE_FORMAT(von,\"%w\")=0,7,DATE_FORMAT(von,\"%w\")),ROUND(info_zahl/")
             + divisor + QLatin1Char(',') + QString::number(dec) + QLatin1Char(')') + where
             + QStringLiteral(" ORDER BY von"));
    // day is the next column to fill. Records on Tuesday and Friday give a blank Monday, the
    // Tuesday value, blank Wednesday and Thursday, then the Friday value.
    int day = 1;
    while (db.Next()) {
        const int wd = db.FieldInt(1);
        while (day < wd) {
            p << cell + QStringLiteral("&nbsp;</TD>");
            ++day;
        }
        p << cell + dezimalKomma(db.Field(2)) + HtmlText(d.Unit) + QStringLiteral("</TD>");
        ++day;
    }
    // Pads the row with blanks through Sunday, so the total lands under "gesamt".
    while (day <= 7) {
        p << cell + QStringLiteral("&nbsp;</TD>");
        ++day;
    }
    // the aggregate reaches the statement only when it is one of the known ones
    const QString agg = ZusatzinfoAggregate(d.Aggregate);
    // total stays empty when the kind has no known aggregate, and an empty total gives a blank
    // cell rather than a unit alone.
    QString total;
    if (!agg.isEmpty())
        total = db.QueryValue(QStringLiteral("SELECT ROUND(") + agg + QStringLiteral("(info_zahl)/") + divisor
                              + QLatin1Char(',') + QString::number(dec) + QLatin1Char(')') + where);
    p << cell + (total.isEmpty() ? QStringLiteral("&nbsp;") : dezimalKomma(total) + HtmlText(d.Unit)) + QStringLiteral("</TD>")
      << QStringLiteral("</TR>");
}

// Adds the info table only when the athlete has any live spinfo record in the week and the
// definitions could be read. Rows follow the definitions' order, and only kinds with records that
// week get one.
void dailyInfo(QStringList& p, TMazObj& week, TMysqlObj& db, const QString& spid, const QString& monday)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM spinfo WHERE spid=") + TMysqlObj::Quote(spid);
    // count ends at the athlete's condition, so the same text serves both the whole week here and,
    // with an art condition added, each kind below.
    if (db.QueryInt(count + weekCondition(monday)) <= 0)
        return;
    QVector<TZusatzinfoDef> defs;
    if (!ReadZusatzinfoDefs(defs))
        return;
    p << QStringLiteral("<CENTER><BR>")
      << QStringLiteral("<TABLE class=\"border_2 gr10\" cellspacing=0 cellpadding=2>")
      << QStringLiteral("<TR class=\"center fett\">") << QStringLiteral("<TD class=\"center\" width=100>Info</TD>");
    // the heads centred over their values (the viewer does not hand a row's
    // alignment down to its cells), each column with its rule
    for (const QString& name : WeekdayNames)
        p << QStringLiteral("<TD class=\"center border_li_1\" width=80>") + name + QStringLiteral("</TD>");
    // The eighth column takes the total cell that itemRow writes after the seven days.
    p << QStringLiteral("<TD class=\"center border_li_1\" width=100>gesamt</TD>") << QStringLiteral("</TR>");
    for (const TZusatzinfoDef& d : defs) {
        if (d.Code.isEmpty())
            continue;
        if (db.QueryInt(count + QStringLiteral(" AND art=") + TMysqlObj::Quote(d.Code) + weekCondition(monday)) > 0)
            itemRow(p, week, d, spid, monday);
    }
    p << QStringLiteral("</TABLE></CENTER>");
}

}  // namespace

// Up to two rows for an exercise. When the week has Wh, one row gives its number, Wh, MHG, BW and
// best-load text. When any target is positive, a second row gives the targets, carrying the number
// only if the first row was left out. Example: no Wh and a target of 40 Wh give one row with the
// number and a red 40.
QStringList WeekSummaryExerciseRows(TMazObj& week, TMazObj& target, int exercise)
{
    QStringList p;
    const QString n = QString::number(exercise);
    const int wh = TextToInt(week.FirstValue(QStringLiteral("wh"), n, 0));
    const int mhg = TextToInt(week.FirstValue(QStringLiteral("mhg"), n, 0));
    const int bw = TextToInt(week.FirstValue(QStringLiteral("bw"), n, 0));
    const QString s = week.FirstValue(QStringLiteral("bwsg_anz"), n, 0);
    const int tw = TextToInt(target.FirstValue(QStringLiteral("wh"), n, 0));
    const int tm = TextToInt(target.FirstValue(QStringLiteral("mhg"), n, 0));
    const int tb = TextToInt(target.FirstValue(QStringLiteral("bw"), n, 0));
    const QString ts = target.FirstValue(QStringLiteral("bwsg_anz"), n, 0);
    const QString cellN = QStringLiteral("<TD class=\"n\">");
    if (wh > 0)
        p << QStringLiteral("<TR><TD class=\"n_fett\">") + n + QStringLiteral("</TD>") << cellN + QString::number(wh)
                + QStringLiteral("</TD>")
          << cellN + QString::number(mhg) + QStringLiteral("</TD>") << cellN + QString::number(bw)
                + QStringLiteral("</TD>")
          << cellN + s + QStringLiteral("</TD></TR>");
    if (tw > 0 || tm > 0 || tb > 0) {
        QString row = wh != 0 ? QStringLiteral("<TR><TD>&nbsp;</TD>")
                              : QStringLiteral("<TR><TD class=\"n_fett\">") + n + QStringLiteral("</TD>");
        const int values[3] = {wh, mhg, bw};
        const int targets[3] = {tw, tm, tb};
        for (int i = 0; i < 3; ++i) {
            // A target below 1 leaves its cell blank; otherwise it is green when the week's value
            // reaches it and red when below.
            if (targets[i] < 1)
                row += QStringLiteral("<TD>&nbsp;</TD>");
            else
                row += (values[i] < targets[i] ? QStringLiteral("<TD class=\"minus\">")
                                               : QStringLiteral("<TD class=\"plus\">"))
                    + QString::number(targets[i]) + QStringLiteral("</TD>");
        }
        // The best-load text counts as reached only when fields 1 and 2 of the slash-separated
        // week text are both at least those of the target. Without both texts the cell stays
        // blank.
        if (!s.isEmpty() && !ts.isEmpty()) {
            const QChar sl = QLatin1Char('/');
            const bool reached = SepFieldInt(sl, s, 1) >= SepFieldInt(sl, ts, 1)
                && SepFieldInt(sl, s, 2) >= SepFieldInt(sl, ts, 2);
            row += (reached ? QStringLiteral("<TD class=\"plus\">") : QStringLiteral("<TD class=\"minus\">")) + ts
                + QStringLiteral("</TD>");
        } else {
            row += QStringLiteral("<TD>&nbsp;</TD>");
        }
        p << row + QStringLiteral("</TR>");
    }
    return p;
}

QStringList WeekSummaryHtml(TMazObj& week, TMazObj& target, TMysqlObj& db, const QString& spid,
                            const QString& monday, const QString& spi)
{
    // Both engines are opened here on the single week, so the caller need not. The targets are
    // always read as kind "S", whatever spi is.
    week.Open(spid, QStringLiteral("0"), spi, monday, monday);
    target.Open(spid, QStringLiteral("0"), QStringLiteral("S"), monday, monday);

    QStringList p;
    p << QStringLiteral("<html>") << QStringLiteral("<head>") << QStringLiteral("<title>Recherche</title>")
      << QStringLiteral("<style type=\"text/css\">") << QStringLiteral("  body {FONT-FAMILY: Arial}");
    // Appends one class rule of the style sheet to the page.
    const auto cls = [&p](const QString& name, const QString& decl) {
        p << QStringLiteral("  .") + name + QStringLiteral(" {") + decl + QLatin1Char('}');
    };
    // Every text class made with font is centred. The 9pt classes serve the exercise rows and the
    // 10pt ones the key-figure cells.
    const auto font = [](const QString& colour, int pt, bool bold) {
        return QStringLiteral("color:") + colour + QStringLiteral(";text-align:center;font-size:")
            + QString::number(pt) + QStringLiteral("pt;font-weight:") + (bold ? "bold" : "normal") + QLatin1Char(';');
    };
    cls(QStringLiteral("minus"), font(QStringLiteral("red"), 9, false));
    cls(QStringLiteral("plus"), font(QStringLiteral("green"), 9, false));
    cls(QStringLiteral("g_minus"), font(QStringLiteral("red"), 10, false));
    cls(QStringLiteral("g_plus"), font(QStringLiteral("green"), 10, false));
    cls(QStringLiteral("n"), font(QStringLiteral("#000000"), 9, false));
    cls(QStringLiteral("n_fett"), font(QStringLiteral("#000000"), 9, true));
    cls(QStringLiteral("g"), font(QStringLiteral("#000000"), 10, false));
    cls(QStringLiteral("g_fett"), font(QStringLiteral("#000000"), 10, true));
    cls(QStringLiteral("border_1"), QStringLiteral("border:1px solid black;"));
    cls(QStringLiteral("border_2"), QStringLiteral("border:2px solid black;"));
    // Makes eight border classes, widths 2 and 1 for each side, such as border_ob_1 with
    // "border-top:1px solid black;", the class itemRow uses.
    const char* sides[4][2] = {{"li", "left"}, {"re", "right"}, {"ob", "top"}, {"un", "bottom"}};
    for (int w = 2; w >= 1; --w)
        for (const auto& s : sides)
            cls(QStringLiteral("border_%1_%2").arg(QLatin1String(s[0])).arg(w),
                QStringLiteral("border-%1:%2px solid black;").arg(QLatin1String(s[1])).arg(w));
    cls(QStringLiteral("left"), QStringLiteral("text-align:left;"));
    cls(QStringLiteral("center"), QStringLiteral("text-align:center;"));
    cls(QStringLiteral("right"), QStringLiteral("text-align:right;"));
    cls(QStringLiteral("fett"), QStringLiteral("font-weight:bold;"));
    cls(QStringLiteral("gr9"), QStringLiteral("font-size:9pt;"));
    cls(QStringLiteral("gr10"), QStringLiteral("font-size:10pt;"));
    p << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<BODY>");

    // key figures
    p << QStringLiteral("<TABLE width=980 cellspacing=0 cellpadding=2>") << QStringLiteral("<TR>");
    // The key-figure codes: 117 for K1-7, 115 for K1-5, 120 for AMKT, and 100 plus the number for
    // each of the complexes K1 to K7.
    complexCell(p, week, target, QStringLiteral("K1-7"), QStringLiteral("117"));
    complexCell(p, week, target, QStringLiteral("K1-5"), QStringLiteral("115"));
    p << QStringLiteral("<TD class=\"g_fett\" ") + border(40) + QStringLiteral(" WIDTH=20%>");
    const QString amkt = week.KeyFigureText(QStringLiteral("sumk_wh"), QStringLiteral("120"), 0);
    if (!amkt.isEmpty())
        p << QStringLiteral("AMKT: ") + amkt + QStringLiteral("</TD>");
    p << QStringLiteral("<TD class=\"g_fett\" ") + border(40) + QStringLiteral(" WIDTH=15%>");
    const QString bel = week.FirstValue(QStringLiteral("bel"), QString(), 0);
    if (!bel.isEmpty())
        p << QStringLiteral("Bel.: ") + bel + QStringLiteral("</TD>");
    p << QStringLiteral("<TD class=\"g_fett\" ") + border(44) + QLatin1Char('>')
            + HtmlText(week.FirstValue(QStringLiteral("wklg"), QString(), 0)) + QStringLiteral("</TD>");
    p << QStringLiteral("</TR></TABLE>");

    // complexes and their exercises
    p << QStringLiteral("<TABLE width=980 cellspacing=0 cellpadding=1>") << QStringLiteral("<TR>");
    // Header row: each complex with the week's Wh of code 100 + c.
    for (int c = 1; c <= 7; ++c)
        p << QStringLiteral("<TD class=\"n_fett\" width=138 ") + border(c == 1 ? 37 : 36) + QStringLiteral(">K")
                + QString::number(c) + QStringLiteral(": ")
                + week.KeyFigureText(QStringLiteral("sumk_wh"), QString::number(100 + c), 0)
                + (c == 7 ? QStringLiteral("</TD></TR>") : QStringLiteral("</TD>"));
    p << QStringLiteral("<TR>");
    // c counts from 0 here, unlike the header loop, because it indexes kComplexFirst and
    // kComplexLast. Each column nests its exercises' rows in number order.
    for (int c = 0; c < 7; ++c) {
        p << QStringLiteral("<TD valign=top ") + border(c == 0 ? 37 : 36) + QLatin1Char('>')
          << QStringLiteral("<TABLE width=100% cellspacing=0 cellpadding=0>");
        for (int n = kComplexFirst[c]; n <= kComplexLast[c]; ++n)
            p << WeekSummaryExerciseRows(week, target, n);
        p << QStringLiteral("</TABLE></TD>");
    }
    p << QStringLiteral("</TR></TABLE>");

    // Adds nothing when the week has no info records.
    dailyInfo(p, week, db, spid, monday);
    p << QStringLiteral("</body>") << QStringLiteral("</html>");
    return p;
}

// --- week operations ----------------------------------------------------------------

int PlanEntryCount(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi)
{
    // Counts only live te_ueb rows of the given kind.
    return db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM te_ueb WHERE spid=") + TMysqlObj::Quote(spid) + QStringLiteral(" AND wodate=")
                       + TMysqlObj::Quote(wodate) + QStringLiteral(" AND spi=") + TMysqlObj::Quote(spi) + QStringLiteral(" AND del=\"N\""));
}

namespace {

// The condition of one week and kind, used as the source and target of copies and as the range of
// stamps and removals.
QString weekKey(const QString& spid, const QString& wodate, const QString& spi)
{
    return QStringLiteral("spid=") + TMysqlObj::Quote(spid) + QStringLiteral(" AND wodate=") + TMysqlObj::Quote(wodate) + QStringLiteral(" AND spi=")
        + TMysqlObj::Quote(spi);
}

// Copies the live rows of one week and kind into the key of another through
// a temporary table, after the target's rows were marked deleted. scale runs
// on the temporary table before it is written.
QStringList copyRows(TMysqlObj& db, const QString& table, const QString& order, const QString& from, const QString& to,
                     const QString& toSet, const std::function<void()>& scale)
{
    // The temporary name is tmp_ plus the table, so the copy of te_ueb is the tmp_te_ueb that
    // ScalePlan edits.
    const QString tmp = QStringLiteral("tmp_") + table;
    // a table left by an interrupted run must not be copied a second time
    db.Query(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + tmp);
    // Only live source rows are copied, in the given order.
    db.Query(QStringLiteral("CREATE TEMPORARY TABLE ") + tmp + QStringLiteral(" SELECT * FROM ") + table
             + QStringLiteral(" WHERE ") + from + QStringLiteral(" AND del=\"N\" ORDER BY ") + order);
    // toSet moves the copies onto the target key and stamps them as changed now.
    db.Query(QStringLiteral("UPDATE ") + tmp + QStringLiteral(" SET ") + toSet
             + QStringLiteral(",korrektur=NOW(),korrektur2=NOW()"));
    if (scale)
        scale();
    // The statements are returned, not run. The target's delete mark comes first so the copied
    // rows, all live, are written after it. The temporary table is dropped once RowsAsReplace has
    // turned its rows into statements.
    QStringList writes{QStringLiteral("UPDATE ") + table
                       + QStringLiteral(" SET del=\"Y\",korrektur=NOW(),korrektur2=NOW() WHERE ") + to};
    writes << RowsAsReplace(db, tmp, table);
    db.Query(QStringLiteral("DROP TEMPORARY TABLE ") + tmp);
    return writes;
}

// The target athlete's mean load over the source athlete's for an exercise, or 0 when either is
// below 1. Example: means of 100 and 80 give 0.8.
double ratioOf(TMazObj& source, TMazObj& target, int exercise)
{
    const QString n = QString::number(exercise);
    const int a = source.KeyFigureInt(QStringLiteral("avgmhg"), n);
    const int b = target.KeyFigureInt(QStringLiteral("avgmhg"), n);
    return (a >= 1 && b >= 1) ? double(b) / double(a) : 0;
}

}  // namespace

void InsertPlan(TMysqlObj& db, const TPlanSource& source, const QString& spid, const QString& wodate, int stepTenths)
{
    const QString from = weekKey(source.Spid, source.Wodate, source.Spi);
    const QString to = weekKey(spid, wodate, QStringLiteral("P"));
    const QString set = QStringLiteral("spid=") + TMysqlObj::Quote(spid) + QStringLiteral(",wodate=") + TMysqlObj::Quote(wodate)
        + QStringLiteral(",spi=\"P\"");
    // The copies are made in temporary tables; the target week is then
    // written as one (intent): a crash leaves the old week or the new one,
    // and a copy that failed (no temporary folder) writes nothing.
    RunPreparedAsOne(db, [&] {
        QStringList writes = copyRows(db, QStringLiteral("te"), QStringLiteral("tag,te"), from, to, set, nullptr);
        std::function<void()> scale;
        if (source.Spid != spid)
            scale = [&] { ScalePlan(db, source, spid, wodate, stepTenths); };
        writes << copyRows(db, QStringLiteral("te_ueb"), QStringLiteral("tag,te,pos"), from, to, set, scale);
        return writes;
    });
}

void ScalePlan(TMysqlObj& db, const TPlanSource& source, const QString& spid, const QString& wodate, int stepTenths)
{
    // The Monday five weeks before, so each engine spans that Monday up to the week itself.
    const auto start = [&db](const QString& monday) {
        return db.QueryValue(QStringLiteral("SELECT DATE_ADD(") + TMysqlObj::Quote(monday) + QStringLiteral(",INTERVAL -35 DAY)"));
    };
    auto src = std::make_unique<TMazObj>();
    auto dst = std::make_unique<TMazObj>();
    src->Open(source.Spid, QStringLiteral("0"), QStringLiteral("I"), start(source.Wodate), source.Wodate);
    dst->Open(spid, QStringLiteral("0"), QStringLiteral("I"), start(wodate), wodate);
    // Only exercises in this list are scaled. Members of the second list fall back to exercise 1's
    // ratio and the others to exercise 3's.
    const QString scaled = QStringLiteral("1;2;6;7;8;13;15;18;22;23;3;4;5;9;10;11;12;14;16;17;19;20;21;24;25;26;27;"
                                          "28;29;30;31;34;35;36");
    const QString snatch = QStringLiteral("1;2;6;7;8;13;15;18;22;23");
    // Walks the exercises the source engine holds.
    for (const QString& ex : QStringList(src->Uebliste())) {
        if (!InList(scaled, ex))
            continue;
        const int n = ex.toInt();
        double ratio = ratioOf(*src, *dst, n);
        // Without a ratio of its own, an exercise takes its fallback; with none there either, the
        // ratio becomes 1 and the exercise is skipped unchanged.
        if (ratio == 0) {
            ratio = ratioOf(*src, *dst, InList(snatch, ex) ? 1 : 3);
            if (ratio == 0)
                ratio = 1;
        }
        if (ratio == 1)
            continue;
        QStringList updates;
        // AMKT and free-text entries share the number column: exercises only
        db.Query(QStringLiteral("SELECT tag,te,pos,lststbem FROM tmp_te_ueb WHERE ueb=") + ex
                 + QStringLiteral(" AND art=0"));
        // The updates are collected first and run after the loop, since they use the same
        // connection whose result Next is still reading.
        while (db.Next()) {
            const QString text = db.Field(4);
            // Only entries whose text changed are rewritten, keyed by tag, te and pos within the
            // copied week.
            const QString now = ScaleLoadSteps(text, ratio, stepTenths);
            if (now != text)
                updates << QStringLiteral("UPDATE tmp_te_ueb SET lststbem=") + TMysqlObj::Quote(now) + QStringLiteral(" WHERE tag=")
                        + db.Field(1) + QStringLiteral(" AND te=") + db.Field(2) + QStringLiteral(" AND pos=")
                        + db.Field(3);
        }
        for (const QString& sql : updates)
            db.Query(sql);
    }
}

void TransferPlanToActual(TMysqlObj& db, const QString& spid, const QString& wodate)
{
    // Same athlete and week, so only spi is rewritten and no weights are scaled.
    const QString from = weekKey(spid, wodate, QStringLiteral("P"));
    const QString to = weekKey(spid, wodate, QStringLiteral("I"));
    // a copy that failed (no temporary folder) leaves the actual week as it is
    RunPreparedAsOne(db, [&] {
        QStringList writes =
            copyRows(db, QStringLiteral("te"), QStringLiteral("tag,te"), from, to, QStringLiteral("spi=\"I\""), nullptr);
        writes << copyRows(db, QStringLiteral("te_ueb"), QStringLiteral("tag,te,pos"), from, to,
                           QStringLiteral("spi=\"I\""), nullptr);
        return writes;
    });
}

bool MondayBeforeToday(TMysqlObj& db, const QString& monday)
{
    // Compares whole days on the server, so a Monday that is today gives false.
    return db.QueryBool(QStringLiteral("SELECT IF(TO_DAYS(") + TMysqlObj::Quote(monday)
                        + QStringLiteral(")+0<TO_DAYS(Now()),\"Y\",\"N\")"));
}

void StampWeek(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi, const QString& login)
{
    // Stamps both tables with the login in one write, without a del condition.
    QStringList writes;
    for (const char* table : {"te", "te_ueb"})
        writes << QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET korrektur=NOW(),korrektur2=NOW(),user=")
                + TMysqlObj::Quote(login) + QStringLiteral(" WHERE ") + weekKey(spid, wodate, spi);
    RunAsOne(db, writes);
}

void RemoveWeek(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi)
{
    // Deletes the rows of both tables outright, together, instead of marking them.
    QStringList writes;
    for (const char* table : {"te", "te_ueb"})
        writes << QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ") + weekKey(spid, wodate, spi);
    RunAsOne(db, writes);
}
