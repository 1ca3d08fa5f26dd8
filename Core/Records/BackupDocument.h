#pragma once

#include "Core/Records/AppSettings.h"
#include "Core/Records/ProfileBackup.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Json.h"

#include <QByteArray>
#include <QList>

// The settings and every profile's preferences, folders and watch progress in one file. Whether
// a document can be restored is the restoring side's decision, by its version.
struct BackupDocument
{
    // Documents written by this program carry 1.
    static constexpr qint64 currentVersion = 1;

    qint64 version = currentVersion;
    Instant createdAt;
    // Includes the parental lock lists keyed by profile id.
    AppSettings settings;
    QList<ProfileBackup> profiles;

    // All four keys are required and any element that fails fails the whole document. Inside
    // "settings" the tolerant settings rules apply, except that an accent that is no raw value
    // fails: a file is either the user's settings or nothing. A greater version still reads.
    // Dates are ISO 8601 text in whole seconds; a fraction fails the read.
    static BackupDocument readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    // The file: UTF-8, pretty-printed with the keys of every object sorted, and every "/" inside
    // a string written as "\/". Throws JsonError when a number is not finite.
    QByteArray fileData() const;
    // Reads either form of the slash; throws JsonError for anything that is no document.
    static BackupDocument fromFileData(const QByteArray &data);

    friend bool operator==(const BackupDocument &, const BackupDocument &) = default;
};
