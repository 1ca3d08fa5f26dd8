#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// Light or dark look. No screen offers it yet; it is stored, compared and restored like every
// other setting.
class AppearanceMode
{
    Q_GADGET

public:
    enum Value : quint8 {
        system, // follow the system
        light,
        dark,
    };
    Q_ENUM(Value)

    constexpr AppearanceMode() = default;
    constexpr AppearanceMode(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    static std::optional<AppearanceMode> fromRawValue(QStringView rawValue);
    static QList<AppearanceMode> allCases();

    QString title() const;

    friend constexpr bool operator==(AppearanceMode, AppearanceMode) = default;

private:
    Value m_value = system;
};

size_t qHash(AppearanceMode mode, size_t seed = 0) noexcept;
