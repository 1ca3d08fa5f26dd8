/*
 * Gives each catalogue area its raw text and its translated title, both looked up in one table
 * through the shared Enumeration helpers.
 */
#include "Core/Records/GroupArea.h"

#include "Core/Runtime/Enumeration.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

// The raw texts are part of stored keys, so changing one would cut existing entries off from their
// group. The translation context must stay the same as the one title() passes.
constexpr EnumerationCase<GroupArea::Value> kCases[] = {
    { GroupArea::live, u"live", QT_TRANSLATE_NOOP("GroupArea", "Live TV") },
    { GroupArea::movie, u"movie", QT_TRANSLATE_NOOP("GroupArea", "Filme") },
    { GroupArea::series, u"series", QT_TRANSLATE_NOOP("GroupArea", "Serien") },
};

}

QString GroupArea::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<GroupArea> GroupArea::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<GroupArea, Value>(kCases, rawValue);
}

QList<GroupArea> GroupArea::allCases()
{
    return Enumeration::allCases<GroupArea, Value>(kCases);
}

QString GroupArea::title() const
{
    return Enumeration::title<Value>("GroupArea", kCases, m_value);
}

size_t qHash(GroupArea area, size_t seed) noexcept
{
    return qHash(area.rawValue(), seed);
}
