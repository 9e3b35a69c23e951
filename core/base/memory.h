#pragma once
// Memory a large piece of work (a report page read and laid out, a
// print-out) frees goes back to the system. The C library keeps what a
// heap freed for that heap's later use: a thread's heap its whole free top,
// however large, and large blocks once it has seen several of them. After a
// few long pages read on their own threads the program would hold a page's
// worth of memory per heap it ever used, for the rest of its life.
//
// Walking every heap for its free pages is not cheap, and it holds each heap
// while it walks it, the window's thread's too: it runs once the program
// has rested a while after the last piece of work, on a thread of its own,
// not at the end of every piece of work (the next report would only take
// the same memory back, page by page).

// Sets the C library up so that a heap gives back what it frees beyond a
// few megabytes, and blocks of a megabyte and more are the system's own.
// Once at the program's start, before any thread.
void KeepHeapsLean();

// A thread that did large work calls it when it is done: the free top of
// its own heap goes back at once (cheap, and no other heap is held), what
// is free inside every heap once the program rests (TrimWhenAtRest).
void ReturnFreeMemory();

// After work spread over many threads at once (a page of years read in
// blocks), whose heaps each keep their share: every heap is walked now, on
// the calling thread, so the memory is back while the work's result is
// shown rather than once the program rests.
void TrimHeapsNow();

// Asks for the free memory inside every heap to go back to the system once
// nothing has asked for it for a while (RestBeforeTrimMs); returns at once.
void TrimWhenAtRest();

// How long the program rests after the last ask before the heaps are walked.
constexpr int RestBeforeTrimMs = 2000;
