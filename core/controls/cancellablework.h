#pragma once
// Long work that must stay cancellable (a report build) on a worker thread,
// while the main thread waits for it with its event loop running: windows
// paint and timers fire, so busy bars and tickers move, but no click, key or
// wheel reaches any window, so nothing can start a second run or close a
// window under it. Esc, or closing a window, cancels the run: from then on
// every statement of the worker fails at once without a message
// (TMysqlCancelScope), and the work runs to its end on empty results.
//
// The work must touch no widget and may use only connections it opens on
// its thread. The messages it shows (a failed statement's box) wait and are
// shown once it has ended; those of a cancelled run are dropped.

#include <functional>

// Runs work on a worker thread and waits for it; false when it was cancelled
// or stopped at a damaged table (whose repair shows its own message).
bool RunCancellable(const std::function<void()>& work);

// On the worker of RunCancellable: whether the run was cancelled, for work
// that can stop on its own between steps (the pages of a print-out).
bool RunCancelled();
