/*
 * Converts the kind to and from its text through one table, which also supplies the list of cases.
 */
#include "Core/Records/PlaybackTargetKind.h"

#include "Core/Runtime/Enumeration.h"

#include <QHashFunctions>

namespace {

// These texts are written as "kind" in a target's JSON and begin its key, so changing one cuts off
// whatever was saved under the old text.
constexpr EnumerationCase<PlaybackTargetKind::Value> kCases[] = {
    { PlaybackTargetKind::movie, u"movie" },
    { PlaybackTargetKind::episode, u"episode" },
};

}

QString PlaybackTargetKind::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<PlaybackTargetKind> PlaybackTargetKind::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<PlaybackTargetKind, Value>(kCases, rawValue);
}

QList<PlaybackTargetKind> PlaybackTargetKind::allCases()
{
    return Enumeration::allCases<PlaybackTargetKind, Value>(kCases);
}

size_t qHash(PlaybackTargetKind kind, size_t seed) noexcept
{
    return qHash(kind.rawValue(), seed);
}
