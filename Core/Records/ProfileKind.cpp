/*
 * Converts the kind of source to and from its text through one table, which also supplies the list
 * of cases.
 */
#include "Core/Records/ProfileKind.h"

#include "Core/Runtime/Enumeration.h"

#include <QHashFunctions>

namespace {

// Profiles carry these texts as "kind" in their JSON, so changing one makes backups written
// earlier unreadable.
constexpr EnumerationCase<ProfileKind::Value> kCases[] = {
    { ProfileKind::xtream, u"xtream" },
    { ProfileKind::m3u, u"m3u" },
};

}

QString ProfileKind::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<ProfileKind> ProfileKind::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<ProfileKind, Value>(kCases, rawValue);
}

QList<ProfileKind> ProfileKind::allCases()
{
    return Enumeration::allCases<ProfileKind, Value>(kCases);
}

size_t qHash(ProfileKind kind, size_t seed) noexcept
{
    return qHash(kind.rawValue(), seed);
}
