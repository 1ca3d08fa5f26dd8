#pragma once

#include "Core/Runtime/Url.h"

#include <optional>

// What a resolver hands to the controller: the address to play and, for a movie that goes on
// where it stopped, the position to start from.
struct PlaybackRequest
{
    Url url;
    // Seconds. Absent: from the beginning, or at the live edge of a live stream. Absent never
    // equals a present 0.
    std::optional<double> startPosition;

    friend bool operator==(const PlaybackRequest &, const PlaybackRequest &) = default;
};

size_t qHash(const PlaybackRequest &request, size_t seed = 0) noexcept;
