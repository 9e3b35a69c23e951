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
// read first, each on a thread of its own, as many at once as the machine
// has cores (eight at most), and each block's sheets are recorded
// there as pictures, packed (the text, not the fonts it was shaped with,
// which belong to the thread that shaped it): the layout goes with its
// thread, and the sheets are drawn from the pictures, each block read once.
// The first sheet can be looked at before the other blocks are read (the
// preview shows it meanwhile), without its foot line until the count of all
// is known. The threads are not waited for when the print-out is given
// up: the caller goes on at once, and what they still make is dropped when
// they are done.

#include "htmlpaginator.h"

#include <QByteArray>
#include <QSizeF>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;

class TPrintPages {
public:
    // The print-out of the page lines, read as the page views read them
    // (ReadPage in pageview.h), on printer as set up by the caller.
    TPrintPages(const QStringList& lines, const QString& baseDir, const QString& fontFamily,
                const QString& extraRules, QPrinter* printer);
    ~TPrintPages();
    TPrintPages(const TPrintPages&) = delete;
    TPrintPages& operator=(const TPrintPages&) = delete;

    // Reads every part and records its sheets, told to progress (parts done
    // of all, on this thread) as they are done; the printer is turned as the
    // first part asks. False at once when cancelled says so (asked now and
    // then, on this thread) or progress said to stop: nothing is kept then,
    // and the parts still being read are dropped when they are done. Of a
    // print-out of several parts, first is told on this thread once the
    // first sheet is recorded, while the parts are still read: PageCount()
    // and DrawPage have that sheet alone then, drawn without its foot line.
    bool Count(const std::function<bool(int done, int count)>& progress, const std::function<bool()>& cancelled,
               const std::function<void()>& first = {});

    int PageCount() const { return int(m_sheets.size()); }
    // The parts: the blocks, or the one document.
    int Parts() const { return int(m_parts.size()); }
    // The whole sheet, and where the page body begins on it, in printer
    // pixels at Resolution() pixels per inch.
    QSizeF PaperSize() const { return m_paper.Size(); }
    QPointF BodyOffset() const;
    int Resolution() const { return m_paper.Resolution; }
    // Draws sheet index, its foot line with it once all are counted, with
    // the body's top left at the painter's origin.
    void DrawPage(QPainter* painter, int index) const;
    // Prints every sheet (PrintSheets in htmlpaginator.h).
    bool Print(const std::function<bool(int done, int count)>& progress = {}, bool* cancelled = nullptr) const;

private:
    struct TShared;

    QVector<QStringList> m_parts;
    QString m_baseDir;
    QString m_fontFamily;
    QString m_extraRules;
    QPrinter* m_printer;
    // the paper as the first part decided it, every sheet's body, and the
    // foot line once all sheets are counted
    TPaper m_paper;
    // each sheet's picture, packed
    QVector<QByteArray> m_sheets;
    std::optional<TSheetFoot> m_foot;
};
