#pragma once

#include "Core/ChannelFolder.h"
#include "Core/Preference.h"
#include "Core/Profile.h"
#include "Core/WatchProgress.h"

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

    friend bool operator==(const ProfileBackup &, const ProfileBackup &) = default;
};
