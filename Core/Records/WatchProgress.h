#pragma once

#include "Core/Records/PlaybackTarget.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Json.h"

#include <QString>

// The resume point of one playback target. Its identity is the target's key, so two progress
// values of the same target share it even when their positions differ.
struct WatchProgress
{
    WatchProgress() = default;
    // A position or duration that is not a finite number becomes 0: the backup coder has no form
    // for it, and one such value would make the whole file unreadable.
    WatchProgress(PlaybackTarget target, double position, double duration, bool watched, Instant updatedAt);

    PlaybackTarget target;
    // Seconds from the start of the stream.
    double position = 0;
    // Seconds as the player last reported them; 0 when no length was reported.
    double duration = 0;
    bool watched = false;
    // The newest instant wins when the rows of several devices are merged.
    Instant updatedAt;

    QString id() const { return target.key(); }
    // The share seen, 0 … 1: 1 once watched, 0 without a duration.
    double fraction() const;

    // All five keys are required. Progress reaches JSON only inside the backup document, whose
    // dates are ISO 8601 text in whole seconds (a fraction fails the read). A position or duration that is not finite
    // is refused by the writer rather than written as null.
    static WatchProgress readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const WatchProgress &, const WatchProgress &) = default;
};

size_t qHash(const WatchProgress &progress, size_t seed = 0) noexcept;
