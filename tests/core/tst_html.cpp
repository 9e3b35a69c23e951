/*
 * Tests the HTML page helpers and the lookup tables they rely on. HtmlHead writes a page's style
 * head, using font sizes read from the print section of the settings file. HtmlFoot closes a page
 * and can save it as Windows-1252 text with CRLF line ends. SignedHtml and the colour conversions
 * are checked against tables of cases. initTestCase opens the settings file and points the work
 * folder at the test program folder, and init erases the print section before each test, so every
 * head starts from the default sizes unless a test stores its own.
 */
#include "testsupport.h"

#include "html.h"
#include "inifile.h"
#include "settings.h"
#include "konst.h"
#include "numbers.h"
#include "windows1252.h"
#include "files.h"

#include <QFile>

namespace {

// The head as a page must start, with the default sizes 7, 9 and 11 points.
QStringList expectedHead(const QString& k, const QString& n, const QString& g)
{
    // Heads are compared line for line, so any change to the style text HtmlHead writes must be
    // made here too; k fills the k classes, n the n, minus and plus classes, and g the g classes.
    return {
        "<html>",
        "<head>",
        "<title>Recherche</title>",
        "<style type=\"text/css\">",
        "  body {FONT-FAMILY: Verdana;}",
        "  a.a1:link    {color:#000000;text-decoration:none;}",
        "  a.a1:visited {color:#000000;text-decoration:none;}",
        "  a.a1:hover   {background-color:#000000;color:#ffffff;text-decoration:none;}",
        "  a.a2:link    {color:#000000;text-decoration:none;}",
        "  a.a2:visited {color:#000000;text-decoration:none;}",
        "  a.a2:hover   {color:#000000;text-decoration:underline;}",
        "  a.a3:link    {color:#ffffff;text-decoration:none;}",
        "  a.a3:visited {color:#000000;text-decoration:none;}",
        "  a.a3:hover   {background-color:#ffffff;color:#000000;text-decoration:none;}",
        "   .border_1   {border:1px solid black;}",
        "   .border_2   {border:2px solid black;}",
        "   .border_1_1 {border:3px double black;}",
        "   .b_left     {border-left:1px solid black;}",
        "   .b_right    {border-right:1px solid black;}",
        "   .b_top      {border-top:1px solid black;}",
        "   .b_bottom   {border-bottom:1px solid black;}",
        "   .b_left_2   {border-left:2px solid black;}",
        "   .b_right_2  {border-right:2px solid black;}",
        "   .b_top_2    {border-top:2px solid black;}",
        "   .b_bottom_2 {border-bottom:2px solid black;}",
        "   .cl_1        {background-color: #D6D6D6;}",
        "   .cl_1_hell   {background-color: #F0F0F0;}",
        "   .cl_1_dunkel {background-color: #B7B7B7;}",
        "   .minus       {color:red;text-align:center;font-size:" + n + ";font-weight:normal;}",
        "   .plus        {color:green;text-align:center;font-size:" + n + ";font-weight:normal;}",
        "   .n            {color:#000000;text-align:center;font-size:" + n + ";font-weight:normal;}",
        "   .n_left       {color:#000000;text-align:left;font-size:" + n + ";font-weight:normal}",
        "   .n_right      {color:#000000;text-align:right;font-size:" + n + ";font-weight:normal;}",
        "   .n_fett       {color:#000000;text-align:center;font-size:" + n + ";font-weight:bold;}",
        "   .n_fett_left  {color:#000000;text-align:left;font-size:" + n + ";font-weight:bold;}",
        "   .n_fett_right {color:#000000;text-align:right;font-size:" + n + ";font-weight:bold;}",
        "   .g            {color:#000000;text-align:center;font-size:" + g + ";font-weight:normal;}",
        "   .g_left       {color:#000000;text-align:left;font-size:" + g + ";font-weight:normal;}",
        "   .g_right      {color:#000000;text-align:right;font-size:" + g + ";font-weight:normal;}",
        "   .g_fett       {color:#000000;text-align:center;font-size:" + g + ";font-weight:bold;}",
        "   .g_fett_left  {color:#000000;text-align:left;font-size:" + g + ";font-weight:bold;}",
        "   .g_fett_right {color:#000000;text-align:right;font-size:" + g + ";font-weight:bold;}",
        "   .k            {color:#000000;text-align:center;font-size:" + k + ";font-weight:normal;}",
        "   .k_left       {color:#000000;text-align:left;font-size:" + k + ";font-weight:normal;}",
        "   .k_right      {color:#000000;text-align:right;font-size:" + k + ";font-weight:normal;}",
        "   .k_fett       {color:#000000;text-align:center;font-size:" + k + ";font-weight:bold;}",
        "   .k_fett_left  {color:#000000;text-align:left;font-size:" + k + ";font-weight:bold;}",
        "   .k_fett_right {color:#000000;text-align:right;font-size:" + k + ";font-weight:bold;}",
        "</style>",
        "</head>",
        "<body>",
    };
}

// The print section: init erases it before every test, so sizes stored by one test cannot reach
// the next.
const QString kSection = QStringLiteral("FEinstellungen_Drucken");

}  // namespace

class TestKvrHtml : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OpenIniFile(ConfigFileName());
        // The footer tests save their pages under WorkDir(), which is this folder.
        SetWorkDir(TestProgramDir());
    }
    void cleanupTestCase()
    {
        CloseIniFile();
    }
    // Without this, sizes written by headWithStoredSizes or a data row would still be read by
    // later tests.
    void init() { IniFile()->EraseSection(kSection); }

    void constantTables()
    {
        QCOMPARE(SexNames, QStringList({"Männer", "Frauen"}));
        QCOMPARE(WeekdayAbbr, QStringList({"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}));
        QCOMPARE(WeekdayNames,
                 QStringList({"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"}));
        QCOMPARE(WeekLoadCodes, QStringList({"", "g", "m", "h", "a"}));
        QCOMPARE(WeekLoadNames, QStringList({"", "gesenkt", "mittel", "hoch", "ansteigend"}));
        QCOMPARE(CompetitionKinds, QStringList({"", "NT", "DM", "IT", "BL", "EM", "WM", "OS"}));
        // stored codes read through their offsets: bel 2 is "h", wkart 6 "OS",
        // sex 1 "Frauen", weekday 7 "So"; bel -1 (none) the empty entry
        QCOMPARE(WeekLoadCodes.value(2 + 1), QString("h"));
        QCOMPARE(WeekLoadNames.value(-1 + 1), QString());
        QCOMPARE(CompetitionKinds.value(6 + 1), QString("OS"));
        QCOMPARE(WeekdayAbbr.value(7 - 1), QString("So"));
        // QStringList::value returns an empty string for an index past the end, so an unknown
        // competition code reads as no name rather than failing.
        QCOMPARE(CompetitionKinds.value(42), QString());
    }

    void headWithDefaultSizes()
    {
        // The page starts with a stale line; the exact comparison shows that HtmlHead replaces the
        // page rather than appending to it.
        QStringList page{"left over from an earlier page"};
        HtmlHead(page, ReadHtmlFontSizes());
        QCOMPARE(page, expectedHead("7pt", "9pt", "11pt"));
        // With nothing stored, the form that takes no sizes gives the same head as the defaults
        // read from the settings.
        HtmlHead(page);
        QCOMPARE(page, expectedHead("7pt", "9pt", "11pt"));
    }

    void headWithStoredSizes()
    {
        // Sizes are stored as plain numbers of points; they come back with "pt" added, so "6"
        // becomes 6pt.
        IniFile()->WriteString(kSection, "Font_klein", "6");
        IniFile()->WriteString(kSection, "Font_normal", "10");
        IniFile()->WriteString(kSection, "font_GROSS", "14");  // keys ignore letter case
        QStringList page;
        HtmlHead(page, ReadHtmlFontSizes());
        QCOMPARE(page, expectedHead("6pt", "10pt", "14pt"));
        // Sizes given directly bypass the settings; the order is small, normal, large, so {5, 8,
        // 20} fills k with 5pt, n with 8pt and g with 20pt.
        HtmlHead(page, {5, 8, 20});
        QCOMPARE(page, expectedHead("5pt", "8pt", "20pt"));
    }

    void headWithSizesOutsideTheSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("small");
        // 100000 is above the 20-point limit, so it is read as 20pt.
        QTest::newRow("huge") << "100000" << "20pt";
        // 0 is below the 1-point limit, so it is read as 1pt.
        QTest::newRow("zero") << "0" << "1pt";
        // A value that carries style text is not a number, so none of it reaches the head; the
        // small size falls back to its default of 7pt.
        QTest::newRow("style sheet text") << "9pt;} body {background:url(/dev/zero)" << "7pt";
    }
    void headWithSizesOutsideTheSettings()
    {
        // the settings window allows 1 to 20 points: a size beyond reads as
        // the nearer bound, a text that is no number as the default
        QFETCH(QString, stored);
        QFETCH(QString, small);
        // Only the small size is written, so the normal and large sizes keep their defaults of 9pt
        // and 11pt in every row.
        IniFile()->WriteString(kSection, "Font_klein", stored);
        QStringList page;
        HtmlHead(page, ReadHtmlFontSizes());
        QCOMPARE(page, expectedHead(small, "9pt", "11pt"));
    }

    void footWithoutName()
    {
        QStringList page;
        HtmlHead(page);
        page << "<p>x</p>";
        // Any file with an empty name is removed first, so the check at the end can only pass if
        // HtmlFoot wrote no file.
        QFile::remove(WorkDir() + ".htm");
        // Without a name, HtmlFoot returns true and only appends the closing tags.
        QVERIFY(HtmlFoot(page));
        QCOMPARE(page.mid(page.size() - 3), QStringList({"<p>x</p>", "</body>", "</html>"}));
        QVERIFY(!QFile::exists(WorkDir() + ".htm"));
    }

    void footWritesFile()
    {
        QStringList page;
        HtmlHead(page);
        // Umlauts, plus the euro sign, dash and German quotes, which Windows-1252 holds and
        // Latin-1 lacks.
        page << "<p>Gewichtheben für Männer</p>" << QString::fromUtf8("<p>Startgeld 5 € – „bar“</p>");
        const QString file = WorkDir() + "bericht.htm";
        QFile stale(file);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(100000, 'x'));  // an older, longer page is replaced whole
        stale.close();
        // The expected bytes are each page line in Windows-1252 followed by CRLF, then one more
        // empty CRLF line; comparing the whole file also shows the 100000 stale bytes are gone.
        QVERIFY(HtmlFoot(page, "bericht"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QByteArray expected;
        for (const QString& l : page)
            expected += ToWindows1252(l) + "\r\n";
        expected += "\r\n";
        QCOMPARE(bytes, expected);
        // These spot checks confirm the encoding itself, in case ToWindows1252 and HtmlFoot shared
        // the same wrong mapping.
        QVERIFY(bytes.contains("f\xfcr M\xe4nner"));
        // The literal is split after \x84 because a hex escape would otherwise swallow the letters
        // "ba" that follow it.
        QVERIFY(bytes.contains("5 \x80 \x96 \x84" "bar\x93"));
    }

    void footReportsUnwritableFile()
    {
        QStringList page;
        HtmlHead(page);
        // Messages are cleared so that the count below only sees what this save reports.
        Messages().Clear();
        // The folders in this name do not exist, so the save fails; HtmlFoot returns false and
        // reports exactly one message.
        QVERIFY(!HtmlFoot(page, "kein/ordner/da"));
        QCOMPARE(Messages().Texts.size(), 1);
    }

    void signedHtml_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 1 << 0.0 << "0";
        // Negative zero and a missing value (NaN) print as a plain 0, with no sign and no colour
        // class.
        QTest::newRow("negative zero") << 1 << -0.0 << "0";
        QTest::newRow("missing") << 1 << NaN << "0";
        // Values use a decimal comma; negatives get the red minus class and positives the green
        // plus class with an explicit +.
        QTest::newRow("minus") << 1 << -2.5 << "<FONT class=minus>-2,5</FONT>";
        QTest::newRow("plus") << 1 << 2.5 << "<FONT class=plus>+2,5</FONT>";
        // With 0 decimals the value prints with no fraction.
        QTest::newRow("plus whole") << 0 << 12.0 << "<FONT class=plus>+12</FONT>";
    }
    void signedHtml()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SignedHtml(decimals, value), text);
    }

    void htmlColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("back");
        QTest::newRow("orange") << "#FF8000" << QColor(255, 128, 0) << "#FF8000";
        QTest::newRow("lower case") << "#12AB9f" << QColor(0x12, 0xAB, 0x9F) << "#12AB9F";
        // The # is optional on input but is always present on output.
        QTest::newRow("without #") << "0000ff" << QColor(0, 0, 255) << "#0000FF";
        // Any text that is not exactly six hex digits reads as white, which then prints as
        // #FFFFFF.
        QTest::newRow("too short") << "#FFF" << QColor(255, 255, 255) << "#FFFFFF";
        QTest::newRow("not hex") << "#GG0000" << QColor(255, 255, 255) << "#FFFFFF";
        // A sign is refused even where a number parser would accept it.
        QTest::newRow("sign") << "#+12345" << QColor(255, 255, 255) << "#FFFFFF";
        QTest::newRow("empty") << "" << QColor(255, 255, 255) << "#FFFFFF";
    }
    void htmlColours()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(QString, back);
        QCOMPARE(HtmlToColor(text), colour);
        // Converting back gives upper-case hex digits after #, so the lower-case input comes back
        // as #12AB9F.
        QCOMPARE(ColorToHtml(HtmlToColor(text)), back);
    }
};

LOM_TEST_MAIN(TestKvrHtml)
#include "tst_html.moc"
