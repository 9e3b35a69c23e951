/*
 * Checks the weekly-plan HTML report against one athlete and one week that are inserted once and
 * shared by every test: plan units on Monday and Wednesday, an orphan plan entry on Friday, and an
 * actual unit on Tuesday. `body()` runs `WochenplanReport` with the layout read fresh from the
 * print-settings section, and `init()` resets that section before each test, so a test changes the
 * layout only through `IniFile()` writes made before calling `body()`. Most checks match whole
 * emitted lines in order with `VERIFY_LINES`, and other lines may lie between the expected ones.
 * The last tests drive the report window instead: building, rebuilding and printing to a PDF that
 * the external `pdftotext` tool reads back.
 */
#include "windowtestsupport.h"

#include "html.h"
#include "pageview.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "printer.h"
#include "report.h"
#include "files.h"
#include "wndhtml.h"
#include "wochenplanreport.h"

#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

// Every row the fixture inserts uses this athlete and the Monday below; `weekWithoutFigures`
// passes another id to get an empty week.
const QString kSpid = QStringLiteral("kraft_paul");
const QString kMonday = QStringLiteral("2008-01-28");  // week 5/2008
// Section of the print settings that `ReadWeeklyPlanLayout` reads and that `init()` erases before
// each test.
const QString kSection = QStringLiteral("FEinstellungen_Drucken");

// Builds the same border attribute the report writes for these flags, so expected lines follow
// `HtmlBorderStyle` rather than a copied literal.
QString b(int flags)
{
    return HtmlBorderStyle(flags, QString());
}

// Runs a statement on the second connection and reports the server error together with the
// statement text.
void run(const QString& sql)
{
    Mysql2()->Query(sql);
    // `QVERIFY2` returns only from this helper; the failure is recorded, but the calling slot goes
    // on.
    QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " " + sql));
}

// Inserts one unit row (table `te`) for the fixture week: `tag` is the day of the week, `te` the
// unit number, `spi` the data kind ("P" or "I"), `von` the start time; only the remark is escaped.
void unit(const QString& spi, int tag, int te, const QString& von, const QString& bem)
{
    run(QString("INSERT te SET spid=\"%1\",wodate=\"%2\",tag=%3,te=%4,spi=\"%5\",art=0,von=\"%6\",bem=\"%7\"")
            .arg(kSpid, kMonday)
            .arg(tag)
            .arg(te)
            .arg(spi, von, TMysqlObj::Escape(bem)));
}

// Inserts one entry of a unit (table `te_ueb`), placed by day, unit and `pos`; `art` selects how
// `lststbem` is read, as the fixture's Monday entries show with kinds 0, 1 and 2.
void entry(const QString& spi, int tag, int te, int pos, int ueb, int art, const QString& text)
{
    run(QString("INSERT te_ueb SET spid=\"%1\",wodate=\"%2\",tag=%3,te=%4,pos=%5,spi=\"%6\",ueb=%7,art=%8,"
                "lststbem=\"%9\",kombi=0")
            .arg(kSpid, kMonday)
            .arg(tag)
            .arg(te)
            .arg(pos)
            .arg(spi)
            .arg(ueb)
            .arg(art)
            .arg(TMysqlObj::Escape(text)));
}

// The body lines of the report, laid out as the print settings say.
QStringList body(const QString& spi, const QString& spid = kSpid)
{
    QStringList page;
    // The report reads through a session on the main connection while the fixture is written
    // through `Mysql2()`, so rows inserted by `run` must already be visible on that other
    // connection.
    TReportSession session(Mysql()->Login());
    // The layout is read again on every call, so settings written earlier in a test take effect
    // here.
    WochenplanReport(TWochenplanParams{spid, kMonday, spi}, ReadWeeklyPlanLayout(), session, page);
    return page;
}

// Fails unless every line occurs in the page, in the given order.
bool inOrder(const QStringList& page, const QStringList& lines, QString& missing)
{
    // Each search starts just after the previous match, so a repeated expected line needs a
    // separate later occurrence; for example {"<TR>","<TR>"} needs two distinct "<TR>" lines.
    // Matches are whole lines, and an empty list passes.
    int from = 0;
    for (const QString& l : lines) {
        const int i = page.indexOf(l, from);
        if (i < 0) {
            missing = l;
            return false;
        }
        from = i + 1;
    }
    return true;
}

// Checks that every line occurs in the page in this order; on failure the
// first missing line and the page are written out.
bool linesInOrder(const QStringList& page, const QStringList& lines)
{
    QString missing;
    if (inOrder(page, lines, missing))
        return true;
    // Prints the whole page so a mismatch can be compared line by line.
    qWarning("missing line: %s\n--- page:\n%s", qPrintable(missing), qPrintable(page.join("\n")));
    return false;
}

// A macro keeps `QVERIFY` in the test slot itself, so a failure ends that test at this point.
#define VERIFY_LINES(page, lines) QVERIFY(linesInOrder(page, lines))

}  // namespace

// Test slots share the fixture rows, and only `storedTextsAppearAsTyped` alters them, putting them
// back right after building its page.
class TestWochenplanReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        SetWorkDir(TestProgramDir());
        // The first and last name become "Paul Kraft" in the report header.
        run("INSERT sp SET spid=\"kraft_paul\",name=\"Kraft\",vorname=\"Paul\"");
        // `bel`, `wklg` and the plan remark with quotes and CRLF feed the header figures, the "WK"
        // cell and the closing remark row; `bem_ist` stays out of every page, as
        // `actualWeekShowsPlanRemark` checks.
        run("INSERT wo SET spid=\"kraft_paul\",wodate=\"2008-01-28\",bel=2,wklg=\"WK\","
            "bem_plan=\"Ruhig \\\"angehen\\\"\\r\\nSonntag frei\",bem_ist=\"ist\"");
        // plan: Monday with an exercise, an AMKT and a free text; Wednesday without entries
        unit("P", 1, 1, "09:30:00", "Locker\r\nDehnen");
        // These three entries are the Monday rows that `planWeek` expects, in `pos` order.
        entry("P", 1, 1, 1, 1, 0, "100003020");
        entry("P", 1, 1, 2, 40, 1, "Klimmzüge;30");
        entry("P", 1, 1, 3, 0, 2, "Laufen \"locker\"");
        // With no entries, this unit still gets a header row.
        unit("P", 3, 1, "16:00:00", "");
        // entries of a day without unit row are not printed
        entry("P", 5, 1, 1, 2, 0, "050005010");
        // actual: Tuesday with two steps, one failed repetition
        unit("I", 2, 1, "17:00:00", "");
        // One entry carrying two steps separated by ';', shown as two step cells in the actual
        // week.
        entry("I", 2, 1, 1, 2, 0, "080005030;090003021");
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        // Erasing the section first makes every layout key fall back to its default for each test.
        IniFile()->EraseSection(kSection);
        // The header prints "Trainer: " plus this value, which is why `planWeek` expects "Trainer:
        // Meier".
        IniFile()->WriteString(kSection, "Trainer", "Meier");
    }

    void planWeek()
    {
        // The plan page with default settings, from the title table through the figure tables, the
        // two units and the week remark.
        const QStringList p = body("P");
        VERIFY_LINES(p, QStringList({
            "<TABLE width=100% border=0 cellspacing=2 cellpadding=2>",
            "<TR>",
            "<TD class=\"k_left\" width=35%>Trainer: Meier</TD>",
            "<TD class=\"g_fett\" rowspan=3>WOCHENPLAN</TD>",
            "<TD rowspan=3>&nbsp;</TD>",
            "<TD class=\"k_right\" width=15%>Qez Leipzig/Xelt</TD></TR>",
            "<TR>",
            "<TD>&nbsp;</TD><TD>&nbsp;</TD></TR>",
            "<TR>",
            "<TD class=\"n_fett_left\">Paul Kraft</TD>",
            "<TD class=\"n_fett_right\">Woche:05/2008</TD></TR>",
            "</TABLE>",
            "<CENTER>",
            "<TABLE width=100% border=0 cellspacing=0 cellpadding=2>",
            "<TR>",
            "<TD class=\"n_fett_left\"  style=\"border-left:1px solid #000000;border-top:1px solid #000000;"
            "border-bottom:1px solid #000000;\">",
            "K1-7:&nbsp;11Wh/77kg/0,8t </TD>",
            "<TD class=\"n_fett\" " + b(40) + ">",
            "K1-5:&nbsp;11Wh/77kg/0,8t </TD>",
            "<TD class=\"n_fett\" " + b(40) + ">",
            "AMKT: 30</TD>",
            "<TD class=\"n_fett\" " + b(40) + ">",
            "Bel.: h</TD>",
            "<TD class=\"n_fett_right\" " + b(44) + ">WK</TD>",
            "</TR></TABLE>",
            "<TABLE width=100% cellspacing=0 cellpadding=1>",
            "<TR>",
            "<TD class=\"n_fett\" width=136 " + b(37) + ">K1: 11</TD>",
            "<TD class=\"n_fett\" width=136 " + b(36) + ">K2: </TD>",
            "<TD class=\"n_fett\" width=136 " + b(36) + ">K7: </TD></TR>",
            "<TR>",
            "<TD valign=top " + b(37) + ">",
            "<TABLE width=100% cellspacing=0 cellpadding=0>",
            "<TR><TD class=\"n_fett\">1</TD><TD class=\"k\">6</TD><TD class=\"k\">100</TD><TD class=\"k\">100</TD>"
            "<TD class=\"k\">3</TD></TR>",
            // the entries of a day without unit row count in the figures
            "<TR><TD class=\"n_fett\">2</TD><TD class=\"k\">5</TD><TD class=\"k\">50</TD><TD class=\"k\">50</TD>"
            "<TD class=\"k\">5</TD></TR>",
            "</TABLE></TD>",
            "</TR></TABLE></CENTER>",
            "<TABLE width=100% cellspacing=0 cellpadding=0>",
            "<TR style=\"background-color:#FFFFFF\"><TD class=k_fett " + b(45) + " WIDTH=30px>TÜ</TD><TD class=n_fett "
                + b(44) + ">Montag 09:30 Uhr</TD><TD class=k_fett " + b(44) + " WIDTH=30px>WH</TD><TD class=k_fett "
                + b(44) + " WIDTH=30px>MHG</TD><TD class=k_fett " + b(44) + " WIDTH=30px>BW</TD></TR>",
            "<TR><TD class=n_fett " + b(37) + ">1</TD>",
            "<TD class=n_left " + b(36) + ">",
            "<TABLE cellspacing=0 cellpadding=0><TR>",
            "<TD><TABLE cellspacing=0 cellpadding=2><TR><TD class=\"k\">100/3/2</TD><TD width=30px>&nbsp;</TD></TR></TABLE></TD>",
            "</TR></TABLE>",
            "<TD class=n " + b(36) + " WIDTH=30px>6</TD><TD class=n " + b(36) + " WIDTH=30px>100</TD><TD class=n "
                + b(36) + " WIDTH=30px>100</TD></TR>",
            "<TR><TD class=n_fett " + b(37) + ">40</TD>",
            "<TD class=n_left " + b(36) + ">Klimmzüge</TD><TD class=n " + b(36) + " WIDTH=30px>30</TD><TD class=n "
                + b(36) + " WIDTH=30px>&nbsp;</TD><TD class=n " + b(36) + " WIDTH=30px>&nbsp;</TD></TR>",
            "<TR><TD class=n_fett " + b(37) + "></TD>",
            "<TD class=\"n_left umbruch\" " + b(36) + ">Laufen \"locker\"</TD><TD class=n " + b(36)
                + " WIDTH=30px>&nbsp;</TD><TD class=n " + b(36) + " WIDTH=30px>&nbsp;</TD><TD class=n " + b(36)
                + " WIDTH=30px>&nbsp;</TD></TR>",
            "<TR><TD class=\"n umbruch\" " + b(37) + " colspan=5>Locker<BR>Dehnen</TD></TR>",
            // a unit without entries still has its header row
            "<TR style=\"background-color:#FFFFFF\"><TD class=k_fett " + b(45) + " WIDTH=30px>TÜ</TD><TD class=n_fett "
                + b(44) + ">Mittwoch 16:00 Uhr</TD><TD class=k_fett " + b(44) + " WIDTH=30px>WH</TD><TD class=k_fett "
                + b(44) + " WIDTH=30px>MHG</TD><TD class=k_fett " + b(44) + " WIDTH=30px>BW</TD></TR>",
            "<TR><TD class=\"n umbruch\" colspan=5>Ruhig \"angehen\"<BR>Sonntag frei</TD></TR>",
            "</TABLE>",
        }));
        // `body()` yields only the report body, with no closing html tag; the window's page in
        // `builtByTheReportWindow` ends with "</html>".
        QCOMPARE(p.last(), QString("</TABLE>"));
        // Day 5 has an entry but no unit row, so it gets no day header.
        QVERIFY(!p.join("\n").contains("Freitag"));
        // The Friday entry is also not printed as a step, although the figures above include it.
        QVERIFY(!p.join("\n").contains(">50/5"));
    }

    void actualWeekShowsPlanRemark()
    {
        // The actual week ("I"): its figures and its single Tuesday unit.
        const QStringList p = body("I");
        VERIFY_LINES(p, QStringList({
            "K1-7:&nbsp;20Wh/82kg/1,6t </TD>",
            "<TR><TD class=\"n_fett\">2</TD><TD class=\"k\">20</TD><TD class=\"k\">83</TD><TD class=\"k\">90</TD>"
            "<TD class=\"k\">3</TD></TR>",
        }));
        const QString all = p.join("\n");
        QVERIFY(all.contains(">Dienstag 17:00 Uhr</TD>"));
        // The plan's Monday unit must not leak into the actual page.
        QVERIFY(!all.contains("Montag 09:30"));
        // the failed repetition keeps its step from counting twice, not from being the best weight
        VERIFY_LINES(p, QStringList({
            "<TD><TABLE cellspacing=0 cellpadding=2><TR><TD class=\"k\">80/5/3</TD><TD width=30px>&nbsp;</TD></TR></TABLE></TD>",
            "<TD><TABLE cellspacing=0 cellpadding=2><TR><TD class=\"k\">90/3/2</TD><TD width=30px>&nbsp;</TD></TR></TABLE></TD>",
            "<TD class=n " + b(36) + " WIDTH=30px>21</TD><TD class=n " + b(36) + " WIDTH=30px>83</TD><TD class=n "
                + b(36) + " WIDTH=30px>90</TD></TR>",
            "<TR><TD class=\"n umbruch\" colspan=5>Ruhig \"angehen\"<BR>Sonntag frei</TD></TR>",
        }));
        QVERIFY(!all.contains(">ist<"));
    }

    void layoutOptions()
    {
        // A logo appears, and the key figures and variant-1 step layout are switched off; the
        // blank-line counts, unit colour and remark alignment are changed as well.
        IniFile()->WriteBool(kSection, "Logo", true);
        IniFile()->WriteBool(kSection, "Kennziffern", false);
        IniFile()->WriteBool(kSection, "Variante1", false);
        IniFile()->WriteInteger(kSection, "Leer_1", 2);
        IniFile()->WriteInteger(kSection, "Leer_2", 1);
        IniFile()->WriteInteger(kSection, "Leer_3", 3);
        IniFile()->WriteString(kSection, "Color_TE", "#C0C0C0");
        IniFile()->WriteBool(kSection, "TEBem_zentriert", false);
        IniFile()->WriteBool(kSection, "WoBem_zentriert", false);
        const QStringList p = body("P");
        const QString all = p.join("\n");
        QVERIFY(!all.contains("K1-7"));
        QVERIFY(!all.contains("<CENTER>"));
        // `Leer_1`=2 gives two blank lines below the title.
        QCOMPARE(p.count("<FONT class=n>&nbsp;<BR></FONT>"), 2);
        // one blank row after each of the two units, three after the last
        QCOMPARE(p.count("<TR><TD class=\"n\" colspan=5>&nbsp;</TD></TR>"), 5);
        VERIFY_LINES(p, QStringList({
            "<TD rowspan=3 align=right valign=middle width=20%><IMG src=\"" + GrafikUrl() + "wplogo.jpg\" width=100></TD>",
            "<FONT class=n>&nbsp;<BR></FONT>",
            "<TD><TABLE cellspacing=0 cellpadding=0><TR><TD class=\"k\" " + b(32) + ">100</TD>",
            "<TD class=\"k\" rowspan=2>2</TD>",
            "<TD class=\"k\" rowspan=2 width=40px>&nbsp;</TD></TR>",
            "<TR><TD class=k>3</TD></TR></TABLE></TD>",
            "<TR><TD class=\"n_left umbruch\" " + b(37) + " colspan=5>Locker<BR>Dehnen</TD></TR>",
            "<TR><TD class=\"n_left umbruch\" colspan=5>Ruhig \"angehen\"<BR>Sonntag frei</TD></TR>",
        }));
        // The unit header rows take the colour from `Color_TE` instead of the default white.
        QVERIFY(all.contains("<TR style=\"background-color:#C0C0C0\">"));
    }

    // What the report window shows of the steps and what the paper gets:
    // the sets follow the repetitions without a blank.
    void stepsShownAsWritten()
    {
        // Builds the report window on the actual week, as `builtByTheReportWindow` does.
        TFWndHtml w(nullptr);
        QVERIFY(w.Build(TWochenplanParams{kSpid, kMonday, "I"}));
        const QString text = w.VHtml->toPlainText();
        QVERIFY2(text.contains("80/5/3") && text.contains("90/3/2"), qPrintable(text));
        // printed into a file, read back by another program
        QTemporaryDir dir;
        const QString file = dir.filePath("wochenplan.pdf");
        // The shared printer writes a PDF, and the file dialog is preset to answer with the
        // temporary path.
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        ChooseFileInDialog(file);
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        QProcess pdftotext;
        // Needs `pdftotext` on the `PATH`; `waitForFinished(-1)` waits without a timeout and
        // returns false if the program cannot start.
        pdftotext.start("pdftotext", {"-layout", file, "-"});
        QVERIFY(pdftotext.waitForFinished(-1));
        const QString paper = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // "/3 /2" would mean a space got between the parts of a step on paper.
        QVERIFY2(paper.contains("80/5/3") && paper.contains("90/3/2") && !paper.contains("/3 /2"), qPrintable(paper));
        QVERIFY(paper.contains("Woche:05/2008"));
    }

    void storedTextsAppearAsTyped_data()
    {
        // Each row is text that an HTML reader would take as markup or an entity unless the report
        // escapes it.
        QTest::addColumn<QString>("text");
        QTest::newRow("picture of a device") << "<img src=/dev/zero>";
        QTest::newRow("open comment") << "<b>x</b> <!-- y";
        QTest::newRow("entity and brackets") << "a &amp; b < c > d";
    }
    void storedTextsAppearAsTyped()
    {
        // a text in every stored place of the page: name, trainer, unit
        // remark, free-text entry and week remark
        QFETCH(QString, text);
        // The text is quoted for SQL by `TMysqlObj::Quote`, so quotes and brackets reach the
        // database unchanged.
        const QString q = TMysqlObj::Quote(text);
        run("UPDATE sp SET name=" + q + " WHERE spid=\"kraft_paul\"");
        run("UPDATE te SET bem=" + q + " WHERE spi=\"P\" AND tag=1");
        run("UPDATE te_ueb SET lststbem=" + TMysqlObj::Quote("Laufen " + text) + " WHERE spi=\"P\" AND art=2");
        run("UPDATE wo SET bem_plan=" + TMysqlObj::Quote("Woche " + text));
        IniFile()->WriteString(kSection, "Trainer", "Trainer " + text);
        // The page is built before any check, and the fixture rows are restored right after, so a
        // failing check cannot leave altered rows for later tests; `init()` restores the trainer.
        const QStringList p = body("P");
        run("UPDATE sp SET name=\"Kraft\" WHERE spid=\"kraft_paul\"");
        run("UPDATE te SET bem=\"Locker\\r\\nDehnen\" WHERE spi=\"P\" AND tag=1");
        run("UPDATE te_ueb SET lststbem=\"Laufen \\\"locker\\\"\" WHERE spi=\"P\" AND art=2");
        run("UPDATE wo SET bem_plan=\"Ruhig \\\"angehen\\\"\\r\\nSonntag frei\"");
        QTextDocument doc;
        // Rendering the page as HTML and comparing plain text shows each stored text appears
        // literally rather than being read as markup.
        doc.setHtml(p.join("\n"));
        const QString shown = doc.toPlainText();
        for (const QString& expected : {"Trainer: Trainer " + text, "Paul " + text, "Laufen " + text, "Woche " + text})
            QVERIFY2(shown.contains(expected), qPrintable(expected + "\n" + shown));
        // Five places hold the text: trainer, name, unit remark, free-text entry and week remark.
        QCOMPARE(shown.count(text), 5);
        // Only the "picture of a device" row contains "<img"; for it, the check fails if the tag
        // reached the page unescaped.
        QVERIFY(!p.join("\n").contains("<img", Qt::CaseInsensitive));
    }

    void layoutValuesOutsideTheSettings()
    {
        // blank lines beyond the nine the settings window allows, and a
        // colour that is no colour
        IniFile()->WriteInteger(kSection, "Leer_1", 100000000);
        IniFile()->WriteInteger(kSection, "Leer_2", 100000000);
        IniFile()->WriteInteger(kSection, "Leer_3", -5);
        IniFile()->WriteString(kSection, "Color_TE", "red\"><img src=\"/dev/zero");
        const QStringList p = body("P");
        // `Leer_1` is capped at nine.
        QCOMPARE(p.count("<FONT class=n>&nbsp;<BR></FONT>"), 9);
        // The counts agree with `Leer_2` capped at nine for each of the two units and the negative
        // `Leer_3` adding no rows.
        QCOMPARE(p.count("<TR><TD class=\"n\" colspan=5>&nbsp;</TD></TR>"), 2 * 9);
        // A colour that is rejected falls back to white.
        QVERIFY(p.join("\n").contains("<TR style=\"background-color:#FFFFFF\">"));
        QVERIFY(!p.join("\n").contains("<img", Qt::CaseInsensitive));
    }

    void weekWithoutFigures()
    {
        // a week of another athlete without any training: first line only, no complex table
        const QStringList page = body("P", "niemand");
        VERIFY_LINES(page, QStringList({"<TD class=\"n_fett_left\" " + b(41) + ">",
                                        "<TD class=\"n_fett\" " + b(40) + ">",
                                        "<TD class=\"n_fett_right\" " + b(44) + "></TD>", "</TR></TABLE>",
                                        "</CENTER>", "<TABLE width=100% cellspacing=0 cellpadding=0>", "</TABLE>"}));
        // Without data there is no complex table.
        QVERIFY(!page.join("\n").contains("K1:"));
    }

    void builtByTheReportWindow()
    {
        TFWndHtml w(nullptr);
        // `Build` takes the same parameters `body()` passes to `WochenplanReport`.
        QVERIFY(w.Build(TWochenplanParams{kSpid, kMonday, "I"}));
        QCOMPARE(w.ReportType, quint8(rkWochenplan));
        QStringList page = w.CurrentPage();
        QVERIFY(page.contains("<TD class=\"g_fett\" rowspan=3>WOCHENPLAN</TD>"));
        QVERIFY(page.join("\n").contains(">Dienstag 17:00 Uhr</TD>"));
        // The window's page is a full HTML document.
        QCOMPARE(page.last(), QString("</html>"));
        // the rebuild takes the same athlete, week and data kind
        IniFile()->WriteString(kSection, "Trainer", "Schulze");
        // `Rebuild` reruns with the stored athlete, week and data kind and reads the layout again,
        // so the new trainer shows.
        QVERIFY(w.Rebuild());
        // The rebuild appends a second page rather than replacing the first.
        QCOMPARE(int(w.Pages.size()), 2);
        page = w.CurrentPage();
        QVERIFY(page.contains("<TD class=\"k_left\" width=35%>Trainer: Schulze</TD>"));
        QVERIFY(page.join("\n").contains(">Dienstag 17:00 Uhr</TD>"));
    }
};

LOM_WINDOW_TEST_MAIN(TestWochenplanReport)
#include "tst_wochenplanreport.moc"
