#pragma once
// The one printer of the program and the page breaking of HTML reports.
//
// The printer object lives for the whole program, so the printer chosen in
// the print settings and the orientation stay as they were set. When the
// system has no printer, it writes PDF files to WorkDir() + "Ausdruck.pdf".
//
// THtmlPaginator lays a document out once for the printer's page and draws
// single pages from that layout; printing and the page preview both use it,
// so the preview shows exactly the page breaks of the print-out.

#include <QMarginsF>
#include <QPicture>
#include <QSizeF>
#include <QVector>

#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

QPrinter* Printer();
// Frees the printer (program end); the next Printer() creates a new one.
void FreePrinter();

// Margins in centimetres from ROben, RUnten, RLinks, RRechts (default "1";
// text that is no number reads 0) and the orientation from Querformat
// (default portrait) of section FEinstellungen_Drucken, set on the printer.
void ApplyPrintSettings(QPrinter* printer);

class THtmlPaginator {
public:
    // Lays out a copy of source for the printable area of printer (its page
    // within the margins). The copy takes images through source's parent
    // (the viewer), as the shown page does.
    THtmlPaginator(const QTextDocument* source, QPrinter* printer);
    ~THtmlPaginator();

    int PageCount() const { return m_pageCount; }
    // Size of one page body (the area within the margins) in printer pixels.
    QSizeF BodySize() const { return m_body; }
    // The whole sheet and where the body starts on it, in printer pixels.
    QSizeF PaperSize() const { return m_paper; }
    QPointF BodyOffset() const { return m_offset; }
    int ResolutionX() const { return m_dpiX; }
    int ResolutionY() const { return m_dpiY; }
    // Factor the document is drawn with: below 1 when it is wider than the
    // page body (a table of fixed widths), so its right edge is printed too.
    qreal Scale() const { return m_scale; }

    // Draws page index (0-based) with the body's top left at the painter's
    // origin, in printer pixels.
    void DrawPage(QPainter* painter, int index) const;
    // The whole sheet of page index as a recorded picture (margins included).
    QPicture PagePicture(int index) const;

    // Prints every page on the printer; false when the printer cannot start.
    bool Print() const;

private:
    std::unique_ptr<QTextDocument> m_doc;
    QPrinter* m_printer;
    QSizeF m_body;
    QSizeF m_paper;
    QPointF m_offset;
    int m_dpiX = 0;
    int m_dpiY = 0;
    int m_pageCount = 0;
    qreal m_scale = 1;
};
