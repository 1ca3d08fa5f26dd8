/*
 * Builds progress records with finite times, turns them into a watched share and hashes them.
 */
#include "Core/WatchProgress.h"

#include "Core/RecordHasher.h"

#include <cmath>
#include <utility>

namespace {

// Infinities and NaN become 0; negative values pass through and are caught in fraction().
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

WatchProgress::WatchProgress(PlaybackTarget target, double position, double duration, bool watched, Instant updatedAt)
    : target(std::move(target))
    , position(finiteOrZero(position))
    , duration(finiteOrZero(duration))
    , watched(watched)
    , updatedAt(updatedAt)
{ }

double WatchProgress::fraction() const
{
    // The flag wins over the times, even when the duration is zero.
    if (watched)
        return 1.0;
    // Written as negations so that a NaN falls into the same branch as zero.
    if (!(duration > 0))
        return 0.0;
    double ratio = position / duration;
    if (!(ratio > 0))
        ratio = 0.0;
    // Position 120 of duration 100 gives 1.2, cut to 1; position -5 has already become 0.
    if (ratio > 1)
        ratio = 1.0;
    return ratio;
}

size_t qHash(const WatchProgress &progress, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(progress.target)
        .add(progress.position)
        .add(progress.duration)
        .add(progress.watched)
        .add(progress.updatedAt)
        .result();
}
