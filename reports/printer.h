#pragma once
// The one printer of the program and the page breaking of HTML reports.
//
// The printer object lives for the whole program, so the printer chosen in
// the print settings and the orientation stay as they were set. When the
// system has no printer, it writes PDF files, each where the user chooses
// (PrintDocument).
//
// THtmlPaginator lays a document out once for the printer's page and draws
// single pages from that layout; printing and the page preview both use it,
// so the preview shows exactly the page breaks of the print-out. A page too
// wide for the paper is drawn smaller, on landscape paper when it is much too
// wide, and what still does not fit goes on further sheets beside it. Every
// sheet can be read on its own: it begins with the page's caption and ends
// with "Seite n von m".

#include <QFont>
#include <QMarginsF>
#include <QStringList>
#include <QPicture>
#include <QSizeF>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class TPageView;
class QPrinter;
class QTextDocument;
class QWidget;

QPrinter* Printer();
// Frees the printer (program end); the next Printer() creates a new one.
void FreePrinter();

// Whether print-outs go into PDF files rather than to a printer.
bool PrintsToFile();

// The file name a print-out of the named report proposes: the name and
// today's date, in the folder chosen last (else the documents folder), with
// a number added while such a file exists.
QString ProposedPdfFile(const QString& name);

// A page to be printed: its lines, read as the page views read them
// (ReadPage in pageview.h).
struct TPrintPage {
    QStringList Lines;
    QString BaseDir;
    QString FontFamily;
    QString ExtraRules;
};

// The page a view shows.
TPrintPage PrintPageOf(const TPageView& view);

class THtmlPaginator;
class TPrintPages;

// Works on the print-out of page on a worker thread, the one way every
// print-out and preview of a page is made: the page is read and laid out for
// printer there (a table of years of weeks in blocks of columns, one after
// the other), and work gets its pages and a progress to tell before each
// page (done of count), which says whether to go on. Meanwhile the windows
// repaint, the waiting window says what is being done and how far it is
// (what), from the reading of the first block on, and Esc or closing a
// window cancels, between two blocks as between two sheets. False when
// cancelled or when work says so.
bool WorkOnPages(const TPrintPage& page, QPrinter* printer, const QString& what,
                 const std::function<bool(const TPrintPages& pages, const std::function<bool(int, int)>& progress)>&
                     work);

// Prints page on the program's printer as set up (margins, orientation)
// by the caller, on a worker (WorkOnPages). Into a file, the user chooses
// where first (a file that exists is replaced only when he says so) and a
// message says where the print-out went. False when nothing was printed:
// the choice or the print-out was cancelled (a file begun is removed), or
// the printer or file could not be written (a message says so).
bool PrintDocument(QWidget* parent, const TPrintPage& page, const QString& name);

// Margins in centimetres from ROben, RUnten, RLinks, RRechts (default "1";
// text that is no number reads 0) and the orientation from Querformat
// (default portrait) of section FEinstellungen_Drucken, set on the printer.
void ApplyPrintSettings(QPrinter* printer);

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
    // Sheets side by side that the document takes: more than 1 when it is
    // wider than MinScale lets a page show. Pages run across first, then
    // down; each table is cut between its own columns, never through a
    // number or word, where the sheet leaves room for that.
    int Columns() const { return m_columns; }
    // A stretch of the document from top to bottom (a table, or the text
    // between tables) and where its sheets across begin, with its right end,
    // in units of Document(). Each sheet shows each band from its own edge;
    // the sheets after the first begin with the table's label columns
    // (LabelLeft to LabelRight; none when they are equal), and every page
    // a table goes on to begins with its header rows; a band of one sheet
    // (a title, a table's caption) is on every sheet: so each sheet can be
    // read on its own.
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

// The sheets of a print-out: one document's (THtmlPaginator), or those of a
// table of years of weeks read in blocks of columns (PageBlocks in
// pagepreview.h), a block's sheets after the one before, as the weeks run.
// Reading the whole table at once would take the rich-text engine many times
// as long, and every sheet drawn from it would walk all of its cells. The
// first block decides the scale and the paper, so all sheets look alike
// (a wider block takes more sheets across); "Seite n von m" counts the sheets
// of all blocks.
class TPrintPages {
public:
    explicit TPrintPages(QPrinter* printer);
    ~TPrintPages();
    TPrintPages(const TPrintPages&) = delete;
    TPrintPages& operator=(const TPrintPages&) = delete;

    // Lays doc out as the next part of the print-out (on the calling thread).
    void Append(std::unique_ptr<QTextDocument> doc);

    int PageCount() const { return m_count; }
    // The parts: the blocks, or the one document.
    int Parts() const { return int(m_parts.size()); }
    QSizeF PaperSize() const;
    int ResolutionX() const;
    int ResolutionY() const;
    void DrawPage(QPainter* painter, int index) const;
    QPicture PagePicture(int index) const;
    // As THtmlPaginator::Print, over the sheets of all parts.
    bool Print(const std::function<bool(int done, int count)>& progress = {}, bool* cancelled = nullptr) const;

private:
    // the part sheet index is on, and the sheet within it
    std::pair<const THtmlPaginator*, int> sheet(int index) const;

    QPrinter* m_printer;
    std::vector<std::unique_ptr<THtmlPaginator>> m_parts;
    // each part's first sheet in the print-out
    QVector<int> m_firsts;
    int m_count = 0;
};
