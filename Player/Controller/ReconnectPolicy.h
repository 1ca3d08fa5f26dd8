#pragma once

#include <optional>

// The numbers behind reconnects and stall detection.
struct ReconnectPolicy
{
    // Reconnects tried before giving up.
    int maxAttempts = 0;
    // Seconds before the first reconnect; doubled for each further one.
    double baseDelay = 0;
    // Upper bound of the wait, seconds.
    double maxDelay = 0;
    // Seconds a start or a buffering phase may last without playback before it counts as a
    // stall; absent switches stall detection off.
    std::optional<double> stallTimeout;
    // Seconds of playback after a reconnect before the attempts are forgotten.
    double stableAfter = 0;

    // What every controller of the program uses: two reconnects after 6 s and 12 s, a stall
    // after 20 s, attempts forgotten after 30 s of playback.
    static ReconnectPolicy standard();

    // The wait before reconnect number attempt (from 1); nothing for attempts that are not made.
    std::optional<double> delay(int attempt) const;

    friend bool operator==(const ReconnectPolicy &a, const ReconnectPolicy &b);
};
