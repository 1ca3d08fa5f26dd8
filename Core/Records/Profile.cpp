/*
 * Moves a profile to and from JSON and hashes it over all four fields.
 */
#include "Core/Records/Profile.h"

#include "Core/Runtime/RecordHasher.h"

Profile Profile::readJson(const Json::ObjectReader &json)
{
    // A kind text outside ProfileKind's table is handled like any other bad required value, so a
    // profile is not given a default kind. The fingerprint may be missing, as older profiles have
    // none.
    return Profile {
        .id = json.requiredUuid(QStringLiteral("id")),
        .name = json.requiredString(QStringLiteral("name")),
        .kind = json.requiredParsed(QStringLiteral("kind"), &ProfileKind::fromRawValue),
        .sourceFingerprint = json.optionalString(QStringLiteral("sourceFingerprint")),
    };
}

void Profile::writeJson(Json::ObjectWriter &json) const
{
    json.setUuid(QStringLiteral("id"), id)
        .setString(QStringLiteral("name"), name)
        .setString(QStringLiteral("kind"), kind.rawValue())
        .setOptionalString(QStringLiteral("sourceFingerprint"), sourceFingerprint);
}

size_t qHash(const Profile &profile, size_t seed) noexcept
{
    // The name is part of the hash, so renaming a profile changes it; a profile used as a hash key
    // must not be renamed in place.
    return RecordHasher(seed)
        .add(profile.id)
        .add(profile.name)
        .add(profile.kind)
        .add(profile.sourceFingerprint)
        .result();
}
