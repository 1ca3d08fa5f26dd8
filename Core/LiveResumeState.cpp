/*
 * Hashes the channel id, timeshift instant and update time from one seed.
 */
#include "Core/LiveResumeState.h"

#include "Core/RecordHasher.h"

size_t qHash(const LiveResumeState &state, size_t seed) noexcept
{
    return RecordHasher(seed).add(state.channelID).add(state.timeshiftInstant).add(state.updatedAt).result();
}
