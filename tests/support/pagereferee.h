#pragma once
// The referee of what the report window's page view draws: a text browser
// (the program's HTML viewer) showing the same page, set up as the report
// window set up the browser it showed its pages in.

#include "htmlviewer.h"

#include <QPoint>
#include <QSize>

class TPageView;
struct TPagePreview;

class TPageReferee {
public:
    // Shows view's page (its lines) at view's size; view must be shown.
    explicit TPageReferee(TPageView* view, const QString& baseDir);

    // Scrolls the view and the browser to at (as far as both go), waits
    // until the view shows its page there and compares: the pixels in which
    // the two differ (both pictures are saved to the temporary folder when
    // any do), -1 when the sizes of the two views or their sideways scroll
    // ranges differ.
    int Differing(const QPoint& at);

    THtmlViewer& Browser() { return m_browser; }

private:
    TPageView* m_view;
    THtmlViewer m_browser;
};

// The first screen of a long page as the view shows it while the page is
// read (its preview) against the same screen of the page itself, both read
// and laid out as the report window reads them, for a view of the given
// size at the top of the page: the pixels in which they differ (both
// pictures are saved to the temporary folder when any do); -1 when the
// preview leaves part of the screen out. The preview is left in preview
// (none for a short page: it is shown whole at once).
int PreviewDiffers(const QStringList& page, const QString& baseDir, const QSize& view, TPagePreview& preview);

// A page of one table of years of weeks, a week a column, as the section
// analysis over years has it: the caption "Übersicht Müller", a header row
// of the weeks from "01/2005" on, labelled "Woche", a label column of the
// rows ("Übung 1"), and in each cell a number no other cell holds (from
// 1000 up). The report window and the print-out read it in blocks of a
// year's weeks.
QStringList WeeksOfYearsPage(int rows, int years);
