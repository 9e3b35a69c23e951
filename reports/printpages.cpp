#include "printpages.h"

#include "endingthreads.h"
#include "htmlpaginator.h"
#include "memory.h"
#include "pagepreview.h"
#include "pageview.h"
#include "printseam.h"

#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

TPrintSeam TPrintSeams::s_seam;

namespace {

// The parts read at once: each holds about 20 MB while it is laid out (a
// year's page of the individual analysis). A print-out waits for all of
// them, so it takes as many cores as the machine has, but no more than a
// laptop's: the preview of a page of twenty years peaks at about 350 MB.
constexpr int kPartsAtOnce = 8;

// A sheet's picture as it is kept: it records every cell's text with its
// font, about 1.5 MB for a sheet of a table of weeks, and a print-out of
// years has hundreds of sheets; packed it takes a fifteenth of that. The
// fastest packing does nearly as well as the best on these records, in a
// third of the time, and unpacking a sheet takes a fraction of drawing it.
QByteArray packed(const QPicture& sheet)
{
    QByteArray data = qCompress(QByteArray::fromRawData(sheet.data(), int(sheet.size())), 1);
    // it was given room for the picture as it was
    data.squeeze();
    return data;
}

}  // namespace

// What the threads that read the parts share with the one that waits for
// them; it lives as long as any of them, so a print-out given up need not
// wait for a part still being read.
struct TPrintPages::TShared {
    TShared(const TPrintPages& pages, const TPaper& paper_)
        : parts(pages.m_parts),
          baseDir(pages.m_baseDir),
          fontFamily(pages.m_fontFamily),
          extraRules(pages.m_extraRules),
          seam(TPrintSeams::Get()),
          paper(paper_),
          sheets(parts.size())
    {
    }

    // what the threads read: copies, never changed
    const QVector<QStringList> parts;
    const QString baseDir, fontFamily, extraRules;
    const TPrintSeam seam;

    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    // the next part to be read
    int next = 0;
    // the paper as set up, turned by the first part, and the scale that part
    // decided once it is laid out
    TPaper paper;
    bool scaled = false;
    qreal scale = 0;
    // each part's sheets, and the parts done; the first sheet once it is
    // recorded
    QVector<QVector<QByteArray>> sheets;
    QByteArray first;
    int done = 0;

    bool stopped()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }

    // The sheets of part, read, laid out and drawn on this thread, where
    // its layout is freed before they are told; none when the print-out was
    // given up meanwhile.
    std::optional<QVector<QByteArray>> sheetsOf(int part)
    {
        std::unique_ptr<QTextDocument> doc = ReadPage(parts[part], baseDir, fontFamily, extraRules);
        if (seam.PartRead)
            seam.PartRead(part);
        TPaper at;
        qreal by = 0;
        {
            // the others are read meanwhile and laid out once the first has
            // decided the scale and turned the paper
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return stop || part == 0 || scaled; });
            if (stop)
                return std::nullopt;
            at = paper;
            by = scale;
        }
        const THtmlPaginator pages(std::move(doc), at, by);
        if (part == 0) {
            const std::lock_guard<std::mutex> lock(mutex);
            paper = pages.Paper();
            scale = pages.Scale();
            scaled = true;
            changed.notify_all();
        }
        QVector<QByteArray> drawn;
        for (int i = 0; i < pages.PageCount(); ++i) {
            if (stopped())
                return std::nullopt;
            drawn << packed(pages.PagePicture(i));
            if (part == 0 && i == 0) {
                // the print-out's first sheet can be looked at from now on
                const std::lock_guard<std::mutex> lock(mutex);
                first = drawn.first();
                changed.notify_all();
            }
        }
        return drawn;
    }

    // Reads parts until none is left or the print-out is given up.
    void read()
    {
        for (;;) {
            int part = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (stop || next >= parts.size())
                    return;
                part = next++;
            }
            std::optional<QVector<QByteArray>> drawn = sheetsOf(part);
            const std::lock_guard<std::mutex> lock(mutex);
            if (!drawn || stop)
                return;
            sheets[part] = std::move(*drawn);
            ++done;
            changed.notify_all();
        }
    }
};

TPrintPages::TPrintPages(const QStringList& lines, const QString& baseDir, const QString& fontFamily,
                         const QString& extraRules, QPrinter* printer)
    : m_parts(PageBlocks(lines, false).pages),
      m_baseDir(baseDir),
      m_fontFamily(fontFamily),
      m_extraRules(extraRules),
      m_printer(printer),
      m_paper(PaperOf(*printer))
{
    if (m_parts.isEmpty())
        m_parts << lines;
}

TPrintPages::~TPrintPages() = default;

bool TPrintPages::Count(const std::function<bool(int, int)>& progress, const std::function<bool()>& cancelled,
                        const std::function<void()>& first)
{
    const int count = Parts();
    m_sheets.clear();
    m_foot.reset();
    const auto shared = std::make_shared<TShared>(*this, PaperOf(*m_printer));
    for (int t = 0; t < qMin(count, qMin(QThread::idealThreadCount(), kPartsAtOnce)); ++t) {
        QThread* helper = QThread::create([shared] {
            shared->read();
            ReturnFreeMemory();
        });
        helper->start();
        LetThreadEnd(helper);
    }
    // the parts done told as they come, Esc heard meanwhile
    bool stop = progress && !progress(0, count);
    // the first sheet told before the parts are read
    bool early = first && count > 1;
    for (int told = 0; !stop;) {
        int done = 0;
        bool firstIn = false;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait_for(lock, std::chrono::milliseconds(50),
                                     [&] { return shared->done != told || (early && !shared->first.isEmpty()); });
            done = shared->done;
            if (early && done < count && !shared->first.isEmpty()) {
                early = false;
                firstIn = true;
                m_paper = shared->paper;
                m_sheets = {shared->first};
            }
        }
        if (done == count)
            break;
        if (firstIn)
            first();
        if (cancelled && cancelled())
            stop = true;
        else if (done != told && progress && !progress(told = done, count))
            stop = true;
    }
    const std::lock_guard<std::mutex> lock(shared->mutex);
    m_sheets.clear();
    if (stop) {
        // the parts still being read are dropped as they are done
        shared->stop = true;
        shared->changed.notify_all();
        return false;
    }
    m_paper = shared->paper;
    m_printer->setPageOrientation(m_paper.Layout.orientation());
    for (QVector<QByteArray>& part : shared->sheets)
        m_sheets += std::move(part);
    m_foot.emplace(m_fontFamily, m_paper);
    // the readers' heaps each kept a part's worth
    if (count > 1)
        TrimHeapsNow();
    return true;
}

QPointF TPrintPages::BodyOffset() const
{
    return m_paper.Body().topLeft();
}

void TPrintPages::DrawPage(QPainter* painter, int index) const
{
    if (index < 0 || index >= m_sheets.size())
        return;
    // A picture plays itself larger on a device of more pixels per inch
    // than the screen (to keep its size in inches); these are in the
    // printer's pixels already.
    QPicture sheet;
    const QByteArray data = qUncompress(m_sheets[index]);
    sheet.setData(data.constData(), uint(data.size()));
    const QPaintDevice* device = painter->device();
    painter->save();
    painter->scale(qreal(sheet.logicalDpiX()) / device->logicalDpiX(), qreal(sheet.logicalDpiY()) / device->logicalDpiY());
    painter->drawPicture(0, 0, sheet);
    painter->restore();
    if (m_foot)
        m_foot->Draw(painter, index + 1, PageCount());
}

bool TPrintPages::Print(const std::function<bool(int, int)>& progress, bool* cancelled) const
{
    return PrintSheets(
        m_printer, PageCount(), [this](QPainter* p, int i) { DrawPage(p, i); }, progress, cancelled);
}
