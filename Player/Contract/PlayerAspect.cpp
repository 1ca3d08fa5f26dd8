/*
 * Hashes an aspect by the enum value that its equality compares.
 */
#include "Player/Contract/PlayerAspect.h"

#include <QHashFunctions>

size_t qHash(PlayerAspect aspect, size_t seed) noexcept
{
    return qHash(int(aspect.value()), seed);
}
