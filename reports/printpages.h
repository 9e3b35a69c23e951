#pragma once
// The sheets of a print-out: one document's (THtmlPaginator), or those of a
// table of years of weeks read in blocks of columns (PageBlocks in
// pagepreview.h), a block's sheets after the one before, as the weeks run.
// Reading the whole table at once would take the rich-text engine many times
// as long, and every sheet drawn from it would walk all of its cells. The
// first block decides the scale and the paper, so all sheets look alike
// (a wider block takes more sheets across); "Seite n von m" counts the sheets
// of all blocks.
//
// Every sheet tells the sheets of the whole print-out, so all blocks are
// counted first: each is read and paginated on a thread of its own, as many
// at once as the machine has cores, and only its count is kept. A block is
// drawn from a layout made on the thread that draws (the engine's fonts
// belong to the thread that shaped the text), read again when its first
// sheet is drawn, and only the last two blocks drawn from are kept: a
// print-out holds a block or two, not the whole table, and a preview can
// show its first sheet once the blocks are counted.

#include <QPicture>
#include <QSizeF>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;
class THtmlPaginator;

class TPrintPages {
public:
    // The print-out of the page lines, read as the page views read them
    // (ReadPage in pageview.h), on printer as set up by the caller.
    TPrintPages(const QStringList& lines, const QString& baseDir, const QString& fontFamily,
                const QString& extraRules, QPrinter* printer);
    ~TPrintPages();
    TPrintPages(const TPrintPages&) = delete;
    TPrintPages& operator=(const TPrintPages&) = delete;

    // Reads and counts the sheets of every part, told to progress (parts
    // counted of all, on this thread) as they are done; the first part on
    // this thread, where it is kept. False when cancelled (asked on any
    // thread, between two parts) or progress said to stop: nothing is
    // counted then.
    bool Count(const std::function<bool(int done, int count)>& progress, const std::function<bool()>& cancelled);

    int PageCount() const { return m_count; }
    // The parts: the blocks, or the one document.
    int Parts() const { return int(m_parts.size()); }
    QSizeF PaperSize() const { return m_paper; }
    int ResolutionX() const;
    int ResolutionY() const;
    // Sheet index as THtmlPaginator draws it; the part it is on is read and
    // laid out on this thread when it is not one of the last two drawn from.
    void DrawPage(QPainter* painter, int index);
    QPicture PagePicture(int index);
    // As THtmlPaginator::Print, over the sheets of all parts.
    bool Print(const std::function<bool(int done, int count)>& progress = {}, bool* cancelled = nullptr);

private:
    // The part sheet index is on, laid out, and the sheet within it.
    std::pair<THtmlPaginator*, int> sheet(int index);
    // Part i read and paginated on the calling thread.
    std::unique_ptr<THtmlPaginator> paginate(int i, qreal scale) const;

    QVector<QStringList> m_parts;
    QString m_baseDir;
    QString m_fontFamily;
    QString m_extraRules;
    QPrinter* m_printer;
    // the scale and the paper the first part decided
    qreal m_scale = 0;
    QSizeF m_paper;
    // each part's first sheet in the print-out, and its sheets
    QVector<int> m_firsts;
    QVector<int> m_counts;
    int m_count = 0;
    // the parts laid out on this thread, the last drawn from last
    std::vector<std::pair<int, std::unique_ptr<THtmlPaginator>>> m_laidOut;
};
