/*
 * Hashes a season from its number and its episodes together.
 */
#include "Core/Season.h"

#include "Core/RecordHasher.h"

size_t qHash(const Season &season, size_t seed) noexcept
{
    return RecordHasher(seed).add(season.number).add(season.episodes).result();
}
