#pragma once
// The C library's heaps as the program uses them, and memory a large piece
// of work (a report page read and laid out, a print-out) frees going back to
// the system.
//
// The embedded server builds every result in blocks of memory the size of
// the result. Mapped from the system for each statement, their pages would
// each cost a fault when first touched, a third of the time of a statement
// that reads many rows: blocks up to 32 MB (the most the library allows)
// come from the heaps instead.
//
// A heap gives back its free top when a block freed there joins that top
// and the top has grown beyond a few megabytes. The program's threads each
// have a heap of their own, and what one of them took is often freed by
// another, later (a report's page, built on a worker, goes with its
// window): any larger limit, kept on every heap the program ever used,
// would stay taken for good. Walking the heaps (malloc_trim) gives back
// what is free inside them but leaves the tops of the threads' heaps alone.
//
// Walking every heap is not cheap, and it holds each heap while it walks
// it, the window's thread's too: it runs once the program has rested a
// while after the last piece of work, on a thread of its own, not at the
// end of every piece of work (the next report would only take the same
// memory back, page by page).

// Sets the C library's heaps up as above. At the program's start and the
// embedded server's; more calls change nothing.
void SetUpHeaps();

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
