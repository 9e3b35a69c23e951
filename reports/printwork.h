#pragma once
// The print-out of a report page made on a worker: the one way every
// print-out and preview of a page is made.

#include "printpages.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class TPageView;

// A page to be printed: its lines, read as the page views read them
// (ReadPage in pageview.h).
struct TPrintPage {
    QStringList Lines;
    QString BaseDir;
    QString FontFamily;
    QString ExtraRules;
};

// The page a view shows.
TPrintPage PrintPageOf(const TPageView& view);

// Works on the print-out of page on a worker thread, the one way every
// print-out of a page is made: the page is read and laid out for printer
// there (a table of years of weeks in blocks of columns, counted side by
// side first: TPrintPages), and work gets its pages and a progress to tell
// before each page (done of count), which says whether to go on. Meanwhile
// the windows repaint, the waiting window says what is being done and how
// far it is (what), from the reading of the first block on, and Esc or
// closing a window cancels: at once while the page is read, between two
// sheets while they are printed. False when cancelled or when work says so.
bool WorkOnPages(const TPrintPage& page, QPrinter* printer, const QString& what,
                 const std::function<bool(TPrintPages& pages, const std::function<bool(int, int)>& progress)>& work);

// Counts the sheets of pages (TPrintPages::Count) on the calling thread; the
// waiting window says how far that is ("Die Seite wird gelesen, Teil k von
// n", below what) until first is told, if it is (the first sheet is
// there, TPrintPages::Count). False when cancelled said so.
bool CountSheets(TPrintPages& pages, const QString& what, const std::function<bool()>& cancelled,
                 const std::function<void()>& first = {});

// Tells the waiting window, from any thread, what is being done (what) and
// how far that is (how, the bar at percent), with "Esc bricht ab".
void TellPrintProgress(const QString& what, const QString& how, int percent);
