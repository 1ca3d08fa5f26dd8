/*
 * Cleans, rates and stores a resume point. The constructor replaces unusable numbers, and readJson
 * builds its result through it, so values read from a backup pass the same filter. The members are
 * public and can be changed later, which is why fraction() guards against odd numbers again.
 */
#include "Core/Records/WatchProgress.h"

#include "Core/Runtime/RecordHasher.h"

#include <cmath>
#include <utility>

namespace {

double finiteOrZero(double value)
{
    // Catches NaN and both infinities. A negative finite number passes unchanged; fraction() turns
    // the resulting share into 0.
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
    // Tested before the duration, so an entry marked as watched counts as fully seen even when no
    // length was reported.
    if (watched)
        return 1.0;
    // Written as negations so that a NaN falls into the same branch as zero.
    if (!(duration > 0))
        return 0.0;
    // 1500 of 6000 seconds gives 0.25. A position of 6100 gives about 1.017 and is cut to 1, and
    // one of -5 is raised to 0.
    double ratio = position / duration;
    if (!(ratio > 0))
        ratio = 0.0;
    if (ratio > 1)
        ratio = 1.0;
    return ratio;
}

WatchProgress WatchProgress::readJson(const Json::ObjectReader &json)
{
    // Read into locals first because C++ leaves the order of call arguments open; this way the
    // keys are read in a fixed order and the first bad one decides the error.
    PlaybackTarget target = PlaybackTarget::readJson(json.requiredObject(QStringLiteral("target")));
    const double position = json.requiredDouble(QStringLiteral("position"));
    const double duration = json.requiredDouble(QStringLiteral("duration"));
    const bool watched = json.requiredBool(QStringLiteral("watched"));
    const Instant updatedAt = json.requiredParsed(
        QStringLiteral("updatedAt"), &Instant::fromIso8601WholeSeconds, Json::iso8601DateDescription());
    return WatchProgress(std::move(target), position, duration, watched, updatedAt);
}

void WatchProgress::writeJson(Json::ObjectWriter &json) const
{
    json.setNested(QStringLiteral("target"), [this](Json::ObjectWriter &nested) { target.writeJson(nested); })
        .setDouble(QStringLiteral("position"), position)
        .setDouble(QStringLiteral("duration"), duration)
        .setBool(QStringLiteral("watched"), watched)
        .setInstantIso8601(QStringLiteral("updatedAt"), updatedAt);
}

size_t qHash(const WatchProgress &progress, size_t seed) noexcept
{
    // Hashes all five members, as equality compares them, and not only the target. Two positions
    // of one target are therefore different keys, although their id() is the same.
    return RecordHasher(seed)
        .add(progress.target)
        .add(progress.position)
        .add(progress.duration)
        .add(progress.watched)
        .add(progress.updatedAt)
        .result();
}
