#pragma once
// Memory a large piece of work (a report page read and laid out, a
// print-out) freed goes back to the system. The C library keeps what a
// thread's heap freed for that heap's later use, for the whole life of the
// program: after a few long pages read on their own threads the program
// would hold a page's worth of memory per heap it ever used.

// Returns the free memory of every heap to the system; cheap when there is
// little to return. Any thread.
void ReturnFreeMemory();
