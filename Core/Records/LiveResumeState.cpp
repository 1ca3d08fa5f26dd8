/*
 * Converts the resume point of live TV to and from JSON and hashes it, using the same three fields
 * each time.
 */
#include "Core/Records/LiveResumeState.h"

#include "Core/Runtime/RecordHasher.h"

LiveResumeState LiveResumeState::readJson(const Json::ObjectReader &json)
{
    // Only the timeshift instant may be missing, which means the channel was played live; without
    // a channel or an update time the read fails.
    return LiveResumeState {
        .channelID = json.requiredString(QStringLiteral("channelID")),
        .timeshiftInstant = json.optionalInstantSeconds(QStringLiteral("timeshiftInstant")),
        .updatedAt = json.requiredInstantSeconds(QStringLiteral("updatedAt")),
    };
}

void LiveResumeState::writeJson(Json::ObjectWriter &json) const
{
    json.setString(QStringLiteral("channelID"), channelID)
        .setOptionalInstantSeconds(QStringLiteral("timeshiftInstant"), timeshiftInstant)
        .setInstantSeconds(QStringLiteral("updatedAt"), updatedAt);
}

size_t qHash(const LiveResumeState &state, size_t seed) noexcept
{
    return RecordHasher(seed).add(state.channelID).add(state.timeshiftInstant).add(state.updatedAt).result();
}
