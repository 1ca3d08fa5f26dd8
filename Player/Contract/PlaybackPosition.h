#pragma once

// Where media stands at one moment: the position and the length, both in seconds.
struct PlaybackPosition
{
    double position = 0;
    double duration = 0;

    friend bool operator==(const PlaybackPosition &, const PlaybackPosition &) = default;
};
