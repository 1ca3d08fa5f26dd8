#pragma once

#include <QObject>

// How the picture fills its view. The hybrid engine keeps the current one; the surfaces turn it
// into their own scaling.
class PlayerAspect
{
    Q_GADGET

public:
    enum Value : quint8 {
        fit, // the whole picture is visible, with bars where the ratios differ
        fill, // the picture covers the view; what does not fit is cut off
    };
    Q_ENUM(Value)

    constexpr PlayerAspect() = default;
    constexpr PlayerAspect(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    friend constexpr bool operator==(PlayerAspect, PlayerAspect) = default;

private:
    Value m_value = fit;
};

size_t qHash(PlayerAspect aspect, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(PlayerAspect)
