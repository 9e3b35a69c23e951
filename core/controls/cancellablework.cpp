/*
 * Runs a report build on a worker through RunInWorker while an application-wide event filter
 * swallows the user's input. The filter turns Esc, or the closing of any window, into the shared
 * cancel flag that the worker's TMysqlCancelScope watches. Messages raised on the worker are
 * collected by TMessageDeferral. They are shown on the main thread only after a run that ended
 * whole and was not cancelled.
 */
#include "cancellablework.h"

#include "message.h"
#include "mysqlobj.h"
#include "worker.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>

namespace {

// Keeps the user's input from every window while it is installed; Esc and
// the closing of a window set the flag.
class TInputBlocker : public QObject {
public:
    // Installed on qApp, the filter sees the events of every object of the application, in every
    // window.
    explicit TInputBlocker(std::atomic<bool>& cancel) : m_cancel(cancel) { qApp->installEventFilter(this); }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_cancel = true;
            // Every key press is swallowed, Esc included, so no shortcut or typed key reaches a
            // window during the run.
            return true;
        case QEvent::Close:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                // The close is ignored, so the window stays open while its work still runs; the
                // close only cancels.
                event->ignore();
                m_cancel = true;
                return true;
            }
            return false;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        // Paint, timer and other events pass, so windows redraw and busy bars keep moving.
        default:
            return false;
        }
    }

private:
    std::atomic<bool>& m_cancel;
};

}  // namespace

bool RunCancellable(const std::function<void()>& work)
{
    std::atomic<bool> cancel{false};
    QStringList messages;
    bool whole = true;
    {
        // The blocker lives only in this block, so it is removed before the deferred messages are
        // shown and their boxes can take input.
        TInputBlocker blocker(cancel);
        whole = RunInWorker([&] {
            // The deferral and the cancel scope are created inside the lambda, so they exist on
            // the worker thread, around work alone.
            TMessageDeferral deferral(messages);
            TMysqlCancelScope scope(cancel);
            work();
        }, QStringLiteral("Die Speicherung wartet, bis der Bericht seine Daten gelesen hat …"));
    }
    // a damaged table stopped the work: its repair says so
    if (cancel || !whole)
        return false;
    // Only here, after the worker has ended, is the list read on the main thread.
    for (const QString& text : std::as_const(messages))
        ShowMsg(text);
    return true;
}

bool RunCancelled()
{
    // The answer comes from the TMysqlCancelScope that RunCancellable sets up around work on the
    // worker.
    return TMysqlCancelScope::Cancelled();
}
