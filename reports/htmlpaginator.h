#pragma once
// The page breaking of HTML reports.
//
// THtmlPaginator lays a document out once for the printer's page and draws
// single pages from that layout; printing and the page preview both use it,
// so the preview shows exactly the page breaks of the print-out. A page too
// wide for the paper is drawn smaller, on landscape paper when it is much too
// wide, and what still does not fit goes on further sheets beside it. Every
// sheet can be read on its own: it begins with the page's caption and ends
// with "Seite n von m".

#include <QFont>
#include <QPicture>
#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

class THtmlPaginator {
public:
    // Lays out a copy of source for the printable area of printer (its page
    // within the margins). The copy takes images through source's parent
    // (the viewer), as the shown page does. A portrait printer is turned to
    // landscape when the document is much wider than the portrait page.
    THtmlPaginator(const QTextDocument* source, QPrinter* printer);
    // The same with a document of its own, taken over (made on the thread
    // that paginates and prints).
    THtmlPaginator(std::unique_ptr<QTextDocument> doc, QPrinter* printer);
    // The same drawn at scale, on the paper as printer has it now: a part of
    // a print-out whose first part decided both, so all its sheets look alike.
    THtmlPaginator(std::unique_ptr<QTextDocument> doc, QPrinter* printer, qreal scale);
    ~THtmlPaginator();

    int PageCount() const { return m_pageCount; }
    // The whole sheet, in printer pixels.
    QSizeF PaperSize() const { return m_paper; }
    int ResolutionX() const { return m_dpiX; }
    int ResolutionY() const { return m_dpiY; }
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

    // The sheets are sheets first + 1 on of a print-out of total sheets
    // (their foot lines say so); by default the print-out is the document's.
    void SetNumbering(int first, int total);

    // Draws page index (0-based) with the body's top left at the painter's
    // origin, in printer pixels.
    void DrawPage(QPainter* painter, int index) const;
    // The whole sheet of page index as a recorded picture (margins included).
    QPicture PagePicture(int index) const;

    // Prints every page on the printer; false when the printer cannot
    // start or the print-out cannot be finished, or when progress (told
    // before each page how many are done of how many) says to stop: then
    // the print-out is given up and cancelled tells so.
    bool Print(const std::function<bool(int done, int count)>& progress = {}, bool* cancelled = nullptr) const;

private:
    // Lays the document out for the paper; scale 0: at the scale and on the
    // paper the document's width asks for.
    void layOut(qreal scale);
    // Paper, page body and offset of the printer as it is set now.
    void measurePage();
    // The pages down to end, each ending at one of ends, at one of the
    // better ones where that is not much higher (both in order).
    void paginate(const QVector<qreal>& ends, const QVector<qreal>& better, qreal end);
    // The line at the foot of sheet index: "Seite n von m", m the sheets of
    // the whole print-out.
    QString footText(int index) const;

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

    std::unique_ptr<QTextDocument> m_doc;
    QPrinter* m_printer;
    // the page body (the area within the margins) and where it starts on
    // the sheet, in printer pixels
    QSizeF m_body;
    QSizeF m_paper;
    QPointF m_offset;
    int m_dpiX = 0;
    int m_dpiY = 0;
    // the foot line's font and the room it takes at the foot of the body,
    // in printer pixels
    QFont m_footFont;
    qreal m_foot = 0;
    // the page's caption, in units of the document: its first band when
    // that is a title above the rest (the report, the athlete, the
    // macrocycle and its period, the comparison), to the next band; every
    // sheet below the first row begins with it (none when equal)
    qreal m_captionTop = 0;
    qreal m_captionBottom = 0;
    int m_pageCount = 0;
    // the foot lines' numbering: the first sheet's number less one, and the
    // sheets of the print-out (0: the document's)
    int m_firstNumber = 0;
    int m_totalNumber = 0;
    int m_columns = 1;
    QVector<TSheetBand> m_bands;
    QVector<TPage> m_pages;
    qreal m_scale = 1;
};

// Prints count sheets on printer, drawn by draw (with the body's top left at
// the painter's origin); see THtmlPaginator::Print.
bool PrintSheets(QPrinter* printer, int count, const std::function<void(QPainter*, int)>& draw,
                 const std::function<bool(int, int)>& progress, bool* cancelled);
