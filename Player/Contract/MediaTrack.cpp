/*
 * Hashes the same three fields that equality compares.
 */
#include "Player/Contract/MediaTrack.h"

#include <QHashFunctions>

size_t qHash(const MediaTrack &track, size_t seed) noexcept
{
    return qHashMulti(seed, track.id(), track.name(), track.isSelected());
}
