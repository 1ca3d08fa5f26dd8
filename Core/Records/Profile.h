#pragma once

#include "Core/Records/ProfileKind.h"
#include "Core/Runtime/Json.h"

#include <QString>
#include <QUuid>

#include <optional>

// One source the user has signed in to. Every piece of per-user data belongs to one profile and
// is keyed by its id, the stored credentials included.
struct Profile
{
    QUuid id;
    // The name shown for the source.
    QString name;
    ProfileKind kind;
    // Lower-case hexadecimal SHA-256 of the source itself; absent on profiles stored before
    // fingerprints existed, until the launch fills it in from the stored credentials.
    std::optional<QString> sourceFingerprint;

    // The form a profile takes inside a backup; the user-data store keeps its own columns.
    // "id" is the upper-case UUID text (either case reads); id, name and kind are required.
    static Profile readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const Profile &, const Profile &) = default;
};

size_t qHash(const Profile &profile, size_t seed = 0) noexcept;
