#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// Which of the two library catalogues an item belongs to. The raw value is also what the library
// store keeps in its kind column.
class VODKind
{
    Q_GADGET

public:
    enum Value : quint8 { movie, series };
    Q_ENUM(Value)

    constexpr VODKind() = default;
    constexpr VODKind(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    // Exactly "movie" or "series", case-sensitive; anything else is none.
    static std::optional<VODKind> fromRawValue(QStringView rawValue);
    static QList<VODKind> allCases();

    friend constexpr bool operator==(VODKind, VODKind) = default;

private:
    Value m_value = movie;
};

size_t qHash(VODKind kind, size_t seed = 0) noexcept;
