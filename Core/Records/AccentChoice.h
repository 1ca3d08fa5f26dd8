#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// Accent colour of the look. No screen offers it yet; it is stored, compared and restored like
// every other setting.
class AccentChoice
{
    Q_GADGET

public:
    enum Value : quint8 { mono, signal, blue, green, red, purple, orange };
    Q_ENUM(Value)

    constexpr AccentChoice() = default;
    constexpr AccentChoice(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    static std::optional<AccentChoice> fromRawValue(QStringView rawValue);
    // Stored settings may name accents that no longer exist ("gold" among them): any text that is
    // not a raw value reads as mono instead of failing.
    static AccentChoice fromStoredText(QStringView text);
    static QList<AccentChoice> allCases();

    QString title() const;

    friend constexpr bool operator==(AccentChoice, AccentChoice) = default;

private:
    Value m_value = mono;
};

size_t qHash(AccentChoice accent, size_t seed = 0) noexcept;
