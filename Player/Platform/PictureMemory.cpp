/*
 * Fixes glibc's mapping threshold once per process; with another C library it changes nothing.
 */
#include "Player/Platform/PictureMemory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void PictureMemory::returnLargeBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
#endif
    });
}
