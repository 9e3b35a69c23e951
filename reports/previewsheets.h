#pragma once
// The sheets of the page preview as bitmaps at screen resolution, drawn on a
// thread of their own as they are looked at. The print-out is counted there
// (TPrintPages: every sheet tells the sheets of the whole print-out), its
// first sheet drawn as soon as it is recorded, before the other blocks are
// read (without its foot line then: the count is not known yet), and from
// the count on the sheet asked for and those beside it, each with its foot
// line: a long print-out's first sheet is there in the time its first block
// takes to be read, and the preview holds a few bitmaps and the sheets'
// packed pictures instead of a bitmap of each. The thread ends, and what it
// held goes back, when the sheets are freed.

#include "printwork.h"

#include <QImage>
#include <QObject>

#include <memory>

class QPrinter;
class QThread;

// The pages a preview holds drawn beside the one shown, each way; the
// sheets drawn after the one asked for are among them.
constexpr int kPreviewHeldAround = 2;

class TPreviewSheets : public QObject {
    Q_OBJECT
public:
    // Starts on the print-out of page on printer as set up now, the sheets
    // drawn for a screen of dpiX and dpiY pixels per inch; the waiting
    // window tells what is being done (what) and how far it is.
    TPreviewSheets(const TPrintPage& page, QPrinter* printer, double dpiX, double dpiY, const QString& what);
    ~TPreviewSheets() override;

    // Waits until the first sheet is drawn: the windows go on, the waiting
    // window says how far the reading is, and Esc or closing a window
    // cancels (RunCancellable). False when cancelled or when there is no
    // sheet.
    bool WaitForFirst();
    // The sheets, once counted by then; 0 while they are still counted
    // (Counted tells when they are).
    int Count() const { return m_count; }
    // The first sheet, once WaitForFirst said so.
    QImage First() const { return m_first; }

    // Asks for sheet index to be drawn, then those beside it (Drawn tells
    // each), but those drawn and not released.
    void Want(int index);
    // The sheet's bitmap is no longer held: it is drawn again when wanted.
    void Release(int index);

signals:
    void Drawn(int index, const QImage& bitmap);
    // All sheets are counted: from now on each is drawn with its foot line,
    // the first again too.
    void Counted(int count);

private:
    struct TShared;
    std::shared_ptr<TShared> m_shared;
    QThread* m_thread = nullptr;
    int m_count = 0;
    QImage m_first;
};
