/*
 * Ties each appearance to its raw text and its title through one table used by all lookups. The
 * raw text is what settings store, and the hash is built on it too.
 */
#include "Core/Records/AppearanceMode.h"

#include "Core/Runtime/Enumeration.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

// A raw text that is changed here makes stored settings with the old one fail to read, since
// appearance has no fallback like that of the accent.
constexpr EnumerationCase<AppearanceMode::Value> kCases[] = {
    { AppearanceMode::system, u"system", QT_TRANSLATE_NOOP("AppearanceMode", "System") },
    { AppearanceMode::light, u"light", QT_TRANSLATE_NOOP("AppearanceMode", "Hell") },
    { AppearanceMode::dark, u"dark", QT_TRANSLATE_NOOP("AppearanceMode", "Dunkel") },
};

}

QString AppearanceMode::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<AppearanceMode> AppearanceMode::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<AppearanceMode, Value>(kCases, rawValue);
}

QList<AppearanceMode> AppearanceMode::allCases()
{
    return Enumeration::allCases<AppearanceMode, Value>(kCases);
}

QString AppearanceMode::title() const
{
    return Enumeration::title<Value>("AppearanceMode", kCases, m_value);
}

size_t qHash(AppearanceMode mode, size_t seed) noexcept
{
    // Equal modes have the same raw text and so the same hash.
    return qHash(mode.rawValue(), seed);
}
