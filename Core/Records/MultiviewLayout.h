#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>

// How the multiview arranges its pictures. Each case turns the number of pictures, the one to
// emphasise and the area into one rectangle per picture; the chosen case is kept in the user
// defaults under its raw value.
class MultiviewLayout
{
    Q_GADGET

public:
    enum Value : quint8 {
        grid, // equal cells, two by two
        focus, // one large picture, the others in a column (or row) beside it
        stage, // one wide picture on top, the others in a band below
        strip, // equal columns (or rows in portrait)
        pip, // one picture fills the area, the others are small insets at the bottom right
    };
    Q_ENUM(Value)

    constexpr MultiviewLayout() = default;
    constexpr MultiviewLayout(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }
    QString rawValue() const;
    // Exact and case-sensitive: any other text is none.
    static std::optional<MultiviewLayout> fromRawValue(QStringView rawValue);
    static QList<MultiviewLayout> allCases();
    QString title() const;
    QString symbolName() const;

    // One rectangle per picture in slot order (origin top left), nothing for a count below 1.
    // focusedIndex below 1 emphasises the first picture, one beyond the last the last. A square
    // area counts as landscape. Pure: the screen asks again at every drawing.
    QList<QRectF> frames(int count, int focusedIndex, QSizeF size) const;

    friend constexpr bool operator==(MultiviewLayout, MultiviewLayout) = default;

private:
    Value m_value = grid;
};

size_t qHash(MultiviewLayout layout, size_t seed = 0) noexcept;
