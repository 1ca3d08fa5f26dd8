#pragma once

#include "Core/ProfileKind.h"

#include <QJsonObject>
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

    friend bool operator==(const Profile &, const Profile &) = default;
};

size_t qHash(const Profile &profile, size_t seed = 0) noexcept;
