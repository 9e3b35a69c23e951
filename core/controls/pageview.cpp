#include "pageview.h"

#include "endingthreads.h"
#include "htmlviewer.h"
#include "memory.h"
#include "pagepreview.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// A page's document: pictures from the picture folder only, on whatever
// thread it is read.
class TPageDocument : public QTextDocument {
public:
    TPageDocument(const QString& baseDir, QObject* parent) : QTextDocument(parent), m_baseDir(baseDir) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override { return LoadPageResource(type, name, m_baseDir); }

private:
    QString m_baseDir;
};

// A picture given only its width (or height) keeps its proportions: the
// engine does so for a page read on the program's main thread, but on any
// other takes the picture's own height. The missing side is set as the main
// thread would size it, so a page looks the same wherever it was read.
void keepAspect(QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = f.charFormat().toImageFormat();
            const bool width = image.hasProperty(QTextFormat::ImageWidth);
            if (width == image.hasProperty(QTextFormat::ImageHeight))
                continue;
            const QImage picture = qvariant_cast<QImage>(doc.resource(QTextDocument::ImageResource, QUrl(image.name())));
            const QSizeF size = picture.deviceIndependentSize();
            if (size.isEmpty())
                continue;
            if (width)
                image.setHeight(qRound(qRound(image.width()) * (size.height() / size.width())));
            else
                image.setWidth(qRound(qRound(image.height()) * (size.width() / size.height())));
            QTextCursor c(&doc);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
        }
}

// Where a page laid out for width may be drawn: across the page or the view,
// where that is wider, and down as far as asked.
QRect sideways(int pageWidth, int width)
{
    return QRect(0, 0, qMax(pageWidth, width), INT_MAX / 2);
}

}  // namespace

std::unique_ptr<QTextDocument> ReadPage(const QStringList& lines, const QString& baseDir, const QString& fontFamily,
                                        const QString& extraRules, QObject* parent)
{
    auto doc = std::make_unique<TPageDocument>(baseDir, parent);
    SetUpPageDocument(*doc);
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(QFont(fontFamily));
    if (!extraRules.isEmpty())
        doc->setDefaultStyleSheet(doc->defaultStyleSheet() + QLatin1Char(' ') + extraRules);
    doc->setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(baseDir).toString());
    doc->setHtml(THtmlViewer::NormalizeHtml(lines));
    if (lines.join(QString()).contains(QLatin1String("<img"), Qt::CaseInsensitive))
        keepAspect(*doc);
    return doc;
}

// What the view wants drawn: the page, the width it is laid out for and the
// part of it (page coordinates) to draw.
struct TPageWish {
    QStringList lines;
    QString baseDir;
    QString fontFamily;
    QString extraRules;
    QPalette palette;
    int width = 0;
    QRect area;
    qreal pixelRatio = 1;
};

// Between the window's thread and the view's: the last wish (numbered) and
// what was made of the latest one handled.
struct TPageView::TShared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    quint64 wished = 0;
    TPageWish wish;
    // told on the window's thread when something is done; null once the view is gone
    QObject* view = nullptr;
    // the latest wish done, and the latest with a picture of its page (the
    // whole page, or its preview on the way to the whole)
    quint64 done = 0;
    quint64 pictured = 0;
    // the picture: of which page, laid out for which width, of what part;
    // the page's size at that width (guessed from the preview's while
    // whole is false)
    QStringList lines;
    QImage picture;
    QRect pictureArea;
    int pictureWidth = -1;
    QSize size;
    bool whole = false;
    // the blocks the page is read in (1: whole)
    int blocks = 1;
    // where the columns of its table many screens wide stand on the page
    // (guessed while whole is false), when it has one
    TColumnPlaces places;

    quint64 Wish(TPageWish w)
    {
        std::lock_guard<std::mutex> lock(mutex);
        wish = std::move(w);
        ++wished;
        changed.notify_all();
        return wished;
    }
};

// The view's thread: reads, lays out and draws the page it is asked for.
// The document is made, used and destroyed here only.
class TPageView::TRenderer {
public:
    explicit TRenderer(std::shared_ptr<TShared> shared) : m_shared(std::move(shared)) {}

    void Run()
    {
        quint64 handled = 0;
        for (;;) {
            TPageWish w;
            quint64 serial;
            {
                std::unique_lock<std::mutex> lock(m_shared->mutex);
                m_shared->changed.wait(lock, [&] { return m_shared->stop || m_shared->wished != handled; });
                if (m_shared->stop)
                    return;
                w = m_shared->wish;
                serial = handled = m_shared->wished;
            }
            m_given = false;
            make(w, serial);
            if (!m_given)
                publish(serial, w.lines, m_picture, m_area, m_width, m_size, m_places, true);
        }
    }

private:
    // Hands a picture to the view.
    void publish(quint64 serial, const QStringList& lines, const QImage& picture, const QRect& area, int width,
                 const QSize& size, const TColumnPlaces& places, bool whole)
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (whole)
            m_shared->done = serial;
        m_shared->pictured = serial;
        m_shared->lines = lines;
        m_shared->picture = picture;
        m_shared->pictureArea = area;
        m_shared->pictureWidth = width;
        m_shared->size = size;
        m_shared->places = places;
        m_shared->whole = whole;
        m_shared->blocks = whole ? qMax(1, int(m_offsets.size())) : 1;
        m_shared->changed.notify_all();
        if (m_shared->view)
            QMetaObject::invokeMethod(
                m_shared->view, [view = m_shared->view] { static_cast<TPageView*>(view)->take(); },
                Qt::QueuedConnection);
    }

    // Draws area of doc into a picture of the area's size.
    QImage drawn(QTextDocument& doc, const QRect& area, const TPageWish& w)
    {
        QImage picture(area.size() * w.pixelRatio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(w.pixelRatio);
        picture.fill(w.palette.color(QPalette::Base));
        QPainter p(&picture);
        // as a text browser paints its viewport: the page moved by the
        // scrolled distance, clipped to what is asked for
        p.translate(-area.topLeft());
        p.setClipRect(area, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette = w.palette;
        ctx.clip = area;
        doc.documentLayout()->draw(&p, ctx);
        return picture;
    }

    // A new page shown from its top: its first screen from a preview, on
    // the way to the whole page.
    void showPreview(const TPageWish& w, quint64 serial)
    {
        if (w.area.top() != 0)
            return;
        const TPagePreview preview = PagePreview(w.lines, QSize(w.width, w.area.bottom()));
        if (preview.lines.isEmpty())
            return;
        const std::unique_ptr<QTextDocument> doc = ReadPage(preview.lines, w.baseDir, w.fontFamily, w.extraRules);
        doc->setPageSize(QSizeF(w.width, -1));
        const QRectF own = PreviewArea(*doc, preview);
        const QRect area = w.area & own.toAlignedRect() & sideways(int(doc->size().width()), w.width);
        if (area.isEmpty())
            return;
        // the page's height guessed from the share of its rows shown, its
        // width from the columns left out
        const TColumnPlaces places = PreviewPlaces(*doc, preview);
        const QSize size(qCeil(places.isEmpty() ? doc->size().width() : places.last()),
                         qCeil(own.bottom() / qMax(preview.share, 0.01)));
        if (!places.isEmpty())
            m_cutTable = preview.table;
        publish(serial, w.lines, drawn(*doc, area, w), area, w.width, size, places, false);
    }

    // Whether a later wish asks for another page or width: the work for
    // this one is given up (a wish for another part of the same page waits).
    bool superseded(quint64 serial, int width)
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        const TPageWish& w = m_shared->wish;
        return m_shared->stop
            || (m_shared->wished != serial
                && (w.lines != m_lines || w.width != width || w.baseDir != m_baseDir || w.fontFamily != m_fontFamily
                    || w.extraRules != m_extraRules));
    }

    // A block's page read and laid out for width, on the calling thread.
    std::unique_ptr<QTextDocument> readBlock(int index, int width) const
    {
        std::unique_ptr<QTextDocument> doc =
            ReadPage(m_blocks.pages[index], m_baseDir, m_fontFamily, m_extraRules);
        doc->setPageSize(QSizeF(width, -1));
        doc->documentLayout()->documentSize();
        return doc;
    }

    // What was measured and laid out of the blocks for a width.
    void forgetBlocks()
    {
        m_blockDocs.clear();
        m_offsets.clear();
        m_areas.clear();
        m_places.clear();
    }

    // Where each block's columns go on the page laid out for width: every
    // block is read and laid out once, on as many threads as the machine
    // has cores (kBlocksAtOnce at most), and only its measures are kept.
    // False when the blocks do not make up the page as the whole table
    // would show it (a row higher in one block than in another, a table
    // narrower than the view), or when a later wish came first
    // (superseded() tells which).
    bool measureBlocks(int width, quint64 serial)
    {
        const int count = int(m_blocks.pages.size());
        QVector<TBlockSlice> slices(count);
        QVector<QSizeF> sizes(count);
        QVector<TColumnPlaces> places(count);
        std::atomic<int> next{0};
        std::atomic<bool> given{false};
        const auto measure = [&](int i, QTextDocument& doc) {
            slices[i] = BlockSlice(doc, m_blocks, i);
            sizes[i] = doc.size();
            places[i] = TableColumnPlaces(doc, m_blocks.table);
            if (superseded(serial, width))
                given = true;
        };
        const auto work = [&] {
            for (int i = next++; i < count && !given; i = next++)
                measure(i, *readBlock(i, width));
        };
        // this thread reads the first block itself and keeps it: a page is
        // shown from its left edge first
        next = 1;
        std::vector<std::unique_ptr<QThread>> helpers;
        for (int t = 1; t < qMin(count, qMin(QThread::idealThreadCount(), kBlocksAtOnce)); ++t) {
            helpers.emplace_back(QThread::create([&] {
                work();
                ReturnFreeMemory();
            }));
            helpers.back()->start();
        }
        {
            std::shared_ptr<QTextDocument> first(readBlock(0, width));
            measure(0, *first);
            m_blockDocs = {{0, first}};
        }
        work();
        for (const std::unique_ptr<QThread>& t : helpers)
            t->wait();
        helpers.clear();
        // what this thread read beside the others goes back too
        ReturnFreeMemory();
        TrimHeapsNow();
        if (given)
            return false;
        // each block moved so that its first column stands where the block
        // before showed it; drawn from the seam with the block before to
        // the seam with the next one, the first from the page's left edge,
        // the last to its right
        qreal offset = 0, from = 0;
        for (int i = 0; i < count; ++i) {
            const TBlockSlice& s = slices[i];
            const TBlockSlice& first = slices[0];
            if (!s.valid || qAbs(s.top - first.top) > 0.01 || qAbs(s.bottom - first.bottom) > 0.01
                || sizes[i].width() <= width)
                return false;
            if (i > 0)
                offset += slices[i - 1].next - s.first;
            const qreal to = offset + (i + 1 == count ? sizes[i].width() : s.seam);
            if (to <= from)
                return false;
            m_offsets << offset;
            m_areas << QRectF(from, i == 0 ? 0 : s.top, to - from, i == 0 ? sizes[0].height() : s.bottom - s.top);
            from = to;
        }
        const qreal x = from;
        m_size = QSizeF(x, sizes[0].height()).toSize();
        // each column's place from the block that draws it
        const int labels = m_blocks.labelColumns;
        for (int i = 0; i < count; ++i) {
            const int end = i + 1 < count ? labels + m_blocks.firstColumns[i + 1] - m_blocks.firstColumns[i]
                                          : int(places[i].size()) - 1;
            if (places[i].size() <= end) {
                m_places.clear();
                break;
            }
            for (int c = i == 0 ? 0 : labels; c < end; ++c)
                m_places << m_offsets[i] + places[i][c];
        }
        if (!m_places.isEmpty())
            m_places << x;
        return true;
    }

    // The block's document laid out for the present width: the few last
    // drawn are kept, at least those of one picture (keep).
    QTextDocument& blockDoc(int index, int keep)
    {
        for (int i = 0; i < m_blockDocs.size(); ++i)
            if (m_blockDocs[i].first == index) {
                m_blockDocs.move(i, 0);
                return *m_blockDocs.first().second;
            }
        while (m_blockDocs.size() >= qMax(kKeptBlocks, keep))
            m_blockDocs.removeLast();
        m_blockDocs.prepend({index, std::shared_ptr<QTextDocument>(readBlock(index, m_width))});
        return *m_blockDocs.first().second;
    }

    // Draws area of the page made of blocks, each block's part from its
    // own document.
    QImage drawnBlocks(const QRect& area, const TPageWish& w)
    {
        QImage picture(area.size() * w.pixelRatio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(w.pixelRatio);
        picture.fill(w.palette.color(QPalette::Base));
        QPainter p(&picture);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette = w.palette;
        const int shown = int(std::count_if(m_areas.begin(), m_areas.end(),
                                            [&](const QRectF& a) { return a.intersects(QRectF(area)); }));
        for (int i = 0; i < m_areas.size(); ++i) {
            const QRectF part = m_areas[i] & QRectF(area);
            if (part.isEmpty())
                continue;
            QTextDocument& doc = blockDoc(i, shown);
            const QRectF own = part.translated(-m_offsets[i], 0);
            p.save();
            p.translate(-area.topLeft());
            p.translate(m_offsets[i], 0);
            p.setClipRect(own, Qt::IntersectClip);
            ctx.clip = own;
            doc.documentLayout()->draw(&p, ctx);
            p.restore();
        }
        return picture;
    }

    void make(const TPageWish& w, quint64 serial)
    {
        if ((!m_doc && m_blocks.pages.isEmpty()) || w.lines != m_lines || w.baseDir != m_baseDir
            || w.fontFamily != m_fontFamily || w.extraRules != m_extraRules) {
            m_picture = QImage();
            m_doc.reset();
            forgetBlocks();
            m_cutTable = -1;
            showPreview(w, serial);
            m_blocks = PageBlocks(w.lines);
            m_baseDir = w.baseDir;
            m_fontFamily = w.fontFamily;
            m_extraRules = w.extraRules;
            if (m_blocks.pages.isEmpty())
                m_doc = ReadPage(w.lines, w.baseDir, w.fontFamily, w.extraRules);
            m_lines = w.lines;
            m_width = -1;
        }
        if (w.width != m_width) {
            m_picture = QImage();
            forgetBlocks();
            if (!m_blocks.pages.isEmpty() && TPageSeams::Get().BeforeBlocks)
                TPageSeams::Get().BeforeBlocks();
            if (!m_blocks.pages.isEmpty() && !measureBlocks(w.width, serial)) {
                if (superseded(serial, w.width)) {
                    m_given = true;
                    return;
                }
                // the blocks do not show the page as it is: the whole
                // page is read
                m_blocks = TPageBlocks();
                forgetBlocks();
                m_doc = ReadPage(w.lines, w.baseDir, w.fontFamily, w.extraRules);
            }
            if (m_doc) {
                // as a text browser lays out its document for its viewport's width
                m_doc->setPageSize(QSizeF(w.width, -1));
                m_size = m_doc->documentLayout()->documentSize().toSize();
                if (m_cutTable >= 0)
                    m_places = TableColumnPlaces(*m_doc, m_cutTable);
            }
            m_width = w.width;
        }
        // the part shown, perhaps with some more around it, within the page
        // or the view where that is wider
        const QRect area = w.area & sideways(m_size.width(), w.width);
        if (!m_picture.isNull() && area == m_area && w.pixelRatio == m_picture.devicePixelRatio()
            && w.palette == m_palette)
            return;
        m_area = area;
        m_palette = w.palette;
        m_picture = m_doc ? drawn(*m_doc, area, w) : drawnBlocks(area, w);
    }

    // the blocks' documents kept on this thread: as many as a view shows
    // at once and the next ones to each side
    static constexpr int kKeptBlocks = 3;
    // The blocks read at once when they are measured: each holds the memory
    // of a year's page while it is laid out (about 20 MB in the individual
    // analysis), and a page of years stays within a laptop's memory on a
    // machine of many cores too.
    static constexpr int kBlocksAtOnce = 4;

    std::shared_ptr<TShared> m_shared;
    std::unique_ptr<QTextDocument> m_doc;
    // a page of a table many years wide: its blocks, where each block's
    // part is on the page (its offset from its own document) and the
    // documents of the blocks drawn last
    TPageBlocks m_blocks;
    QVector<qreal> m_offsets;
    QVector<QRectF> m_areas;
    // where the columns of its table many screens wide stand on the page,
    // when a preview left some out (the table-th of the page)
    TColumnPlaces m_places;
    int m_cutTable = -1;
    QList<QPair<int, std::shared_ptr<QTextDocument>>> m_blockDocs;
    // whether the last wish was given up for a later one
    bool m_given = false;
    QStringList m_lines;
    QString m_baseDir, m_fontFamily, m_extraRules;
    int m_width = -1;
    QSize m_size;
    QRect m_area;
    QPalette m_palette;
    QImage m_picture;
};

TPageSeam TPageSeams::s_seam;

TPageView::TPageView(QWidget* parent) : QAbstractScrollArea(parent), m_shared(std::make_shared<TShared>())
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // the steps of a text browser
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    m_shared->view = this;
    m_thread = QThread::create([shared = m_shared] {
        {
            TRenderer renderer(shared);
            renderer.Run();
        }
        // what the pages took goes back to the system with the view
        ReturnFreeMemory();
    });
    m_thread->start();
}

TPageView::~TPageView()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->view = nullptr;
        m_shared->changed.notify_all();
    }
    // What the window's thread drew and kept for the page (pictures, the
    // window around the view) goes back once the program rests (the page
    // itself when the view's thread has ended).
    TrimWhenAtRest();
    // A page still being laid out is not waited for: the thread ends when
    // it is done.
    LetThreadEnd(m_thread);
}

void TPageView::SetLook(const QString& fontFamily, const QString& extraRules)
{
    m_fontFamily = fontFamily;
    m_extraRules = extraRules;
}

int TPageView::LayoutWidth() const
{
    // A view not shown yet has its size but its viewport not yet: the
    // width the viewport will have beside a vertical bar that is always on.
    if (isVisible() || !testAttribute(Qt::WA_PendingResizeEvent))
        return viewport()->width();
    const bool bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    return contentsRect().width() - (bar ? verticalScrollBar()->sizeHint().width() : 0);
}

namespace {

// A part shown and some more around it: a screen more above and below and
// half of one to each side, so that scrolling shows what is drawn already
// while the next part is drawn.
QRect withMargin(const QRect& shown)
{
    const int w = shown.width(), h = shown.height();
    return shown.adjusted(-w / 2, -h, w / 2, h) & QRect(0, 0, INT_MAX / 2, INT_MAX / 2);
}

}  // namespace

QSize TPageView::viewSize() const
{
    if (isVisible() || !testAttribute(Qt::WA_PendingResizeEvent))
        return viewport()->size();
    return QSize(LayoutWidth(), contentsRect().height());
}

QRect TPageView::shownArea() const
{
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewSize());
}

void TPageView::want(const QRect& area)
{
    m_wished = m_shared->Wish({m_lines, m_baseDir, m_fontFamily, m_extraRules, palette(), LayoutWidth(), area,
                               viewport()->devicePixelRatioF()});
}

std::function<void(const QStringList&, const std::function<bool()>&)> TPageView::Preparer(const QString& baseDir)
{
    // the page as it is shown first: from its top
    TPageWish wish{{}, baseDir, m_fontFamily, m_extraRules, palette(), LayoutWidth(), QRect(QPoint(0, 0), viewSize())};
    wish.pixelRatio = viewport()->devicePixelRatioF();
    return [shared = m_shared, wish](const QStringList& lines, const std::function<bool()>& cancelled) {
        TPageWish w = wish;
        w.lines = lines;
        const quint64 serial = shared->Wish(std::move(w));
        std::unique_lock<std::mutex> lock(shared->mutex);
        // the first screen is enough: the rest of a long page follows
        // while the view shows it
        while (shared->pictured < serial && !shared->stop)
            // asked now and then whether to give up: the page itself cannot be stopped
            if (shared->changed.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout && cancelled
                && cancelled())
                return;
    };
}

void TPageView::LoadLines(const QStringList& lines, const QString& baseDir)
{
    m_lines = lines;
    m_baseDir = baseDir;
    m_copy.reset();
    m_complete = false;
    m_drawn = false;
    m_ownPicture = false;
    want(shownArea());
    m_page = m_wished;
    // a picture of this page made ahead (Preparer) is shown at once
    take();
    viewport()->update();
}

void TPageView::take()
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_taken = m_shared->done;
    if (m_page == 0 || m_shared->picture.isNull() || m_shared->lines != m_lines) {
        // of the page shown before, or of one the view is yet to be given;
        // what the view still lacks is asked for when it paints
        lock.unlock();
        if (!m_complete)
            viewport()->update();
        return;
    }
    m_picture = m_shared->picture;
    m_pictureArea = m_shared->pictureArea;
    m_pictureWidth = m_shared->pictureWidth;
    // whether the view's size and places were guessed for this page
    const bool guessed = m_ownPicture && !m_wholePicture;
    m_ownPicture = true;
    m_wholePicture = m_shared->whole;
    m_blocks = m_shared->blocks;
    const QSize size = m_shared->size;
    const TColumnPlaces places = m_shared->places;
    const bool whole = m_wholePicture;
    lock.unlock();
    if (m_pictureWidth == LayoutWidth()) {
        if (guessed) {
            keepPlace(size, places);
        } else {
            m_size = size;
            m_places = places;
            updateScrollBars();
        }
        // The part shown first comes alone, as soon as it can; the margin
        // around it follows while the view shows it.
        const QRect shown = shownArea(), page = sideways(m_size.width(), LayoutWidth());
        const QRect around = withMargin(shown) & page;
        if (whole && m_taken >= m_wished && m_pictureArea.contains(shown & page) && !m_pictureArea.contains(around))
            want(around);
    }
    viewport()->update();
}

QTextDocument* TPageView::document() const
{
    if (!m_copy) {
        m_copy = ReadPage(m_lines, m_baseDir, m_fontFamily, m_extraRules, const_cast<TPageView*>(this));
        m_copy->setPageSize(QSizeF(LayoutWidth(), -1));
    }
    return m_copy.get();
}

QString TPageView::toPlainText() const
{
    return document()->toPlainText();
}

QVariant TPageView::loadResource(int type, const QUrl& name)
{
    return LoadPageResource(type, name, m_baseDir);
}

void TPageView::updateScrollBars()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, m_size.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, m_size.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    // A bar that comes or goes with the new range would do so only later
    // and narrow the view after the page is shown: it does so now.
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layout);
}

void TPageView::keepPlace(const QSize& size, const TColumnPlaces& places)
{
    QScrollBar* h = horizontalScrollBar();
    const bool right = h->value() > 0 && h->value() == h->maximum();
    const int x = qRound(SamePlace(h->value(), m_places, places));
    m_size = size;
    m_places = places;
    updateScrollBars();
    h->setValue(right ? h->maximum() : x);
}

void TPageView::paintEvent(QPaintEvent*)
{
    if (m_page == 0)
        return;
    const QRect shown(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    if (!m_picture.isNull()) {
        QPainter p(viewport());
        p.drawImage(m_pictureArea.topLeft() - shown.topLeft(), m_picture);
    }
    // the part of the view the page covers must be in a picture of the page
    // laid out for the present width
    const QRect needed = shown & QRect(0, 0, qMax(m_size.width(), LayoutWidth()), m_size.height());
    m_drawn = m_ownPicture && m_pictureWidth == LayoutWidth() && (needed.isEmpty() || m_pictureArea.contains(needed));
    const bool complete = m_drawn && m_wholePicture;
    if (complete) {
        if (!m_complete) {
            m_complete = true;
            emit PageShown();
        }
    } else if (m_taken >= m_wished) {
        // nothing asked for is under way: ask for what is missing
        want(shown);
    }
}

void TPageView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (m_page == 0)
        return;
    m_complete = m_drawn = false;
    if (m_pictureWidth != LayoutWidth())
        m_copy.reset();
    updateScrollBars();
    want(shownArea());
}

void TPageView::scrollContentsBy(int, int)
{
    m_complete = m_drawn = false;
    viewport()->update();
}

void TPageView::keyPressEvent(QKeyEvent* e)
{
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    switch (e->key()) {
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown:
    case Qt::Key_Space: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: v->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: v->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}
