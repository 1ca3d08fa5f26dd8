#pragma once

#include "Core/AppSettings.h"
#include "Core/Instant.h"
#include "Core/ProfileBackup.h"

#include <QList>

// The settings and every profile's preferences, folders and watch progress in one file. Whether
// a document can be restored is the restoring side's decision, by its version.
struct BackupDocument
{
    // Documents written by this program carry 1.
    qint64 version = 1;
    Instant createdAt;
    // Includes the parental lock lists keyed by profile id.
    AppSettings settings;
    QList<ProfileBackup> profiles;

    friend bool operator==(const BackupDocument &, const BackupDocument &) = default;
};
