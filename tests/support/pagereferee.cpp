/*
 * Test support that checks the report window's page view against a text browser showing the same
 * lines, pixel by pixel. TPageReferee sets up the browser with a white base, Times New Roman as
 * the default font and Courier New for pre blocks, sized to the view. Differing then scrolls both
 * to one clamped point and counts the pixels where their viewports differ. PreviewDiffers makes
 * the same count for the preview of a long page against the whole page, both drawn straight
 * through the document layout. WeeksOfYearsPage builds the wide table page these comparisons are
 * run on.
 */
#include "pagereferee.h"
#include "windowtestsupport.h"

#include "html.h"
#include "pageview.h"
#include "pagepreview.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QPainter>

TPageReferee::TPageReferee(TPageView* view, const QString& baseDir) : m_view(view)
{
    QPalette pal = m_browser.palette();
    pal.setColor(QPalette::Base, Qt::white);
    m_browser.setPalette(pal);
    m_browser.document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    // Appending keeps the browser's existing default rules and adds only the pre font.
    m_browser.document()->setDefaultStyleSheet(m_browser.document()->defaultStyleSheet()
                                               + QStringLiteral(" pre { font-family: \"Courier New\"; }"));
    m_browser.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Differing returns -1 unless both viewports end up the same size, so the browser takes the
    // view's size before it loads the lines.
    m_browser.resize(view->size());
    m_browser.show();
    // A browser that never gets exposed only logs a warning; the lines are still loaded.
    if (!WaitExposed(&m_browser))
        qWarning("the browser is not shown");
    m_browser.LoadLines(view->Lines(), baseDir);
}

namespace {

// Both grabs are converted to RGB32 so that pixel() compares the two pictures in one format.
QImage shot(QWidget* viewport)
{
    return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

int TPageReferee::Differing(const QPoint& at)
{
    // The browser lays a long page out bit by bit and may keep the vertical
    // range of an estimate of its height; both go where both can go.
    const QList<QAbstractScrollArea*> both = {m_view, &m_browser};
    // Each point is clamped to the smaller maximum of the two, e.g. at (0, 9000) with vertical
    // maxima 4000 and 3800 gives (0, 3800) for both.
    QPoint to = at;
    for (QAbstractScrollArea* a : both)
        to = QPoint(qMin(to.x(), a->horizontalScrollBar()->maximum()), qMin(to.y(), a->verticalScrollBar()->maximum()));
    for (QAbstractScrollArea* a : both) {
        a->horizontalScrollBar()->setValue(to.x());
        a->verticalScrollBar()->setValue(to.y());
    }
    // -1 when the view never reports its page shown.
    if (!LOM_WAIT(m_view->IsPageShown()))
        return -1;
    if (m_view->viewport()->size() != m_browser.viewport()->size()
        || m_view->horizontalScrollBar()->maximum() != m_browser.horizontalScrollBar()->maximum()) {
        qWarning() << "view" << m_view->viewport()->size() << m_view->horizontalScrollBar()->maximum() << "browser"
                   << m_browser.viewport()->size() << m_browser.horizontalScrollBar()->maximum();
        return -1;
    }
    const QImage drawn = shot(m_view->viewport()), expected = shot(m_browser.viewport());
    int n = 0;
    // The loops run over the view's picture only; the size check above makes the browser's picture
    // the same size.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            n += drawn.pixel(x, y) != expected.pixel(x, y);
    if (n) {
        drawn.save(QDir::temp().filePath(QStringLiteral("pageview-drawn.png")));
        expected.save(QDir::temp().filePath(QStringLiteral("pageview-expected.png")));
    }
    return n;
}

namespace {

// Draws only what falls in the top view-sized rectangle of the document onto white, which gives
// the first screen without any scrolling.
QImage drawnTop(QTextDocument& doc, const QSize& view)
{
    QImage picture(view, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(QPointF(0, 0), QSizeF(view));
    p.setClipRect(ctx.clip);
    doc.documentLayout()->draw(&p, ctx);
    return picture;
}

}  // namespace

int PreviewDiffers(const QStringList& page, const QString& baseDir, const QSize& view, TPagePreview& preview)
{
    preview = PagePreview(page, view);
    // A page the preview leaves empty is shown whole at once, so there is nothing to compare and 0
    // is returned.
    if (preview.lines.isEmpty())
        return 0;
    const QString font = QStringLiteral("Times New Roman"), rules = QStringLiteral("pre { font-family: \"Courier New\"; }");
    const auto first = ReadPage(preview.lines, baseDir, font, rules);
    const auto whole = ReadPage(page, baseDir, font, rules);
    // Both documents get the view's width and no page height, so they lay out like the window's
    // single column.
    first->setPageSize(QSizeF(view.width(), -1));
    whole->setPageSize(QSizeF(view.width(), -1));
    const QRectF own = PreviewArea(*first, preview);
    // the screen as far as the page reaches down
    const QRectF screen = QRectF(QPointF(0, 0), QSizeF(view)) & QRectF(0, 0, view.width(), whole->size().height());
    if (!own.contains(screen)) {
        qWarning() << "the preview shows" << own << "of" << screen;
        return -1;
    }
    const QImage drawn = drawnTop(*first, view), expected = drawnTop(*whole, view);
    int n = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            n += drawn.pixel(x, y) != expected.pixel(x, y);
    if (n) {
        drawn.save(QDir::temp().filePath(QStringLiteral("preview-drawn.png")));
        expected.save(QDir::temp().filePath(QStringLiteral("preview-expected.png")));
    }
    return n;
}

QStringList WeeksOfYearsPage(int rows, int years)
{
    QStringList page;
    HtmlHead(page);
    page << QStringLiteral("<div class=g_fett>Übersicht Müller</div>");
    page << QStringLiteral("<table bgcolor=\"#000000\" cellspacing=1 cellpadding=1>");
    QString head = QStringLiteral("<tr class=n bgcolor=\"#FFFFFF\"><td class=n_fett_left>Woche</td>");
    for (int y = 0; y < years; ++y)
        for (int w = 1; w <= 52; ++w)
            head += QStringLiteral("<td class=n_fett>%1/%2</td>").arg(w, 2, 10, QLatin1Char('0')).arg(2005 + y);
    page << head + QStringLiteral("</tr>");
    for (int r = 0; r < rows; ++r) {
        QString row = QStringLiteral("<tr class=n bgcolor=\"#FFFFFF\"><td class=n_fett_left>Übung %1</td>").arg(r + 1);
        for (int c = 0; c < years * 52; ++c)
            row += QStringLiteral("<td class=n>%1</td>").arg((r + 1) * 1000 + c);
        page << row + QStringLiteral("</tr>");
    }
    page << QStringLiteral("</table>");
    HtmlFoot(page);
    return page;
}
