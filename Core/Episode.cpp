/*
 * Chains nine fields into one hash; equal episodes must hash equal, so a field that equality
 * ignores must not be added here.
 */
#include "Core/Episode.h"

#include "Core/RecordHasher.h"

size_t qHash(const Episode &episode, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(episode.id)
        .add(episode.seasonNumber)
        .add(episode.episodeNumber)
        .add(episode.title)
        .add(episode.plot)
        .add(episode.durationSeconds)
        .add(episode.imageURL)
        .add(episode.containerExtension)
        .add(episode.streamURL)
        .result();
}
