/*
 * Ties each aspect to its raw text and its title through one table, which serves storing, reading
 * back, listing and hashing.
 */
#include "Core/Records/AspectMode.h"

#include "Core/Runtime/Enumeration.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

// Settings store the raw texts, and an unknown one fails the whole record on reading, so they must
// stay as they are; the titles can change freely.
constexpr EnumerationCase<AspectMode::Value> kCases[] = {
    { AspectMode::fit, u"fit", QT_TRANSLATE_NOOP("AspectMode", "Einpassen") },
    { AspectMode::fill, u"fill", QT_TRANSLATE_NOOP("AspectMode", "Füllen") },
};

}

QString AspectMode::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<AspectMode> AspectMode::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<AspectMode, Value>(kCases, rawValue);
}

QList<AspectMode> AspectMode::allCases()
{
    return Enumeration::allCases<AspectMode, Value>(kCases);
}

QString AspectMode::title() const
{
    return Enumeration::title<Value>("AspectMode", kCases, m_value);
}

size_t qHash(AspectMode mode, size_t seed) noexcept
{
    return qHash(mode.rawValue(), seed);
}
