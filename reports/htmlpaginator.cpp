#include "htmlpaginator.h"

#include "sheetbands.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace {

// The size of the foot line of every sheet, in points.
constexpr qreal kFootPoints = 8;

// What a document is laid out for: the measures a printer of the paper
// gives (its resolution, its page body), nothing to paint on.
class TPaperDevice : public QPaintDevice {
public:
    explicit TPaperDevice(const TPaper& paper) : m_paper(paper) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QRect body = m_paper.Layout.paintRectPixels(m_paper.Resolution);
        switch (metric) {
        case PdmWidth:
            return body.width();
        case PdmHeight:
            return body.height();
        case PdmWidthMM:
            return qRound(m_paper.Layout.paintRect(QPageLayout::Millimeter).width());
        case PdmHeightMM:
            return qRound(m_paper.Layout.paintRect(QPageLayout::Millimeter).height());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_paper.Resolution;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    TPaper m_paper;
};

// The left edges of the sheets, and the right end, for sheets of the given
// width. Each edge lies as far right as the sheet reaches, but between two of
// a table's columns, or in a gap between texts when there is one in the
// sheet's right half. The sheets after the first begin with the band's label
// columns and have that much less room.
QVector<qreal> fullSheetEdges(const TBandText& band, qreal sheet)
{
    const qreal strip = band.labelRight - band.labelLeft;
    QVector<qreal> edges{0};
    for (qreal room = sheet; band.right - edges.last() > room + 1; room = sheet - strip) {
        const qreal from = edges.last(), limit = from + room;
        qreal edge = limit;
        if (!band.columns.isEmpty()) {
            for (const qreal c : band.columns)
                if (c > from + room / 2 && c <= limit)
                    edge = c;
        } else {
            for (const auto& t : band.texts)
                if (t.first < limit && limit < t.second) {
                    if (t.first > from + room / 2)
                        edge = t.first - 1;
                    break;
                }
        }
        edges.append(edge);
    }
    edges.append(band.right);
    return edges;
}

// The same for a table with its columns spread over its sheets: as many
// sheets as filled ones, each showing its share of the columns (the one a
// sheet reaches, or the next), so that no last sheet holds a column or two
// while the ones before it are full.
QVector<qreal> sheetEdges(const TBandText& band, qreal sheet)
{
    const QVector<qreal> full = fullSheetEdges(band, sheet);
    const int sheets = int(full.size()) - 1;
    if (sheets < 2 || band.columns.isEmpty())
        return full;
    const qreal strip = band.labelRight - band.labelLeft;
    QVector<qreal> edges{0};
    for (int s = 0; s + 1 < sheets; ++s) {
        const qreal from = edges.last();
        const qreal room = s == 0 ? sheet : sheet - strip;
        // the room this sheet and those after it have, shared by what is left
        const qreal rooms = room + (sheets - 1 - s) * (sheet - strip);
        const qreal aim = from + (band.right - from) * room / rooms;
        const auto at = std::find_if(band.columns.begin(), band.columns.end(),
                                     [&](qreal c) { return c >= aim && c > from; });
        if (at == band.columns.end() || *at > from + room)
            return full;
        edges.append(*at);
    }
    if (band.right - edges.last() > sheet - strip + 1)
        return full;
    edges.append(band.right);
    return edges;
}

// How many sheets side by side the bands take at the given sheet width,
// when the label columns of a table that would fill half a sheet are not
// repeated (they are dropped from the bands).
int sheetsAt(QVector<TBandText>& bands, qreal sheet)
{
    int most = 1;
    for (TBandText& b : bands) {
        if (b.labelRight - b.labelLeft > sheet / 2)
            b.labelLeft = b.labelRight = 0;
        most = qMax(most, int(sheetEdges(b, sheet).size()) - 1);
    }
    return most;
}

// The scale of a document too wide for sheets of the page body's width:
// each table is cut between its own columns, on sheets as few as the
// smallest size needs, then as large as the same number of sheets allows,
// so the print-out is no smaller than it must be.
qreal splitScale(const QVector<TBandText>& bands, qreal body)
{
    QVector<TBandText> at = bands;
    const int sheets = sheetsAt(at, body / THtmlPaginator::MinScale);
    for (qreal scale = 1; scale > THtmlPaginator::MinScale; scale -= 0.05) {
        at = bands;
        if (sheetsAt(at, body / scale) <= sheets)
            return scale;
    }
    return THtmlPaginator::MinScale;
}

// Where pages may end: between two bands or in a gap between the lines of
// one; never between a table's top and its first row of data, nor between
// the last line of the text above a table (its heading) and the table.
// Better ends are those between two bands and above a row that begins a
// group of rows.
struct TPageEnds {
    QVector<qreal> any;
    QVector<qreal> better;
};

TPageEnds pageEnds(const QVector<TBandText>& bands)
{
    TPageEnds ends;
    // from the top of a table's heading line to the table's top
    TStretches headings;
    for (int i = 1; i < bands.size(); ++i)
        if (bands[i - 1].text && !bands[i].text && !bands[i - 1].ink.isEmpty())
            headings.append({bands[i - 1].ink.last().first, bands[i].top});
    for (const TBandText& b : bands) {
        ends.any << b.top << b.bottom;
        ends.better << b.top << b.bottom;
        QVector<qreal> gaps;
        for (int i = 1; i < b.lines.size(); ++i) {
            const qreal gap = (b.lines[i - 1].second + b.lines[i].first) / 2;
            if (b.keepTogether == 0 || gap >= b.keepTogether)
                gaps << gap;
        }
        ends.any += gaps;
        if (b.groups.isEmpty()) {
            ends.better += gaps;
            continue;
        }
        // the gap right above each group
        for (const qreal top : b.groups) {
            const auto above = std::upper_bound(gaps.begin(), gaps.end(), top);
            if (above != gaps.begin())
                ends.better << *(above - 1);
        }
    }
    for (QVector<qreal>* at : {&ends.any, &ends.better}) {
        at->removeIf([&](qreal end) {
            return std::any_of(headings.begin(), headings.end(),
                               [end](const QPair<qreal, qreal>& h) { return end > h.first && end <= h.second; });
        });
        std::sort(at->begin(), at->end());
    }
    return ends;
}

}  // namespace

QSizeF TPaper::Size() const
{
    return Layout.fullRectPixels(Resolution).size();
}

QRectF TPaper::Body() const
{
    return Layout.paintRectPixels(Resolution);
}

TPaper PaperOf(const QPrinter& printer)
{
    return {printer.pageLayout(), printer.resolution()};
}

TSheetFoot::TSheetFoot(const QString& fontFamily, const TPaper& paper)
    : m_font(fontFamily), m_body(paper.Body().size())
{
    m_font.setPixelSize(qMax(1, qRound(kFootPoints * paper.Resolution / 72.0)));
    const TPaperDevice device(paper);
    m_height = QFontMetricsF(m_font, &device).height() * 1.6;
}

void TSheetFoot::Draw(QPainter* painter, int number, int total) const
{
    painter->save();
    painter->setFont(m_font);
    painter->setPen(Qt::black);
    painter->drawText(QRectF(0, m_body.height() - m_height, m_body.width(), m_height), Qt::AlignHCenter | Qt::AlignBottom,
                      QStringLiteral("Seite %1 von %2").arg(number).arg(total));
    painter->restore();
}

THtmlPaginator::THtmlPaginator(const QTextDocument* source, QPrinter* printer)
    : THtmlPaginator(std::unique_ptr<QTextDocument>(source->clone(source->parent())), PaperOf(*printer))
{
}

THtmlPaginator::THtmlPaginator(std::unique_ptr<QTextDocument> doc, const TPaper& paper, qreal scale)
    : m_paperSetup(paper), m_device(std::make_unique<TPaperDevice>(paper)), m_doc(std::move(doc))
{
    // The margins are the printer's; the document adds none of its own.
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setMargin(0);
    m_doc->rootFrame()->setFrameFormat(root);
    QHash<QTextTable*, TTableHeads> heads;
    for (QTextFrame* frame : m_doc->rootFrame()->childFrames())
        if (QTextTable* table = BandTable(frame))
            heads.insert(table, TableHeads(*m_doc, table));
    m_doc->documentLayout()->setPaintDevice(m_device.get());
    measurePage();
    // The pages are the paginator's own: the document is laid out as one
    // long page for the paper's width and cut into pages between lines.
    const auto layOut = [this](qreal width) {
        m_doc->setPageSize(QSizeF(width, -1));
        return m_doc->documentLayout()->documentSize().width();
    };
    // Cells keep their numbers and names on one line, so a table of many
    // columns is wider than the page: a page a little too wide is drawn
    // smaller on the paper as set; a wider one turns the paper to landscape
    // first; below the smallest readable size the rest goes on sheets beside.
    // A table wider than the page is as wide for any narrower page, so the
    // widths laid out for the paper as set decide all that, and the
    // document is laid out once more only for the width it is drawn at.
    qreal set = m_body.width();
    qreal wide = 0;
    if (scale > 0) {
        // as decided for the print-out's first part
        m_scale = scale;
        set = m_body.width() / m_scale;
        wide = layOut(set);
    } else {
        wide = layOut(set);
        if (wide * PortraitScale > m_body.width() + 1 && m_paperSetup.Layout.orientation() == QPageLayout::Portrait) {
            m_paperSetup.Layout.setOrientation(QPageLayout::Landscape);
            measurePage();
        }
        if (m_body.width() > 0 && wide > m_body.width() + 1) {
            m_scale = qMax(MinScale, m_body.width() / wide);
            if (wide > m_body.width() / m_scale + 1)
                m_scale = splitScale(BandTexts(*m_doc, heads), m_body.width());
        }
    }
    const qreal sheet = m_body.width() / m_scale;
    if (sheet != set)
        wide = layOut(sheet);
    QVector<TBandText> bands = BandTexts(*m_doc, heads);
    const bool across = wide > sheet + 1;
    if (across)
        sheetsAt(bands, sheet);
    m_bands.clear();
    for (const TBandText& b : std::as_const(bands)) {
        TSheetBand band;
        band.Top = b.top;
        band.Bottom = b.bottom;
        band.Edges = across ? sheetEdges(b, sheet) : QVector<qreal>{0, qMax(b.right, sheet)};
        band.LabelLeft = b.labelLeft;
        band.LabelRight = b.labelRight;
        band.HeaderBottom = b.headerBottom;
        band.CaptionBottom = b.captionBottom;
        m_bands.append(band);
    }
    m_columns = 1;
    for (int i = 0; i < m_bands.size(); ++i) {
        TSheetBand& b = m_bands[i];
        m_columns = qMax(m_columns, int(b.Edges.size()) - 1);
        // the page's title, and the last line of text right above a table
        // of several sheets, which heads it (what is above that line, a
        // legend of the table before, is printed once)
        b.OnEverySheet = i == 0 || (bands[i].text && i + 1 < m_bands.size() && m_bands[i + 1].Edges.size() > 2);
        b.HeadingTop = b.Top;
        if (const TStretches& ink = bands[i].ink; i > 0 && ink.size() > 1)
            b.HeadingTop = (ink[ink.size() - 2].second + ink.last().first) / 2;
    }
    m_foot = TSheetFoot(m_doc->defaultFont().family(), m_paperSetup).Height();
    // The caption: the page's first band when it is a title above the rest,
    // on one sheet and no table of data, low enough to leave the pages below
    // room for theirs.
    m_captionTop = m_captionBottom = 0;
    if (m_bands.size() > 1) {
        const TSheetBand& first = m_bands.first();
        const qreal bottom = m_bands[1].Top;
        if (first.Edges.size() == 2 && first.HeaderBottom <= first.Top
            && (bottom - first.Top) * m_scale <= (m_body.height() - m_foot) / 4) {
            m_captionTop = first.Top;
            m_captionBottom = bottom;
        }
    }
    const TPageEnds ends = pageEnds(bands);
    paginate(ends.any, ends.better, bands.isEmpty() ? 0 : bands.last().bottom);
    // a page down has the sheets across that its bands take: none that
    // would show no more than the caption and what is on every sheet
    m_pageCount = 0;
    for (TPage& page : m_pages) {
        page.First = m_pageCount;
        for (const TSheetBand& b : std::as_const(m_bands))
            if (b.Bottom > page.From && b.Top < page.To)
                page.Columns = qMax(page.Columns, int(b.Edges.size()) - 1);
        m_pageCount += page.Columns;
    }
}

void THtmlPaginator::paginate(const QVector<qreal>& ends, const QVector<qreal>& better, qreal end)
{
    // Each page as far down as the paper reaches, ending where a page may
    // end, at a better end when that leaves no more than a third of the
    // page empty; a page that goes on with a table begins with the table's
    // header rows.
    const qreal height = (m_body.height() - m_foot) / m_scale;
    m_pages.clear();
    if (height <= 0)
        return;
    qreal from = 0;
    do {
        TPage page;
        page.From = from;
        if (!m_pages.isEmpty())
            page.Caption = m_captionBottom - m_captionTop;
        // the band the page goes on with, and its header rows
        for (int i = 0; i < m_bands.size(); ++i) {
            const TSheetBand& b = m_bands[i];
            if (b.Top < from && from < b.Bottom && b.HeaderBottom > b.Top && from >= b.HeaderBottom
                && b.HeaderBottom - b.Top < height / 2) {
                page.Header = i;
                page.Shift = b.HeaderBottom - b.Top;
            }
        }
        const qreal room = height - page.Caption - page.Shift;
        qreal to = qMin(end, from + room);
        if (from + room < end) {
            const auto last = [&](const QVector<qreal>& at) {
                const auto next = std::upper_bound(at.begin(), at.end(), from + room);
                return next != at.begin() ? *(next - 1) : from;
            };
            if (const qreal good = last(better); good > from + room * 2 / 3)
                to = good;
            else if (const qreal any = last(ends); any > from + 1)
                to = any;
        }
        page.To = to;
        m_pages.append(page);
        from = to;
    } while (from < end);
}

void THtmlPaginator::measurePage()
{
    m_body = m_paperSetup.Body().size();
}

THtmlPaginator::~THtmlPaginator() = default;

void THtmlPaginator::DrawPage(QPainter* painter, int index) const
{
    if (index < 0 || index >= m_pageCount)
        return;
    const auto row = std::upper_bound(m_pages.begin(), m_pages.end(), index,
                                      [](int i, const TPage& p) { return i < p.First; }) - 1;
    const TPage& page = *row;
    const int column = index - page.First;
    const qreal width = m_body.width() / m_scale;
    QAbstractTextDocumentLayout::PaintContext ctx;
    // paper is white whatever the desktop's colours are
    ctx.palette.setColor(QPalette::Text, Qt::black);
    // a part of the document, left to right and from to to, at x and y on
    // the sheet
    const auto draw = [&](qreal left, qreal right, qreal from, qreal to, qreal x, qreal y) {
        const QRectF view(left, from, right - left, to - from);
        painter->save();
        painter->scale(m_scale, m_scale);
        painter->translate(x - left, y - from);
        painter->setClipRect(view);
        // a line that only touches the part (the first line of the text
        // below a table, which begins where the table's band ends) is not
        // drawn: clipped away it would still be text on the sheet, found
        // by a search and copied with the rest
        ctx.clip = view.adjusted(0.5, 0.5, -0.5, -0.5);
        m_doc->documentLayout()->draw(painter, ctx);
        painter->restore();
    };
    // a band's part on this sheet: from its own edge, after its label
    // columns and below its caption across the sheet on the sheets after
    // the first; a band of one sheet on the first, or on every sheet
    const auto part = [&](const TSheetBand& band, qreal from, qreal to, qreal y) {
        if (band.Edges.size() == 2) {
            const qreal top = column == 0 ? from : qMax(from, band.HeadingTop);
            if ((column == 0 || band.OnEverySheet) && top < to)
                draw(band.Edges[0], band.Edges[1], top, to, 0, y + top - from);
            return;
        }
        if (column + 1 >= band.Edges.size())
            return;
        qreal x = 0;
        if (column > 0 && band.LabelRight > band.LabelLeft) {
            if (from < band.CaptionBottom) {
                const qreal below = qMin(to, band.CaptionBottom);
                draw(band.LabelLeft, band.LabelLeft + width, from, below, 0, y);
                y += below - from;
                from = below;
            }
            draw(band.LabelLeft, band.LabelRight, from, to, 0, y);
            x = band.LabelRight - band.LabelLeft;
        }
        const qreal left = band.Edges[column];
        draw(left, qMin(left + width - x, band.Edges[column + 1]), from, to, x, y);
    };
    if (page.Caption > 0)
        part(m_bands.first(), m_captionTop, m_captionBottom, 0);
    if (page.Header >= 0) {
        const TSheetBand& band = m_bands[page.Header];
        part(band, band.Top, band.HeaderBottom, page.Caption);
    }
    for (const TSheetBand& band : m_bands)
        if (band.Bottom > page.From && band.Top < page.To) {
            const qreal from = qMax(page.From, band.Top);
            part(band, from, qMin(page.To, band.Bottom), page.Caption + page.Shift + from - page.From);
        }
}

QPicture THtmlPaginator::PagePicture(int index) const
{
    QPicture pic;
    QPainter p(&pic);
    DrawPage(&p, index);
    p.end();
    return pic;
}

bool PrintSheets(QPrinter* printer, int count, const std::function<void(QPainter*, int)>& draw,
                 const std::function<bool(int, int)>& progress, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    QPainter p(printer);
    if (!p.isActive())
        return false;
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i, count)) {
            printer->abort();
            p.end();
            if (cancelled)
                *cancelled = true;
            return false;
        }
        if (i > 0)
            printer->newPage();
        draw(&p, i);
    }
    return p.end();
}
