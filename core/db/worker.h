#pragma once
// Long work off the window's thread: the one way the program runs work on a
// worker. The worker is announced to the database library, so the work may
// open connections of its own (it must not use the shared ones). The caller
// waits with its event loop running; what else it does while waiting (input
// held back and Esc as cancel for a report, a cancel button for an exchange
// run) is its own.

#include <functional>

// Runs work on a thread of its own and returns when it has ended; a main
// thread keeps dispatching its events meanwhile. False when a statement of
// the work met a damaged table (damage.h): the work was stopped there, and
// the table is repaired once the program waits for the user again.
bool RunInWorker(const std::function<void()>& work);
