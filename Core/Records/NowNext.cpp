/*
 * Hashes a now/next pair over the two fields that equality compares.
 */
#include "Core/Records/NowNext.h"

#include "Core/Runtime/RecordHasher.h"

size_t qHash(const NowNext &nowNext, size_t seed) noexcept
{
    return RecordHasher(seed).add(nowNext.now).add(nowNext.next).result();
}
