#include "Player/Controller/ReconnectPolicy.h"

#include <algorithm>
#include <cmath>

ReconnectPolicy ReconnectPolicy::standard()
{
    ReconnectPolicy policy;
    policy.maxAttempts = 2;
    policy.baseDelay = 6;
    policy.maxDelay = 12;
    policy.stallTimeout = 20;
    policy.stableAfter = 30;
    return policy;
}

std::optional<double> ReconnectPolicy::delay(int attempt) const
{
    if (attempt <= 0 || attempt > maxAttempts)
        return std::nullopt;
    return std::min(maxDelay, baseDelay * std::pow(2.0, attempt - 1));
}

// Out of line: GCC 12 warns of an uninitialised optional where a defaulted comparison of a copy is
// inlined.
bool operator==(const ReconnectPolicy &a, const ReconnectPolicy &b)
{
    return a.maxAttempts == b.maxAttempts && a.baseDelay == b.baseDelay && a.maxDelay == b.maxDelay
        && a.stallTimeout == b.stallTimeout && a.stableAfter == b.stableAfter;
}
