#pragma once
// Long work off the window's thread: the one way the program runs work on a
// worker. The worker is announced to the database library, so the work may
// open connections of its own (it must not use the shared ones). The caller
// waits with its event loop running; what else it does while waiting (input
// held back and Esc as cancel for a report, a cancel button for an exchange
// run) is its own.

#include <functional>

// Runs work on a thread of its own and returns when it has ended; a main
// thread keeps dispatching its events meanwhile.
void RunInWorker(const std::function<void()>& work);
