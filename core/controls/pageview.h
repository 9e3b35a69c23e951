#pragma once
// The report window's page. Reading and laying out a page of thousands of
// table cells takes the rich-text engine longer than a window may stand
// still, so the page lives on a thread of the view's own: there it is read,
// laid out for the view's width and drawn into pictures of the part the view
// shows; the window's thread only puts those pictures on the screen. A long
// page's first screen comes from its preview, a short page of its own that
// shows the same (pagepreview.h), while the whole page is read. A table of
// years of weeks is read in blocks of columns (PageBlocks), a few at once
// on threads of their own, and drawn side by side from the few blocks in
// view: the engine lays out a year's block in a twentieth of the time of
// twenty years in one, and holds only those few. The page's
// document never changes threads, so nothing the engine keeps of a layout
// (the fonts it shaped the text with among it) is used on a thread other
// than its own. The pictures are what a text browser draws of the same
// page, pixel for pixel.
//
// Printing and the preview take document(): the same page read on the
// window's thread when first asked for, set up as the shown one.

#include "pagepreview.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QTextDocument;
class QThread;

// The watch point of the views' threads that tests turn (TTestSeam, which
// only tests/support defines): the program reads it and never sets it.
struct TPageSeam {
    // Called on a view's thread before it reads the blocks of a page of
    // years (the first screen is shown from the page's preview by then).
    std::function<void()> BeforeBlocks;
};

class TTestSeam;

class TPageSeams {
public:
    static const TPageSeam& Get() { return s_seam; }

private:
    friend class TTestSeam;
    static TPageSeam s_seam;
};

// A page as every view of pages reads it into a document (on any thread):
// set up as the program's text browser sets up the pages it shows, with the
// default font and the rules added to the default style sheet, its pictures
// only from the picture folder below baseDir.
std::unique_ptr<QTextDocument> ReadPage(const QStringList& lines, const QString& baseDir, const QString& fontFamily,
                                        const QString& extraRules, QObject* parent = nullptr);

class TPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPageView(QWidget* parent = nullptr);
    ~TPageView() override;

    // The page's default font family and the rules added to the default
    // style sheet every viewer of pages uses; for pages loaded from now on.
    void SetLook(const QString& fontFamily, const QString& extraRules);

    QString FontFamily() const { return m_fontFamily; }
    QString ExtraRules() const { return m_extraRules; }
    QString BaseDir() const { return m_baseDir; }

    // The width the page is laid out for to be shown as it is (also before
    // the view is shown the first time).
    int LayoutWidth() const;

    // Shows the page. It is read, laid out and drawn on the view's thread:
    // the view shows it as soon as that is done (PageShown()).
    void LoadLines(const QStringList& lines, const QString& baseDir);
    QStringList Lines() const { return m_lines; }

    // Work for a thread that may wait: has the view's thread draw the top of
    // the page for the view's present width, returning when that is done or
    // cancelled() says so (asked now and then). The top of a long page comes
    // from its preview (pagepreview.h) and the page follows on the view's
    // thread. A LoadLines of the same lines afterwards shows the top at once.
    // Made on the window's thread; the returned function may run anywhere.
    std::function<void(const QStringList& lines, const std::function<bool()>& cancelled)>
    Preparer(const QString& baseDir);

    // Whether the view shows the page last loaded as it should be now, all
    // of the part it shows drawn for its present width from the page.
    bool IsPageShown() const { return m_complete; }
    // Whether the part of the page in view is on the screen as it will
    // stay, drawn from the page or, while the page is still read, from its
    // preview (the scroll bars may then still grow).
    bool IsViewDrawn() const { return m_drawn; }
    // How many blocks of columns the page shown is read in: 1 when whole
    // (pagepreview.h, PageBlocks).
    int BlocksRead() const { return m_blocks; }

    // The page as a document on this thread, for printing and the preview;
    // read when first asked for.
    QTextDocument* document() const;
    QString toPlainText() const;

    // For copies of the page (printing): pictures only from the picture
    // folder, as on the screen.
    Q_INVOKABLE QVariant loadResource(int type, const QUrl& name);

signals:
    // The page has come onto the screen as it should be.
    void PageShown();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class TRenderer;
    struct TShared;

    // Tells the view's thread to lay out the page for the present width and
    // draw area of it (page coordinates).
    void want(const QRect& area);
    // The part of the page in view.
    QRect shownArea() const;
    // Takes what the view's thread has drawn.
    void take();
    void updateScrollBars();
    // Takes the page's size and its table's places as they come out of the
    // page itself after a guess: the view shows the column it showed, and
    // stays at the right end when it was there.
    void keepPlace(const QSize& size, const TColumnPlaces& places);
    // The viewport's size, also before the view is shown the first time.
    QSize viewSize() const;

    std::shared_ptr<TShared> m_shared;
    QStringList m_lines;
    QString m_baseDir;
    QString m_fontFamily;
    QString m_extraRules;
    QThread* m_thread;
    // The wishes to the view's thread are numbered: the one that loaded the
    // page, the last one and the latest one done that was taken.
    quint64 m_page = 0;
    quint64 m_wished = 0;
    quint64 m_taken = 0;
    // Whether the view shows the page as it should be (until it is
    // scrolled, resized or given another page).
    bool m_complete = false;
    // What came back: the page's size at the width it was laid out for, and
    // a picture of a part of it (in page coordinates).
    QSize m_size;
    TColumnPlaces m_places;
    QImage m_picture;
    QRect m_pictureArea;
    int m_pictureWidth = -1;
    // whether the picture is of the page last loaded, and made from the
    // page itself rather than its preview
    bool m_ownPicture = false;
    bool m_wholePicture = false;
    // whether the part in view was drawn when it was last painted
    bool m_drawn = false;
    int m_blocks = 1;
    mutable std::unique_ptr<QTextDocument> m_copy;
};
