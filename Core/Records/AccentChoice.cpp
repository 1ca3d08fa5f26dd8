/*
 * Ties each accent to its raw text and its title through one table, which the Enumeration helpers
 * search in either direction. The raw text is what settings store and what the hash is built on.
 */
#include "Core/Records/AccentChoice.h"

#include "Core/Runtime/Enumeration.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

// Renaming a raw text makes settings stored under the old one read as mono. The titles are only
// marked for translation here, so their context must stay the one that title() passes.
constexpr EnumerationCase<AccentChoice::Value> kCases[] = {
    { AccentChoice::mono, u"mono", QT_TRANSLATE_NOOP("AccentChoice", "Monochrom") },
    { AccentChoice::signal, u"signal", QT_TRANSLATE_NOOP("AccentChoice", "Glut") },
    { AccentChoice::blue, u"blue", QT_TRANSLATE_NOOP("AccentChoice", "Blau") },
    { AccentChoice::green, u"green", QT_TRANSLATE_NOOP("AccentChoice", "Grün") },
    { AccentChoice::red, u"red", QT_TRANSLATE_NOOP("AccentChoice", "Rot") },
    { AccentChoice::purple, u"purple", QT_TRANSLATE_NOOP("AccentChoice", "Violett") },
    { AccentChoice::orange, u"orange", QT_TRANSLATE_NOOP("AccentChoice", "Orange") },
};

}

QString AccentChoice::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<AccentChoice> AccentChoice::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<AccentChoice, Value>(kCases, rawValue);
}

QList<AccentChoice> AccentChoice::allCases()
{
    return Enumeration::allCases<AccentChoice, Value>(kCases);
}

QString AccentChoice::title() const
{
    return Enumeration::title<Value>("AccentChoice", kCases, m_value);
}

AccentChoice AccentChoice::fromStoredText(QStringView text)
{
    // Reading a backup parses the accent strictly beforehand, so this fallback does not hide an
    // unknown accent there.
    return fromRawValue(text).value_or(mono);
}

size_t qHash(AccentChoice accent, size_t seed) noexcept
{
    return qHash(accent.rawValue(), seed);
}
