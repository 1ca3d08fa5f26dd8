/*
 * Wraps a plain enum in a small value type, so that a size can be passed and compared like a
 * number yet brings its text, title and scale along.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// Size of the channel tiles: a scale factor on the tile's base size.
class TileSize
{
    Q_GADGET

public:
    enum Value : quint8 { compact, regular, large };
    Q_ENUM(Value)

    constexpr TileSize() = default;
    // Not explicit on purpose of use: a bare TileSize::large converts where a TileSize is
    // expected.
    constexpr TileSize(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    static std::optional<TileSize> fromRawValue(QStringView rawValue);
    static QList<TileSize> allCases();

    QString title() const;
    double scale() const;

    friend constexpr bool operator==(TileSize, TileSize) = default;

private:
    // The default has scale 1.0, so an unset size leaves tiles at their base size.
    Value m_value = regular;
};

size_t qHash(TileSize size, size_t seed = 0) noexcept;
