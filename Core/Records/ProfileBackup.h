#pragma once

#include "Core/Records/ChannelFolder.h"
#include "Core/Records/Preference.h"
#include "Core/Records/Profile.h"
#include "Core/Records/WatchProgress.h"
#include "Core/Runtime/Json.h"

#include <QList>

// The user data of one profile inside a backup document. Credentials and catalogue caches are
// deliberately not part of it.
struct ProfileBackup
{
    Profile profile;
    QList<Preference> preferences;
    // In the profile's folder order.
    QList<ChannelFolder> folders;
    // The profile's merged watch progress.
    QList<WatchProgress> progress;

    // All four keys are required; empty lists are written as empty arrays. One element that
    // fails to read fails the whole profile.
    static ProfileBackup readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const ProfileBackup &, const ProfileBackup &) = default;
};
