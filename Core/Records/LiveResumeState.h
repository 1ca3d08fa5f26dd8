#pragma once

#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Json.h"

#include <QString>

#include <optional>

// The point where live TV was left, so that a later launch can resume there.
struct LiveResumeState
{
    // Content identifier of the live channel that was playing last.
    QString channelID;
    // The wall-clock instant on screen while the user watched behind live; absent when the
    // channel was played live.
    std::optional<Instant> timeshiftInstant;
    Instant updatedAt;

    // No stored format holds this coding (the user-data store keeps the three values as fields
    // of its profile record), so the instants go as seconds since 1970, which read back exactly.
    static LiveResumeState readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const LiveResumeState &, const LiveResumeState &) = default;
};

size_t qHash(const LiveResumeState &state, size_t seed = 0) noexcept;
