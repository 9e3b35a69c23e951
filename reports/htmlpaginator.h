#pragma once
// The page breaking of HTML reports.
//
// THtmlPaginator lays a document out once for the printer's page and draws
// single pages from that layout; printing and the page preview both use it,
// so the preview shows exactly the page breaks of the print-out. A page too
// wide for the paper is drawn smaller, on landscape paper when it is much too
// wide, and what still does not fit goes on further sheets beside it. Every
// sheet can be read on its own: it begins with the page's caption and ends
// with "Seite n von m" (TSheetFoot).

#include <QFont>
#include <QPageLayout>
#include <QPicture>
#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

// The paper of a print-out as the printer is set up (its page, margins and
// orientation, and its resolution): a value of its own, so that a page is
// laid out for it on any thread while the printer itself is set up anew
// for the next print-out, or is gone with the program.
struct TPaper {
    QPageLayout Layout;
    int Resolution = 0;
    // The whole sheet, and the page body within the margins, in printer pixels.
    QSizeF Size() const;
    QRectF Body() const;
};
TPaper PaperOf(const QPrinter& printer);

// The line at the foot of every sheet, "Seite n von m", in the page's font
// family and as large on every sheet whatever the scale of the page.
class TSheetFoot {
public:
    TSheetFoot(const QString& fontFamily, const TPaper& paper);
    // The room the line takes at the foot of the body, in printer pixels.
    qreal Height() const { return m_height; }
    // Draws the line of sheet number (1-based) of total, with the body's
    // top left at the painter's origin.
    void Draw(QPainter* painter, int number, int total) const;

private:
    QFont m_font;
    QSizeF m_body;
    qreal m_height = 0;
};

class THtmlPaginator {
public:
    // Lays out a document of its own, taken over, for the page body of paper
    // (the page within the margins), on the calling thread, where it stays
    // with its layout (the engine's fonts belong to the thread that shaped
    // the text). Portrait paper is turned to landscape when the document is
    // much wider than the portrait page (Paper() tells). A scale above 0
    // draws it at that scale on paper as it is: a part of a print-out whose
    // first part decided both, so all its sheets look alike.
    THtmlPaginator(std::unique_ptr<QTextDocument> doc, const TPaper& paper, qreal scale = 0);
    // The same with a copy of source, for printer as it is set up. The copy
    // takes images through source's parent (the viewer), as the shown page
    // does.
    THtmlPaginator(const QTextDocument* source, QPrinter* printer);
    ~THtmlPaginator();

    int PageCount() const { return m_pageCount; }
    // The paper as the document takes it: turned when it is much too wide.
    TPaper Paper() const { return m_paperSetup; }
    // Factor the document is drawn with: below 1 when it is wider than the
    // page body (a table of many columns), down to MinScale.
    qreal Scale() const { return m_scale; }
    // Sheets side by side that the document takes at most: more than 1 when
    // it is wider than MinScale lets a page show. Pages run across first,
    // then down, a page down on as many sheets as its bands take; each
    // table is cut between its own columns, never through a number or
    // word, where the sheet leaves room for that, its columns spread evenly
    // over its sheets.
    int Columns() const { return m_columns; }
    // A stretch of the document from top to bottom (a table, or the text
    // between tables) and where its sheets across begin, with its right end,
    // in units of Document(). Each sheet shows each band from its own edge;
    // the sheets after the first begin with the table's label columns
    // (LabelLeft to LabelRight; none when they are equal), and every page
    // a table goes on to begins with its header rows; the page's title and
    // the text that heads a table of several sheets are on every sheet
    // beside each other: so each sheet can be read on its own. Anything
    // else of one sheet (a table, a legend) is printed once.
    struct TSheetBand {
        qreal Top = 0;
        qreal Bottom = 0;
        QVector<qreal> Edges;
        qreal LabelLeft = 0;
        qreal LabelRight = 0;
        // the table's header rows: from Top to HeaderBottom (none when
        // that is not below Top)
        qreal HeaderBottom = 0;
        // the table's caption across it: from Top to CaptionBottom, on the
        // sheets after the first from their left edge
        qreal CaptionBottom = 0;
        // a band of one sheet drawn on every sheet beside the first, from
        // HeadingTop on (its last line, when it is text that heads a table)
        bool OnEverySheet = false;
        qreal HeadingTop = 0;
    };
    QVector<TSheetBand> Bands() const { return m_bands; }
    // The smallest factor a print-out is drawn with: below it the text would
    // be too small to read, and the page is split instead.
    static constexpr qreal MinScale = 0.6;
    // A page that portrait paper takes at this factor or larger stays
    // portrait (a weekly plan a little too wide); a wider one turns the
    // paper to landscape.
    static constexpr qreal PortraitScale = 0.75;
    // The laid-out copy (for tests: what the paper shows).
    const QTextDocument* Document() const { return m_doc.get(); }

    // Draws the body of page index (0-based), all but its foot line, with
    // the body's top left at the painter's origin, in printer pixels.
    void DrawPage(QPainter* painter, int index) const;
    // The same recorded as a picture: drawn later, on any thread, without
    // the document (the picture keeps the text, not the shaped fonts).
    QPicture PagePicture(int index) const;

private:
    // Paper, page body and offset of the paper as set up now.
    void measurePage();
    // The pages down to end, each ending at one of ends, at one of the
    // better ones where that is not much higher (both in order).
    void paginate(const QVector<qreal>& ends, const QVector<qreal>& better, qreal end);

    // A page: the part of the document from From to To, below the caption
    // (Caption high, none on the first page down) and the header rows of
    // band Header (Shift high) when it goes on with a table.
    struct TPage {
        qreal From = 0;
        qreal To = 0;
        qreal Caption = 0;
        int Header = -1;
        qreal Shift = 0;
        // the sheets across and the first one's index
        int Columns = 1;
        int First = 0;
    };

    // the paper as set up, and a device of its resolution that the
    // document is laid out for (it outlives the layout)
    TPaper m_paperSetup;
    std::unique_ptr<QPaintDevice> m_device;
    std::unique_ptr<QTextDocument> m_doc;
    // the page body (the area within the margins), in printer pixels
    QSizeF m_body;
    // the room the foot line takes at the foot of the body, in printer pixels
    qreal m_foot = 0;
    // the page's caption, in units of the document: its first band when
    // that is a title above the rest (the report, the athlete, the
    // macrocycle and its period, the comparison), to the next band; every
    // sheet below the first row begins with it (none when equal)
    qreal m_captionTop = 0;
    qreal m_captionBottom = 0;
    int m_pageCount = 0;
    int m_columns = 1;
    QVector<TSheetBand> m_bands;
    QVector<TPage> m_pages;
    qreal m_scale = 1;
};

// Prints count sheets on printer, drawn by draw (with the body's top left at
// the painter's origin); false when the printer cannot start or the
// print-out cannot be finished, or when progress (told before each sheet how
// many are done of how many) says to stop: then the print-out is given up
// and cancelled tells so.
bool PrintSheets(QPrinter* printer, int count, const std::function<void(QPainter*, int)>& draw,
                 const std::function<bool(int, int)>& progress, bool* cancelled);
