#include "printpages.h"

#include "htmlpaginator.h"
#include "memory.h"
#include "pagepreview.h"
#include "pageview.h"

#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

TPrintPages::TPrintPages(const QStringList& lines, const QString& baseDir, const QString& fontFamily,
                         const QString& extraRules, QPrinter* printer)
    : m_parts(PageBlocks(lines, false).pages),
      m_baseDir(baseDir),
      m_fontFamily(fontFamily),
      m_extraRules(extraRules),
      m_printer(printer)
{
    if (m_parts.isEmpty())
        m_parts << lines;
}

TPrintPages::~TPrintPages() = default;

std::unique_ptr<THtmlPaginator> TPrintPages::paginate(int i, qreal scale) const
{
    return std::make_unique<THtmlPaginator>(ReadPage(m_parts[i], m_baseDir, m_fontFamily, m_extraRules), m_printer,
                                            scale);
}

bool TPrintPages::Count(const std::function<bool(int, int)>& progress, const std::function<bool()>& cancelled)
{
    const int count = Parts();
    m_counts = QVector<int>(count, 0);
    m_laidOut.clear();
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    bool scaled = false;
    std::atomic<bool> stop{false};
    std::atomic<int> next{1};
    // cancelled is asked on this thread only, which tells the helpers
    const auto given = [&] {
        if (!stop && cancelled && cancelled())
            stop = true;
        return bool(stop);
    };
    // The others read their parts at once and paginate them once the first
    // has decided the scale and turned the paper, which they only read.
    const auto countParts = [&] {
        for (int i = next++; i < count && !stop; i = next++) {
            std::unique_ptr<QTextDocument> doc = ReadPage(m_parts[i], m_baseDir, m_fontFamily, m_extraRules);
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return scaled || stop; });
            }
            if (stop)
                return;
            const int sheets = THtmlPaginator(std::move(doc), m_printer, m_scale).PageCount();
            const std::lock_guard<std::mutex> lock(mutex);
            m_counts[i] = sheets;
            ++done;
            changed.notify_all();
        }
    };
    std::vector<std::unique_ptr<QThread>> helpers;
    for (int t = 1; t < qMin(count, QThread::idealThreadCount()); ++t) {
        helpers.emplace_back(QThread::create([&] {
            countParts();
            ReturnFreeMemory();
        }));
        helpers.back()->start();
    }
    if (progress && !progress(0, count))
        stop = true;
    if (!given()) {
        std::unique_ptr<THtmlPaginator> first = paginate(0, 0);
        m_scale = first->Scale();
        m_paper = first->PaperSize();
        m_counts[0] = first->PageCount();
        m_laidOut.emplace_back(0, std::move(first));
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // a helper must not paginate without the first part's scale
        if (m_laidOut.empty())
            stop = true;
        scaled = true;
        done += stop ? 0 : 1;
        changed.notify_all();
    }
    // the parts counted told as they come, Esc heard meanwhile
    for (int told = -1;;) {
        std::unique_lock<std::mutex> lock(mutex);
        if (done == count || given())
            break;
        if (done != told) {
            told = done;
            lock.unlock();
            if (progress && !progress(told, count))
                stop = true;
            continue;
        }
        changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        given();
        changed.notify_all();
    }
    for (const std::unique_ptr<QThread>& t : helpers)
        t->wait();
    helpers.clear();
    // the helpers' heaps each kept a part's worth
    if (count > 1)
        TrimHeapsNow();
    if (stop) {
        m_laidOut.clear();
        m_counts.fill(0);
        return false;
    }
    m_firsts.clear();
    m_count = 0;
    for (const int sheets : std::as_const(m_counts)) {
        m_firsts << m_count;
        m_count += sheets;
    }
    if (!m_laidOut.empty())
        m_laidOut.front().second->SetNumbering(0, m_count);
    return true;
}

std::pair<THtmlPaginator*, int> TPrintPages::sheet(int index)
{
    if (index < 0 || index >= m_count)
        return {nullptr, 0};
    const int part = int(std::upper_bound(m_firsts.begin(), m_firsts.end(), index) - m_firsts.begin()) - 1;
    auto at = std::find_if(m_laidOut.begin(), m_laidOut.end(), [part](const auto& p) { return p.first == part; });
    if (at == m_laidOut.end()) {
        // the scale as decided: the first part is laid out again as it was
        std::unique_ptr<THtmlPaginator> laid = paginate(part, m_scale);
        laid->SetNumbering(m_firsts[part], m_count);
        if (m_laidOut.size() >= 2)
            m_laidOut.erase(m_laidOut.begin());
        m_laidOut.emplace_back(part, std::move(laid));
        at = m_laidOut.end() - 1;
    } else if (at + 1 != m_laidOut.end()) {
        std::rotate(at, at + 1, m_laidOut.end());
        at = m_laidOut.end() - 1;
    }
    return {at->second.get(), index - m_firsts[part]};
}

int TPrintPages::ResolutionX() const
{
    return m_printer->resolution();
}

int TPrintPages::ResolutionY() const
{
    return m_printer->resolution();
}

void TPrintPages::DrawPage(QPainter* painter, int index)
{
    if (const auto [part, at] = sheet(index); part)
        part->DrawPage(painter, at);
}

QPicture TPrintPages::PagePicture(int index)
{
    const auto [part, at] = sheet(index);
    return part ? part->PagePicture(at) : QPicture();
}

bool TPrintPages::Print(const std::function<bool(int, int)>& progress, bool* cancelled)
{
    return PrintSheets(
        m_printer, m_count, [this](QPainter* p, int i) { DrawPage(p, i); }, progress, cancelled);
}
