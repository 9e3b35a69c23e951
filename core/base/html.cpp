/*
 * Builds HTML report pages as lists of lines. HtmlHead starts the list with a head whose style
 * sheet sizes its text classes from three point sizes; callers then append body lines, often rows
 * made with THtmlRow; HtmlFoot closes the page and, given a name, writes it in Windows-1252 into
 * the working directory. The remaining helpers format signed numbers, escape text, convert colours
 * and build inline border styles.
 */
#include "html.h"

#include "message.h"
#include "numbers.h"
#include "windows1252.h"
#include "files.h"

#include <QFile>

#include <cctype>
#include <cmath>

// The class of cells allowed to wrap: HtmlCellRules keeps every other td on one line.
const QString HtmlProse = QStringLiteral("umbruch");

QString HtmlCellRules()
{
    return QStringLiteral("td {white-space:nowrap;} td.") + HtmlProse + QStringLiteral(" {white-space:normal;}");
}

namespace {

// These values index the sizes array in HtmlHead, so their order must stay Small, Normal, Large.
enum TFontSize { fsSmall, fsNormal, fsLarge };

struct TTextClass {
    const char* begin;
    TFontSize size;
    const char* end;
};

// The twenty text classes of the report style sheet; the size goes between
// the two fixed parts of each line.
const TTextClass kTextClasses[] = {
    {"   .minus       {color:red;text-align:center;font-size:", fsNormal, ";font-weight:normal;}"},
    {"   .plus        {color:green;text-align:center;font-size:", fsNormal, ";font-weight:normal;}"},
    {"   .n            {color:#000000;text-align:center;font-size:", fsNormal, ";font-weight:normal;}"},
    {"   .n_left       {color:#000000;text-align:left;font-size:", fsNormal, ";font-weight:normal}"},
    {"   .n_right      {color:#000000;text-align:right;font-size:", fsNormal, ";font-weight:normal;}"},
    {"   .n_fett       {color:#000000;text-align:center;font-size:", fsNormal, ";font-weight:bold;}"},
    {"   .n_fett_left  {color:#000000;text-align:left;font-size:", fsNormal, ";font-weight:bold;}"},
    {"   .n_fett_right {color:#000000;text-align:right;font-size:", fsNormal, ";font-weight:bold;}"},
    {"   .g            {color:#000000;text-align:center;font-size:", fsLarge, ";font-weight:normal;}"},
    {"   .g_left       {color:#000000;text-align:left;font-size:", fsLarge, ";font-weight:normal;}"},
    {"   .g_right      {color:#000000;text-align:right;font-size:", fsLarge, ";font-weight:normal;}"},
    {"   .g_fett       {color:#000000;text-align:center;font-size:", fsLarge, ";font-weight:bold;}"},
    {"   .g_fett_left  {color:#000000;text-align:left;font-size:", fsLarge, ";font-weight:bold;}"},
    {"   .g_fett_right {color:#000000;text-align:right;font-size:", fsLarge, ";font-weight:bold;}"},
    {"   .k            {color:#000000;text-align:center;font-size:", fsSmall, ";font-weight:normal;}"},
    {"   .k_left       {color:#000000;text-align:left;font-size:", fsSmall, ";font-weight:normal;}"},
    {"   .k_right      {color:#000000;text-align:right;font-size:", fsSmall, ";font-weight:normal;}"},
    {"   .k_fett       {color:#000000;text-align:center;font-size:", fsSmall, ";font-weight:bold;}"},
    {"   .k_fett_left  {color:#000000;text-align:left;font-size:", fsSmall, ";font-weight:bold;}"},
    {"   .k_fett_right {color:#000000;text-align:right;font-size:", fsSmall, ";font-weight:bold;}"},
};

QString points(int pt)
{
    return QString::number(pt) + QStringLiteral("pt");
}

}  // namespace

void HtmlHead(QStringList& p, const THtmlFontSizes& fonts)
{
    // The sizes are ordered as TFontSize; a Small of 8 gives "8pt".
    const QString sizes[] = {points(fonts.Small), points(fonts.Normal), points(fonts.Large)};
    // Anything already in p is dropped.
    p.clear();
    p << QStringLiteral("<html>") << QStringLiteral("<head>") << QStringLiteral("<title>Recherche</title>")
      << QStringLiteral("<style type=\"text/css\">") << QStringLiteral("  body {FONT-FAMILY: Verdana;}");
    p << QStringLiteral("  a.a1:link    {color:#000000;text-decoration:none;}")
      << QStringLiteral("  a.a1:visited {color:#000000;text-decoration:none;}")
      << QStringLiteral("  a.a1:hover   {background-color:#000000;color:#ffffff;text-decoration:none;}")
      << QStringLiteral("  a.a2:link    {color:#000000;text-decoration:none;}")
      << QStringLiteral("  a.a2:visited {color:#000000;text-decoration:none;}")
      << QStringLiteral("  a.a2:hover   {color:#000000;text-decoration:underline;}")
      << QStringLiteral("  a.a3:link    {color:#ffffff;text-decoration:none;}")
      << QStringLiteral("  a.a3:visited {color:#000000;text-decoration:none;}")
      << QStringLiteral("  a.a3:hover   {background-color:#ffffff;color:#000000;text-decoration:none;}");
    p << QStringLiteral("   .border_1   {border:1px solid black;}")
      << QStringLiteral("   .border_2   {border:2px solid black;}")
      << QStringLiteral("   .border_1_1 {border:3px double black;}")
      << QStringLiteral("   .b_left     {border-left:1px solid black;}")
      << QStringLiteral("   .b_right    {border-right:1px solid black;}")
      << QStringLiteral("   .b_top      {border-top:1px solid black;}")
      << QStringLiteral("   .b_bottom   {border-bottom:1px solid black;}")
      << QStringLiteral("   .b_left_2   {border-left:2px solid black;}")
      << QStringLiteral("   .b_right_2  {border-right:2px solid black;}")
      << QStringLiteral("   .b_top_2    {border-top:2px solid black;}")
      << QStringLiteral("   .b_bottom_2 {border-bottom:2px solid black;}");
    p << QStringLiteral("   .cl_1        {background-color: #D6D6D6;}")
      << QStringLiteral("   .cl_1_hell   {background-color: #F0F0F0;}")
      << QStringLiteral("   .cl_1_dunkel {background-color: #B7B7B7;}");
    for (const TTextClass& c : kTextClasses)
        p << QString::fromLatin1(c.begin) + sizes[c.size] + QString::fromLatin1(c.end);
    p << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>");
}

bool HtmlFoot(QStringList& page, const QString& name)
{
    page << QStringLiteral("</body>") << QStringLiteral("</html>");
    // With no name the page is only closed, nothing is written, and the result is success.
    if (name.isEmpty())
        return true;
    QByteArray bytes;
    // the code page browsers take a page without a declared one in: the euro
    // sign and typographic quotes of a name survive
    for (const QString& line : std::as_const(page)) {
        bytes += ToWindows1252(line);
        // Each line ends in CRLF, and one blank line follows the last.
        bytes += "\r\n";
    }
    bytes += "\r\n";
    // The name is given without extension; WorkDir already ends with '/'.
    const QString fileName = WorkDir() + name + QStringLiteral(".htm");
    QFile f(fileName);
    // A short write or a failed flush counts as failure too: a message is shown and false
    // returned.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        ShowMsg(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2").arg(fileName, f.errorString()));
        return false;
    }
    return true;
}

QString SignedHtml(int decimals, double value)
{
    // NaN and exact zero both give a plain "0" without colour.
    if (std::isnan(value) || value == 0.0)
        return QStringLiteral("0");
    if (value < 0)
        return QStringLiteral("<FONT class=minus>") + FloatToDezText(decimals, value) + QStringLiteral("</FONT>");
    // Positive values get an explicit '+' inside the green class.
    return QStringLiteral("<FONT class=plus>+") + FloatToDezText(decimals, value) + QStringLiteral("</FONT>");
}

QColor HtmlToColor(const QString& text)
{
    QString t = text;
    // Every '#' is removed, not only a leading one.
    t.remove(QLatin1Char('#'));
    if (t.size() != 6)
        return QColor(255, 255, 255);
    // Any character that is not an ASCII hex digit gives white, the same as a wrong length.
    for (const QChar ch : std::as_const(t))
        if (!isxdigit(ch.toLatin1()) || ch.unicode() > 127)
            return QColor(255, 255, 255);
    const uint v = t.toUInt(nullptr, 16);
    // "#1A2B3C" reads as 0x1A2B3C and gives (26, 43, 60).
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

QString ColorToHtml(const QColor& colour)
{
    // toRgb converts colours held in other specs. Each component takes two hex digits,
    // upper-cased, so (26, 43, 60) gives "#1A2B3C".
    const QColor c = colour.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Every row gets a white background, and rowClass is inserted without quotes.
THtmlRow::THtmlRow(const QString& rowClass)
    : m_row(QStringLiteral("<TR class=") + rowClass + QStringLiteral(" bgColor=#FFFFFF>"))
{
}

THtmlRow& THtmlRow::Cell(const QString& text, const QString& cls, int border, const QString& extra)
{
    // The cell text goes in as given; text that may hold '<', '>' or '&' needs HtmlText first.
    m_row += QStringLiteral("<TD");
    if (!cls.isEmpty())
        m_row += QStringLiteral(" class=") + cls;
    if (!extra.isEmpty())
        m_row += QLatin1Char(' ') + extra;
    // Border flags go through HtmlBorderStyle with its black default colour.
    m_row += HtmlBorderStyle(border, QString()) + QLatin1Char('>') + text + QStringLiteral("</TD>");
    return *this;
}

THtmlRow& THtmlRow::Cells(const QStringList& texts)
{
    // Each text becomes a cell with Cell's default class, border and extra attributes.
    for (const QString& t : texts)
        Cell(t);
    return *this;
}

QString THtmlRow::Line() const
{
    // The stored row is not changed, so Line may be called more than once.
    return m_row + QStringLiteral("</TR>");
}

QString HtmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only '<', '>' and '&' are replaced; quotes pass through unchanged.
        if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else
            out += c;
    }
    return out;
}

QString HtmlBorderStyle(int flags, const QString& colour)
{
    // Bit 1 is left, 4 right, 8 top and 0x20 bottom. Flags holding only other bits, such as 2,
    // still give an empty ` style=""`.
    if (flags == 0)
        return QString();
    const QString c = colour.isEmpty() ? QStringLiteral("#000000") : colour;
    QString s = QStringLiteral(" style=\"");
    if (flags & 1)
        s += QStringLiteral("border-left:1px solid ") + c + QLatin1Char(';');
    if (flags & 4)
        s += QStringLiteral("border-right:1px solid ") + c + QLatin1Char(';');
    if (flags & 8)
        s += QStringLiteral("border-top:1px solid ") + c + QLatin1Char(';');
    if (flags & 0x20)
        s += QStringLiteral("border-bottom:1px solid ") + c + QLatin1Char(';');
    // Flags 9 give left and top borders: ` style="border-left:1px solid #000000;border-top:1px
    // solid #000000;"`.
    s += QLatin1Char('"');
    return s;
}
