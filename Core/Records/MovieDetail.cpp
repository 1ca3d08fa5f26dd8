/*
 * Hashes the details of a movie over every field that the defaulted comparison looks at, absent
 * values included.
 */
#include "Core/Records/MovieDetail.h"

#include "Core/Runtime/RecordHasher.h"

size_t qHash(const MovieDetail &detail, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(detail.plot)
        .add(detail.genre)
        .add(detail.cast)
        .add(detail.director)
        .add(detail.durationSeconds)
        .add(detail.rating)
        .add(detail.releaseDate)
        .add(detail.backdropURL)
        .add(detail.containerExtension)
        .result();
}
