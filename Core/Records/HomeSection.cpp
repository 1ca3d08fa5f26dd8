/*
 * Describes the rows of the home page: raw text and title come from one table, the symbol name
 * from a switch. It also repairs a list of rows into a complete order, relying on allCases() for
 * the rows that are missing.
 */
#include "Core/Records/HomeSection.h"

#include "Core/Runtime/Enumeration.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

// A new row needs an entry here as well as in the enum and in symbolName(). The translation
// context must match the one title() passes.
constexpr EnumerationCase<HomeSection::Value> kCases[] = {
    { HomeSection::hero, u"hero", QT_TRANSLATE_NOOP("HomeSection", "Titelbild") },
    { HomeSection::continueWatching, u"continueWatching", QT_TRANSLATE_NOOP("HomeSection", "Weiterschauen") },
    { HomeSection::onAir, u"onAir", QT_TRANSLATE_NOOP("HomeSection", "Jetzt im TV") },
    { HomeSection::lastChannel, u"lastChannel", QT_TRANSLATE_NOOP("HomeSection", "Zuletzt gesehen") },
    { HomeSection::favorites, u"favorites", QT_TRANSLATE_NOOP("HomeSection", "Favoriten") },
    { HomeSection::folders, u"folders", QT_TRANSLATE_NOOP("HomeSection", "Eigene Ordner") },
    { HomeSection::categories, u"categories", QT_TRANSLATE_NOOP("HomeSection", "Kategorien") },
    { HomeSection::movies, u"movies", QT_TRANSLATE_NOOP("HomeSection", "Neue Filme") },
    { HomeSection::series, u"series", QT_TRANSLATE_NOOP("HomeSection", "Neue Serien") },
};

}

QString HomeSection::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<HomeSection> HomeSection::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<HomeSection, Value>(kCases, rawValue);
}

QList<HomeSection> HomeSection::allCases()
{
    return Enumeration::allCases<HomeSection, Value>(kCases);
}

QString HomeSection::title() const
{
    return Enumeration::title<Value>("HomeSection", kCases, m_value);
}

QString HomeSection::symbolName() const
{
    // There is no default branch, so a compiler with switch warnings on can point out a row that
    // has no symbol.
    switch (m_value) {
    case hero:
        return QStringLiteral("rectangle.inset.filled");
    case continueWatching:
        return QStringLiteral("play.circle");
    case onAir:
        return QStringLiteral("dot.radiowaves.left.and.right");
    case lastChannel:
        return QStringLiteral("clock.arrow.circlepath");
    case favorites:
        return QStringLiteral("star");
    case folders:
        return QStringLiteral("folder");
    case categories:
        return QStringLiteral("square.grid.2x2");
    case movies:
        return QStringLiteral("film");
    case series:
        return QStringLiteral("rectangle.stack");
    }
    // Only a number outside the enum, forced in by a cast, could get here; Q_UNREACHABLE lets an
    // optimising build assume that it does not happen.
    Q_UNREACHABLE();
    return QString();
}

// For movies, hero, movies the result is movies, hero, continueWatching, onAir, lastChannel,
// favorites, folders, categories, series. An empty list gives the default order.
QList<HomeSection> HomeSection::normalizedOrder(const QList<HomeSection> &order)
{
    QList<HomeSection> result;
    result.reserve(allCases().size());
    for (const HomeSection section : order) {
        // A repeat is dropped and the first occurrence keeps its place. The linear search is
        // cheap, as the result cannot outgrow the set of rows.
        if (!result.contains(section))
            result.append(section);
    }
    // Rows the list did not name go to the end, so an order saved before a row existed still shows
    // that row.
    for (const HomeSection section : allCases()) {
        if (!result.contains(section))
            result.append(section);
    }
    return result;
}

size_t qHash(HomeSection section, size_t seed) noexcept
{
    // Hashes the raw text, so the value does not depend on the numeric position of the row in the
    // enum.
    return qHash(section.rawValue(), seed);
}
