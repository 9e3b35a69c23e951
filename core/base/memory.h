#pragma once
// Memory a large piece of work (a report page read and laid out, a
// print-out) frees goes back to the system. The C library keeps what a
// heap freed for that heap's later use: a thread's heap its whole free top,
// however large, and large blocks once it has seen several of them. After a
// few long pages read on their own threads the program would hold a page's
// worth of memory per heap it ever used, for the rest of its life.

// Sets the C library up so that a heap gives back what it frees beyond a
// few megabytes, and blocks of a megabyte and more are the system's own.
// Once at the program's start, before any thread.
void KeepHeapsLean();

// Returns the free memory of the calling thread's heap, and what is free
// inside every other, to the system; cheap when there is little to return.
// A thread that did large work calls it when it is done.
void ReturnFreeMemory();
