/*
 * Folds a guide channel into one hash, each step seeding the next.
 */
#include "Core/EPGChannel.h"

#include <QHashFunctions>

size_t qHash(const EPGChannel &channel, size_t seed) noexcept
{
    seed = qHashMulti(seed, channel.id);
    seed = qHashMulti(seed, channel.displayName);
    // An absent icon and an empty one thus feed different input.
    seed = qHashMulti(seed, channel.iconURL.has_value());
    if (channel.iconURL)
        seed = qHashMulti(seed, *channel.iconURL);
    return seed;
}
