#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// A row of the home page. The symbol name is kept as data; the views map it to an icon.
class HomeSection
{
    Q_GADGET

public:
    enum Value : quint8 { hero, continueWatching, onAir, lastChannel, favorites, folders, categories, movies, series };
    Q_ENUM(Value)

    constexpr HomeSection() = default;
    constexpr HomeSection(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    static std::optional<HomeSection> fromRawValue(QStringView rawValue);
    // All nine rows in declaration order; also the default order of the home page.
    static QList<HomeSection> allCases();

    QString title() const;
    QString symbolName() const;

    // A complete order without repeats: the given sections at their first occurrence, then every
    // section the list does not name, in declaration order.
    static QList<HomeSection> normalizedOrder(const QList<HomeSection> &order);

    friend constexpr bool operator==(HomeSection, HomeSection) = default;

private:
    Value m_value = hero;
};

size_t qHash(HomeSection section, size_t seed = 0) noexcept;
