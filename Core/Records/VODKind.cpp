/*
 * Ties the two catalogue kinds to their texts through one table that the raw value, the parsing
 * and the list of cases share.
 */
#include "Core/Records/VODKind.h"

#include "Core/Runtime/Enumeration.h"

#include <QHashFunctions>

namespace {

// The library store keeps these texts and VODItem::id() starts with them, so changing one would
// break the match with rows and ids already saved.
constexpr EnumerationCase<VODKind::Value> kCases[] = {
    { VODKind::movie, u"movie" },
    { VODKind::series, u"series" },
};

}

QString VODKind::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<VODKind> VODKind::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<VODKind, Value>(kCases, rawValue);
}

QList<VODKind> VODKind::allCases()
{
    return Enumeration::allCases<VODKind, Value>(kCases);
}

size_t qHash(VODKind kind, size_t seed) noexcept
{
    return qHash(kind.rawValue(), seed);
}
