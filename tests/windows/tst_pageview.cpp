#include "windowtestsupport.h"

#include "html.h"
#include "pagepreview.h"
#include "pagereferee.h"
#include "pageview.h"
#include "testseam.h"
#include "wndhtml.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A report-like page: the report style sheet, a table of rows x columns of
// figures and names (signed differences among them), a cell of prose that
// wraps (unless asked not to), preformatted text, umlauts and a picture from
// the picture folder.
QStringList reportPage(int rows, int columns, bool prose = true)
{
    QStringList page;
    HtmlHead(page);
    page << "<div class=g_fett>Übersicht Müller &#216</div><img src=\"Grafik/bild.png\">";
    page << "<table bgcolor=\"#000000\" cellspacing=1 cellpadding=1>";
    for (int r = 0; r < rows; ++r) {
        QString row = "<tr class=n bgcolor=\"#FFFFFF\"><td class=n_fett_left>Übung " + QString::number(r) + "</td>";
        for (int c = 0; c < columns; ++c)
            row += c % 5 == 4 ? "<td>" + SignedHtml(1, (r - c) * 1.5) + "</td>"
                              : QString("<td class=n>%1</td>").arg((r + 1) * 1000 + c);
        if (prose && r % 7 == 0)
            row += "<td class=\"" + HtmlProse + "\">Bemerkung zu Zeile " + QString::number(r)
                   + ": locker, Technik sauber, Knie schmerzt etwas nach dem Reißen</td>";
        page << row + "</tr>";
    }
    page << "</table><pre>Zeile 1\n  Zeile 2 größer</pre>";
    HtmlFoot(page);
    return page;
}

// A folder with the picture folder and one picture in it.
std::unique_ptr<QTemporaryDir> pictureFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    QDir(dir->path()).mkdir("Grafik");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QPainter(&picture).fillRect(5, 5, 10, 10, Qt::yellow);
    picture.save(dir->filePath("Grafik/bild.png"));
    return dir;
}

// A table of years of weeks, a week a column (a header row of the weeks
// from "01/2005" on, a label column of the rows), whose rows far down hold
// wider figures in the weeks of 2006, 2007 and the last year: where the
// later weeks stand on the page shows only once those rows are laid out.
QStringList weeksWiderFarDown(int rows, int years)
{
    QStringList page;
    HtmlHead(page);
    page << "<div class=g_fett>Übersicht Müller</div>";
    page << "<table bgcolor=\"#000000\" cellspacing=1 cellpadding=1>";
    QString head = "<tr class=n bgcolor=\"#FFFFFF\"><td class=n_fett_left>Woche</td>";
    for (int y = 0; y < years; ++y)
        for (int w = 1; w <= 52; ++w)
            head += QString("<td class=n_fett>%1/%2</td>").arg(w, 2, 10, QLatin1Char('0')).arg(2005 + y);
    page << head + "</tr>";
    for (int r = 0; r < rows; ++r) {
        QString row = QString("<tr class=n bgcolor=\"#FFFFFF\"><td class=n_fett_left>Übung %1</td>").arg(r + 1);
        for (int c = 0; c < years * 52; ++c)
            row += r >= rows - 5 && ((c >= 52 && c < 3 * 52) || c >= (years - 1) * 52)
                ? QString("<td class=n>%1.000.000,5</td>").arg(c)
                : QString("<td class=n>%1</td>").arg(c % 100);
        page << row + "</tr>";
    }
    page << "</table>";
    HtmlFoot(page);
    return page;
}

// The views' threads wait before they read the blocks of a page while the
// blocks are held: a test acts on the first screen meanwhile. Set once
// before any view and never changed: views of earlier tests may still end.
struct TBlocksHold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int waiting = 0;

    static TBlocksHold& Get()
    {
        static TBlocksHold hold;
        return hold;
    }
    void Hold(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = on;
        changed.notify_all();
    }
    bool Waiting()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting > 0;
    }
};

// Drags the handle of bar as a person does, to share of the way along its
// groove.
void dragHandle(QScrollBar* bar, double share)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    if (opt.orientation == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    const QPoint to(groove.left() + handle.width() / 2 + qRound(share * (groove.width() - handle.width())),
                    handle.center().y());
    QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(bar, to);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
}

// Where a text stands on a page laid out (the first place it is found).
QRectF placeOf(QTextDocument* doc, const QString& text)
{
    const QTextCursor at = doc->find(text);
    return at.isNull() ? QRectF() : doc->documentLayout()->blockBoundingRect(at.block());
}

}  // namespace

class TestPageView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TTestSeam::Page().BeforeBlocks = [] {
            TBlocksHold& h = TBlocksHold::Get();
            std::unique_lock<std::mutex> lock(h.mutex);
            ++h.waiting;
            h.changed.wait(lock, [&] { return !h.held; });
            --h.waiting;
        };
    }

    // The report window draws exactly what a text browser set up as the
    // window's page showed, wherever the page is scrolled to.
    void sameAsTextBrowser_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("prose");
        QTest::addColumn<int>("blocks");
        QTest::newRow("short and narrow") << 3 << 2 << true << 1;
        QTest::newRow("long") << 400 << 6 << true << 1;
        QTest::newRow("wide and long") << 300 << 40 << true << 1;
        // read in blocks of columns, side by side
        QTest::newRow("years of weeks") << 80 << 260 << false << 5;
        // a row higher in one block than in the others: read whole
        QTest::newRow("years of weeks, prose far right") << 80 << 260 << true << 1;
    }
    void sameAsTextBrowser()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, prose);
        QFETCH(int, blocks);
        const auto dir = pictureFolder();
        const QStringList page = reportPage(rows, columns, prose);

        TFWndHtml w(nullptr);
        w.resize(900, 700);
        w.show();
        QVERIFY(WaitExposed(&w));
        TPageView* view = w.VHtml;
        view->LoadLines(page, dir->path());
        TPageReferee referee(view, dir->path());
        LOM_TRY_VERIFY(view->IsPageShown());
        QCOMPARE(view->BlocksRead(), blocks);
        const int vmax = view->verticalScrollBar()->maximum(), hmax = view->horizontalScrollBar()->maximum();
        QList<QPoint> places{{0, 0}, {hmax / 3, vmax / 2}, {hmax, vmax}, {0, vmax / 5}};
        // where one block meets the next
        for (int i = 1; i < blocks * 2; ++i)
            places << QPoint(hmax * i / (blocks * 2), vmax);
        for (const QPoint& at : std::as_const(places))
            QCOMPARE(referee.Differing(at), 0);
        // and what is printed is the same page
        QCOMPARE(view->toPlainText(), referee.Browser().toPlainText());
    }

    // A long page's first screen, drawn from its preview while the page is
    // read, is that of the page itself: the rows that fill the screen, of
    // the columns that fill it when the table is many screens wide, each
    // column as wide as in the whole page.
    void previewIsThePage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("prose");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("cut");  // fewer columns than the page's
        QTest::newRow("long") << 2000 << 6 << true << QSize(900, 700) << false;
        QTest::newRow("long and wide") << 300 << 40 << true << QSize(900, 700) << false;
        QTest::newRow("many screens wide") << 100 << 400 << false << QSize(800, 500) << true;
        // a high cell far right keeps every column
        QTest::newRow("many screens wide, prose far right") << 100 << 400 << true << QSize(800, 500) << false;
        QTest::newRow("high screen") << 400 << 40 << true << QSize(1900, 1050) << false;
    }
    void previewIsThePage()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, prose);
        QFETCH(QSize, view);
        QFETCH(bool, cut);
        const auto dir = pictureFolder();
        TPagePreview preview;
        QCOMPARE(PreviewDiffers(reportPage(rows, columns, prose), dir->path(), view, preview), 0);
        QVERIFY(!preview.lines.isEmpty());
        QCOMPARE(preview.columns > 0, cut);
    }

    // While the view's thread reads and lays out a page, the window's thread
    // goes on dispatching events (a timer fires). The page is made larger
    // until it takes long enough that the timer fires while it is on its way.
    void windowGoesOnWhilePageIsLaidOut()
    {
        TPageView view;
        view.resize(800, 600);
        view.show();
        QVERIFY(WaitExposed(&view));
        bool seen = false;
        for (int rows = 100; rows <= 25600 && !seen; rows *= 2) {
            int ticks = 0;
            int ticksWhileComing = 0;
            QTimer timer;
            timer.setInterval(0);
            connect(&timer, &QTimer::timeout, [&] {
                ++ticks;
                if (!view.IsPageShown())
                    ++ticksWhileComing;
            });
            timer.start();
            view.LoadLines(reportPage(rows, 8), QDir::tempPath());
            QVERIFY(!view.IsPageShown());
            LOM_TRY_VERIFY(view.IsPageShown());
            seen = ticksWhileComing > 0;
        }
        QVERIFY(seen);
    }

    // A view closed while its thread still lays out a page does not wait for
    // it, and the next view shows its page.
    void closedWhileLayingOut()
    {
        for (int i = 0; i < 3; ++i) {
            auto view = std::make_unique<TPageView>();
            view->resize(600, 400);
            view->show();
            view->LoadLines(reportPage(3000, 10), QDir::tempPath());
        }
        TPageView view;
        view.resize(600, 400);
        view.show();
        view.LoadLines(reportPage(5, 3), QDir::tempPath());
        LOM_TRY_VERIFY(view.IsPageShown());
        QVERIFY(view.toPlainText().contains("Übung 4"));
    }

    // A new page replaces the one shown, however quickly pages follow, and
    // a new width lays the page out anew.
    void lastPageAndWidthWin()
    {
        TPageView view;
        view.resize(600, 400);
        view.show();
        QVERIFY(WaitExposed(&view));
        for (int rows : {2000, 10, 500, 1})
            view.LoadLines(reportPage(rows, 2), QDir::tempPath());
        LOM_TRY_VERIFY(view.IsPageShown());
        const int oneRow = view.verticalScrollBar()->maximum();
        QCOMPARE(view.Lines(), reportPage(1, 2));
        view.LoadLines(reportPage(60, 30), QDir::tempPath());
        LOM_TRY_VERIFY(view.IsPageShown());
        QVERIFY(view.verticalScrollBar()->maximum() > oneRow);
        const int wideScroll = view.horizontalScrollBar()->maximum();
        QVERIFY(wideScroll > 0);
        view.resize(300, 400);
        LOM_TRY_VERIFY(view.IsPageShown());
        QCOMPARE(view.horizontalScrollBar()->maximum(),
                 qCeil(view.document()->size().width()) - view.viewport()->width());
        QVERIFY(view.horizontalScrollBar()->maximum() > wideScroll);
    }

    // The sideways bar of a page of years spans the whole table from its
    // first screen on, while the blocks are still to be read: a drag of it
    // at once lands, once they are laid out, where the week dragged to is,
    // though the weeks before it came out wider than they looked.
    void dragBeforeTheBlocksAreRead_data()
    {
        QTest::addColumn<double>("share");  // of the way along the bar
        QTest::addColumn<QString>("week");  // in view when the page is shown
        QTest::newRow("to the far end") << 1.0 << "52/2012";
        QTest::newRow("to the middle") << 0.5 << "01/2009";
    }
    void dragBeforeTheBlocksAreRead()
    {
        QFETCH(double, share);
        QFETCH(QString, week);
        const auto dir = pictureFolder();
        TBlocksHold::Get().Hold(true);
        const auto release = qScopeGuard([] { TBlocksHold::Get().Hold(false); });
        TFWndHtml w(nullptr);
        w.resize(900, 700);
        w.show();
        QVERIFY(WaitExposed(&w));
        TPageView* view = w.VHtml;
        view->LoadLines(weeksWiderFarDown(80, 8), dir->path());
        LOM_TRY_VERIFY(view->IsViewDrawn() && TBlocksHold::Get().Waiting());
        QScrollBar* bar = view->horizontalScrollBar();
        dragHandle(bar, share);
        QVERIFY(bar->value() > 0);
        TBlocksHold::Get().Hold(false);
        LOM_TRY_VERIFY(view->IsPageShown());
        QCOMPARE(view->BlocksRead(), 8);
        if (share == 1.0)
            QCOMPARE(bar->value(), bar->maximum());
        // what is in view is the page there, with the week
        TPageReferee referee(view, dir->path());
        const QPoint at(bar->value(), view->verticalScrollBar()->value());
        QCOMPARE(referee.Differing(at), 0);
        const QRectF place = placeOf(referee.Browser().document(), week);
        QVERIFY2(place.left() >= at.x() && place.right() <= at.x() + view->viewport()->width(),
                 qPrintable(QString("%1 at %2 to %3, the view from %4 on").arg(week).arg(place.left()).arg(place.right()).arg(at.x())));
    }
};

LOM_WINDOW_TEST_MAIN(TestPageView)
#include "tst_pageview.moc"
