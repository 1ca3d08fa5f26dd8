#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// The area of the results that the search screen shows. It only picks what is shown: every
// search looks at all areas.
class SearchScope
{
    Q_GADGET

public:
    enum Value : quint8 { all, live, movies, series, programmes };
    Q_ENUM(Value)

    constexpr SearchScope() = default;
    constexpr SearchScope(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    static std::optional<SearchScope> fromRawValue(QStringView rawValue);
    static QList<SearchScope> allCases();
    QString title() const;

    friend constexpr bool operator==(SearchScope, SearchScope) = default;

private:
    Value m_value = all;
};

size_t qHash(SearchScope scope, size_t seed = 0) noexcept;
