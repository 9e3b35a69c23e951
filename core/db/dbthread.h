#pragma once
// The thread that runs the embedded server's work.
//
// The embedded server looks up the stack bounds of the calling thread for
// every statement. For the program's main thread the C library answers that
// by reading /proc/self/maps, which costs a tenth of a millisecond and more
// per statement; for any other thread the answer is at hand. So every call
// of the main thread into the embedded server goes to one thread of its own
// and the caller waits for it: one statement at a time, in the order they are
// asked for, each connection used by one thread only, as the server's API
// wants it. A worker announced to the server library (TMysqlObj::ThreadInit)
// runs its own connections itself, beside it.
//
// While the caller waits longer than a moment, painting and timers run
// (PumpMessages), so long statements leave windows and busy indicators alive;
// clicks and keys wait until the caller is done.

#include <chrono>
#include <functional>

// Runs work on the database thread and returns once it is done. Called on
// the database thread itself (from within work), work runs at once. Without
// letEventsRun the caller waits without painting or timers (for statements
// sent while their owner is being torn down). whileWaiting, when given, is
// called on the caller's thread after each time the waiting caller let
// events run (it sees how long the work takes).
void RunOnDbThread(const std::function<void()>& work, bool letEventsRun = true,
                   const std::function<void()>& whileWaiting = {});

// The calls the database thread makes at its start and at its end (the
// server library's per-thread setup); set before the first RunOnDbThread.
void SetDbThreadHooks(const std::function<void()>& atStart, const std::function<void()>& atEnd);

// Ends the database thread after its last work (before the server stops);
// a later RunOnDbThread starts a new one.
void StopDbThread();

// Work the database thread does by itself once the jobs that asked for it
// are over: after the time given to AskForDbThreadIdleWork has passed since
// the last ask, before the next job that waits (or when none waits). When
// the work returns false it is tried again after the same time.
void SetDbThreadIdleWork(const std::function<bool()>& work);
// Called by a job on the database thread: the idle work is due after this
// time from now (a later ask moves it on; a shorter wait set before stays
// the longer one).
void AskForDbThreadIdleWork(std::chrono::milliseconds after);
