/*
 * Hashes two optional programmes, either of which may be absent.
 */
#include "Core/NowNext.h"

#include <QHashFunctions>

size_t qHash(const NowNext &nowNext, size_t seed) noexcept
{
    // The presence flags tell a lone now from the same programme as a lone next.
    seed = qHashMulti(seed, nowNext.now.has_value());
    if (nowNext.now)
        seed = qHashMulti(seed, *nowNext.now);
    seed = qHashMulti(seed, nowNext.next.has_value());
    if (nowNext.next)
        seed = qHashMulti(seed, *nowNext.next);
    return seed;
}
