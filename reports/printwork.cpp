/*
 * Makes the print-out of a report page on a worker thread. WorkOnPages runs inside RunCancellable:
 * it builds TPrintPages there, counts its sheets with CountSheets and then hands the pages to
 * work. Progress reaches the waiting window through TellPrintProgress, which queues it to the
 * application thread.
 */
#include "printwork.h"

#include "cancellablework.h"
#include "info.h"
#include "pageview.h"
#include "printpages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

TPrintPage PrintPageOf(const TPageView& view)
{
    return {view.Lines(), view.BaseDir(), view.FontFamily(), view.ExtraRules()};
}

void TellPrintProgress(const QString& what, const QString& how, int percent)
{
    // Queued on qApp, so the waiting window is only touched on the GUI thread, even when called
    // from the worker.
    QMetaObject::invokeMethod(
        qApp,
        [=] {
            if (!FInfo())
                return;
            // Esc is heard from the window's first moment on
            FInfo()->TakeKeyboard();
            FInfo()->ShowProgress(what, how + QStringLiteral(" \u2013 Esc bricht ab"), percent);
        },
        Qt::QueuedConnection);
}

bool CountSheets(TPrintPages& pages, const QString& what, const std::function<bool()>& cancelled,
                 const std::function<void()>& first)
{
    // the waiting window is gone once the first sheet is shown
    bool shown = false;
    return pages.Count(
        [&](int done, int count) {
            // done + 1 is capped at count: with 3 parts and 2 done this shows "Teil 3 von 3" at 66
            // percent.
            const QString part = count > 1 ? QStringLiteral(", Teil %1 von %2").arg(qMin(done + 1, count)).arg(count)
                                           : QString();
            // Once the first sheet is shown the window is no longer updated, but reading still
            // goes on.
            if (!shown)
                TellPrintProgress(what, QStringLiteral("Die Seite wird gelesen") + part, done * 100 / count);
            return true;
        },
        cancelled,
        first ? std::function<void()>([&] {
            shown = true;
            first();
        })
              : std::function<void()>());
}

bool WorkOnPages(const TPrintPage& page, QPrinter* printer, const QString& what,
                 const std::function<bool(TPrintPages& pages, const std::function<bool(int, int)>& progress)>& work)
{
    bool done = false;
    const bool ran = RunCancellable([&] {
        // read, laid out, drawn and freed on this thread only
        TPrintPages pages(page.Lines, page.BaseDir, page.FontFamily, page.ExtraRules, printer);
        if (!CountSheets(pages, what, RunCancelled))
            return;
        // the waiting window told at most every tenth of a second
        QElapsedTimer told;
        told.start();
        done = !RunCancelled() && work(pages, [&](int at, int count) {
            // The first page (at 0) is always told, so the window changes at once.
            if (told.elapsed() >= 100 || at == 0) {
                TellPrintProgress(what, QStringLiteral("Seite %1 von %2").arg(at + 1).arg(count),
                                  count > 0 ? at * 100 / count : 0);
                told.restart();
            }
            return !RunCancelled();
        });
    });
    if (FInfo())
        FInfo()->HideInfo();
    // True only when RunCancellable reports success and work returned true.
    return ran && done;
}
