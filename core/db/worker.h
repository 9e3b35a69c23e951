#pragma once
// Database work off the window's thread: a report build and an exchange run
// go through here. The worker is announced to the database library, so the
// work may open connections of its own, with a login (TLogin) the caller
// took from its connection before: it must not use the shared connections,
// nor read them.
// The caller waits in a full event loop: every window stays live unless the
// caller holds input back. A report build does (RunCancellable: no click or
// key reaches any window, Esc cancels); an exchange window only disables its
// start button and refuses to close, so its other controls stay live
// meanwhile (what they change reaches only the next run, which reads them
// when it starts).

#include <QString>

#include <functional>

// Runs work on a thread of its own and returns when it has ended; a main
// thread keeps dispatching its events meanwhile. False when a statement of
// the work met a damaged table (damage.h): the work was stopped there, and
// the table is repaired once the program waits for the user again.
// savesWait: what the program shows while a save of the windows waits for
// a table the work's statement holds ("Die Speicherung wartet, bis der
// Bericht seine Daten gelesen hat …").
bool RunInWorker(const std::function<void()>& work, const QString& savesWait = QString());

// The text of the work running in a worker that a save waits for (the
// latest one started; empty when none runs or it gave none).
QString WorkerSaveWaitText();

// Waits until no work runs in a worker any more, at most ms milliseconds;
// false when some still does. For the stop at exit, which has refused their
// statements first, so that what they still do ends at once.
bool WaitForWorkers(int ms);
