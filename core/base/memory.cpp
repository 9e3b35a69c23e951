#include "memory.h"

// <cstdlib> first: it says which C library this is (__GLIBC__)
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepHeapsLean()
{
#if defined(__GLIBC__)
    // fixed thresholds: the library would raise them with every large
    // block freed (up to 32 MB blocks kept and 64 MB tops)
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    // The library trims a thread's heap only when a block freed there joins
    // its free top: one such block lets the calling thread's heap give its
    // top back; the free space inside every heap goes back as well.
    void* block = malloc(256 * 1024);
    free(block);
    malloc_trim(0);
#endif
}
