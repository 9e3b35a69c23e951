#include "previewsheets.h"

#include "cancellablework.h"
#include "info.h"
#include "memory.h"
#include "printpages.h"

#include <QPainter>
#include <QSet>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The sheets drawn after the one asked for, in this order from it: the
// next ones first, as a preview is read.
constexpr int kAround[] = {0, 1, -1, 2};
static_assert(kPreviewHeldAround >= 2, "the sheets drawn ahead are held");

// Sheet index of pages as a bitmap of that size.
QImage drawSheet(const TPrintPages& pages, int index, QSize size)
{
    const QSizeF paper = pages.PaperSize();
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(size.width() / paper.width(), size.height() / paper.height());
    p.translate(pages.BodyOffset());
    pages.DrawPage(&p, index);
    p.end();
    return bitmap;
}

}  // namespace

// Between the window's thread and the sheets' own.
struct TPreviewSheets::TShared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    // counted (and how many), or given up
    bool counted = false;
    int count = 0;
    QImage first;
    // the sheet asked for, and those the window holds or that are on their way
    int wanted = 0;
    QSet<int> held;

    // The next sheet to draw; -1 for none.
    int next() const
    {
        for (const int d : kAround)
            if (const int i = wanted + d; i >= 0 && i < count && !held.contains(i))
                return i;
        return -1;
    }
};

TPreviewSheets::TPreviewSheets(const TPrintPage& page, QPrinter* printer, double dpiX, double dpiY,
                               const QString& what)
    : m_shared(std::make_shared<TShared>())
{
    m_thread = QThread::create([this, shared = m_shared, page, printer, dpiX, dpiY, what] {
        {
            // read, laid out and drawn on this thread only
            TPrintPages pages(page.Lines, page.BaseDir, page.FontFamily, page.ExtraRules, printer);
            // at the screen's resolution
            const auto size = [&] {
                const QSizeF paper = pages.PaperSize();
                return QSize(int(dpiX * paper.width() / pages.Resolution()),
                             int(dpiY * paper.height() / pages.Resolution()));
            };
            const auto bitmap = [&](int index) { return drawSheet(pages, index, size()); };
            const bool counted = CountSheets(
                pages, what,
                [&] {
                    const std::lock_guard<std::mutex> lock(shared->mutex);
                    return shared->stop;
                },
                // the first sheet shown while the others are counted, its
                // foot line drawn once they are
                [&] {
                    const QImage first = bitmap(0);
                    const std::lock_guard<std::mutex> lock(shared->mutex);
                    shared->first = first;
                    shared->changed.notify_all();
                });
            {
                const std::lock_guard<std::mutex> lock(shared->mutex);
                shared->counted = true;
                shared->count = counted && !size().isEmpty() ? pages.PageCount() : 0;
                shared->held.clear();
                shared->changed.notify_all();
            }
            if (shared->count > 0)
                QMetaObject::invokeMethod(
                    this, [this, count = pages.PageCount()] { emit Counted(count); }, Qt::QueuedConnection);
            for (;;) {
                int index = -1;
                {
                    std::unique_lock<std::mutex> lock(shared->mutex);
                    shared->changed.wait(lock, [&] { return shared->stop || shared->next() >= 0; });
                    if (shared->stop)
                        break;
                    index = shared->next();
                    shared->held.insert(index);
                }
                const QImage drawn = bitmap(index);
                {
                    const std::lock_guard<std::mutex> lock(shared->mutex);
                    if (index == 0 && shared->first.isNull())
                        shared->first = drawn;
                    shared->changed.notify_all();
                }
                // dropped with the sheets when they are gone before it arrives
                QMetaObject::invokeMethod(
                    this, [this, index, drawn] { emit Drawn(index, drawn); }, Qt::QueuedConnection);
            }
        }
        // the sheets recorded here go back with this thread
        ReturnFreeMemory();
    });
    m_thread->start();
}

TPreviewSheets::~TPreviewSheets()
{
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->changed.notify_all();
    }
    m_thread->wait();
    delete m_thread;
}

bool TPreviewSheets::WaitForFirst()
{
    const std::shared_ptr<TShared> shared = m_shared;
    const bool ran = RunCancellable([shared] {
        std::unique_lock<std::mutex> lock(shared->mutex);
        // Esc is heard on the waiting thread, the sheets' own is told
        while (shared->first.isNull() && !(shared->counted && shared->count == 0)) {
            if (RunCancelled()) {
                shared->stop = true;
                shared->changed.notify_all();
                return;
            }
            shared->changed.wait_for(lock, std::chrono::milliseconds(50));
        }
    });
    if (FInfo())
        FInfo()->HideInfo();
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (!ran || m_shared->stop || (m_shared->counted && m_shared->count == 0))
        return false;
    m_count = m_shared->count;
    m_first = m_shared->first;
    return true;
}

void TPreviewSheets::Want(int index)
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->wanted = index;
    m_shared->changed.notify_all();
}

void TPreviewSheets::Release(int index)
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->held.remove(index);
    m_shared->changed.notify_all();
}
