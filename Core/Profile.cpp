/*
 * Hashes a profile over the same four fields its equality compares, so equal profiles hash alike.
 */
#include "Core/Profile.h"

#include "Core/RecordHasher.h"

size_t qHash(const Profile &profile, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(profile.id)
        .add(profile.name)
        .add(profile.kind)
        .add(profile.sourceFingerprint)
        .result();
}
