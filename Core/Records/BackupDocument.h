#pragma once

#include "Core/Records/AppSettings.h"
#include "Core/Records/ProfileBackup.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Json.h"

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

    // All four keys are required and any element that fails fails the whole document, except
    // inside "settings", which reads by the tolerant settings rules. A greater version still
    // reads. Dates are ISO 8601 text in whole seconds.
    static BackupDocument readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const BackupDocument &, const BackupDocument &) = default;
};
