#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// How video fills the player surface. The playback engines take it as one fill flag.
class AspectMode
{
    Q_GADGET

public:
    enum Value : quint8 {
        fit, // the whole picture is visible
        fill, // the picture covers the surface and is cropped
    };
    Q_ENUM(Value)

    constexpr AspectMode() = default;
    constexpr AspectMode(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    static std::optional<AspectMode> fromRawValue(QStringView rawValue);
    static QList<AspectMode> allCases();

    QString title() const;

    friend constexpr bool operator==(AspectMode, AspectMode) = default;

private:
    Value m_value = fit;
};

size_t qHash(AspectMode mode, size_t seed = 0) noexcept;
