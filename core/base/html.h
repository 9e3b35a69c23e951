#pragma once
// The frame of every HTML page of the program: the head with the report
// style sheet, the foot, and the cell text of a signed difference. A builder
// writes into a list of its own: HtmlHead, its body lines, HtmlFoot.

#include <QColor>
#include <QString>
#include <QStringList>

// The three font sizes of the report style sheet, in points: the classes
// k... (small), n... (normal) and g... (large). The print settings hold them
// (ReadHtmlFontSizes in settings.h); a page takes them from its caller.
struct THtmlFontSizes {
    int Small = 7;
    int Normal = 9;
    int Large = 11;
};

// Empties the page and writes the head with the style sheet in those sizes.
void HtmlHead(QStringList& page, const THtmlFontSizes& sizes = THtmlFontSizes());

// Closes the page. Given a name, the page is also written to WorkDir() + name +
// ".htm" (Latin-1, CR LF after every line and once more at the end). Returns
// false when that file cannot be written (a message has been shown); the
// calling report stops then.
bool HtmlFoot(QStringList& page, const QString& name = QString());

// A stored or typed text as it enters a page's element content: '<', '>'
// and '&' written as entities, so a name or a remark can neither end the
// page early nor make the viewer load a file. Pages put no stored text into
// attribute values, so quotes stay as typed.
QString HtmlText(const QString& text);

// The class of a table cell whose text is prose (a remark, a free text): it
// may wrap between words. Every other cell keeps its text on one line, so a
// number, a name or a mark never breaks inside its cell; the viewer that
// shows and prints the pages applies the rule (HtmlCellRules).
extern const QString HtmlProse;

// The style rules behind it, for the document that shows a page.
QString HtmlCellRules();

// A difference as report cell text: "0" for 0 and for a missing value (NaN),
// else the value with the sign class minus or plus ("+" written before it).
QString SignedHtml(int decimals, double value);

// The unit row colour of the layout settings, stored as "#RRGGBB". A text
// that is not six hexadecimal digits after removing every '#' gives white,
// the colour a missing key stands for.
QColor HtmlToColor(const QString& text);
QString ColorToHtml(const QColor& colour);

// One row of a report table, "<TR class=<rowClass> bgColor=#FFFFFF>" and its
// cells, as one line of the page: the white row over the black table
// background that draws the grid.
class THtmlRow {
public:
    explicit THtmlRow(const QString& rowClass);
    // A cell with an optional text class, border sides (sfLeft, sfRight, ...
    // drawn in black) and further attributes such as "colspan=2".
    THtmlRow& Cell(const QString& text, const QString& cls = QString(), int border = 0,
                   const QString& extra = QString());
    // Plain cells, one per text.
    THtmlRow& Cells(const QStringList& texts);
    QString Line() const;

private:
    QString m_row;
};

// Sides of a report cell that carry a rule line (HtmlBorderStyle).
enum TSideFlag {
    sfLeft = 1,
    sfCenter = 2,
    sfRight = 4,
    sfTop = 8,
    sfBottom = 0x20
};

// The style attribute that draws the flagged sides' lines in colour (black
// when empty); empty without flags.
QString HtmlBorderStyle(int flags, const QString& colour);
