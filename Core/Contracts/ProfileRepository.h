#pragma once

#include "Core/Records/LiveResumeState.h"
#include "Core/Records/Profile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUuid>

#include <optional>

// The profiles, and where live TV was left in each. Every operation may fail with the storage's
// error.
class ProfileRepository
{
public:
    virtual ~ProfileRepository() = default;

    // Every profile once, oldest first; the first is the one to fall back to as active profile.
    virtual QCoro::Task<QList<Profile>> profiles() = 0;

    // Inserts the profile, or updates name, kind and fingerprint of the one with its id, which
    // keeps its place. An absent fingerprint leaves a stored one alone.
    virtual QCoro::Task<> addProfile(Profile profile) = 0;

    // Only the profile itself; its other data is removed through the other stores.
    virtual QCoro::Task<> deleteProfile(QUuid profileID) = 0;

    // Absent when no live channel was recorded. The channel id comes in today's form
    // (ContentIdentity::migrateChannelID), however old the stored one is.
    virtual QCoro::Task<std::optional<LiveResumeState>> liveResumeState(QUuid profileID) = 0;

    // Replaces the profile's resume point; no state clears it.
    virtual QCoro::Task<> saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID) = 0;
};
