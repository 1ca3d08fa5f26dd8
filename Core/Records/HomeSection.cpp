#include "Core/Records/HomeSection.h"

#include <QCoreApplication>
#include <QHashFunctions>

QString HomeSection::rawValue() const
{
    switch (m_value) {
    case hero:
        return QStringLiteral("hero");
    case continueWatching:
        return QStringLiteral("continueWatching");
    case onAir:
        return QStringLiteral("onAir");
    case lastChannel:
        return QStringLiteral("lastChannel");
    case favorites:
        return QStringLiteral("favorites");
    case folders:
        return QStringLiteral("folders");
    case categories:
        return QStringLiteral("categories");
    case movies:
        return QStringLiteral("movies");
    case series:
        return QStringLiteral("series");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<HomeSection> HomeSection::fromRawValue(QStringView rawValue)
{
    for (const HomeSection section : allCases()) {
        if (section.rawValue() == rawValue)
            return section;
    }
    return std::nullopt;
}

QList<HomeSection> HomeSection::allCases()
{
    return { hero, continueWatching, onAir, lastChannel, favorites, folders, categories, movies, series };
}

QString HomeSection::title() const
{
    switch (m_value) {
    case hero:
        return QCoreApplication::translate("HomeSection", "Titelbild");
    case continueWatching:
        return QCoreApplication::translate("HomeSection", "Weiterschauen");
    case onAir:
        return QCoreApplication::translate("HomeSection", "Jetzt im TV");
    case lastChannel:
        return QCoreApplication::translate("HomeSection", "Zuletzt gesehen");
    case favorites:
        return QCoreApplication::translate("HomeSection", "Favoriten");
    case folders:
        return QCoreApplication::translate("HomeSection", "Eigene Ordner");
    case categories:
        return QCoreApplication::translate("HomeSection", "Kategorien");
    case movies:
        return QCoreApplication::translate("HomeSection", "Neue Filme");
    case series:
        return QCoreApplication::translate("HomeSection", "Neue Serien");
    }
    Q_UNREACHABLE();
    return QString();
}

QString HomeSection::symbolName() const
{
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
    Q_UNREACHABLE();
    return QString();
}

QList<HomeSection> HomeSection::normalizedOrder(const QList<HomeSection> &order)
{
    QList<HomeSection> result;
    result.reserve(allCases().size());
    for (const HomeSection section : order) {
        if (!result.contains(section))
            result.append(section);
    }
    for (const HomeSection section : allCases()) {
        if (!result.contains(section))
            result.append(section);
    }
    return result;
}

size_t qHash(HomeSection section, size_t seed) noexcept
{
    return qHash(section.rawValue(), seed);
}
