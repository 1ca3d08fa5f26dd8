#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <optional>

// A point in time as seconds since 1970-01-01T00:00:00Z. Kept as a double so that instants
// read from stores and sources compare exactly; QDateTime would drop everything below a
// millisecond.
struct Instant
{
    double secondsSince1970 = 0;

    constexpr Instant() = default;
    constexpr explicit Instant(double seconds)
        : secondsSince1970(seconds)
    { }

    static Instant now();
    static Instant fromMSecsSinceEpoch(qint64 msecs);

    qint64 toMSecsSinceEpoch() const;

    constexpr Instant addingSeconds(double seconds) const { return Instant(secondsSince1970 + seconds); }
    constexpr double secondsSince(Instant other) const { return secondsSince1970 - other.secondsSince1970; }

    // "2024-03-01T12:00:00Z": whole seconds, fractions are dropped (floored).
    QString toIso8601() const;
    // Accepts "YYYY-MM-DDTHH:MM:SSZ", optionally with a fraction and with a "+HH:MM"/"-HH:MM"
    // offset in place of "Z". Anything else reads as none.
    static std::optional<Instant> fromIso8601(const QString &text);
    // As fromIso8601, but a text with a fraction of a second reads as none: files whose writer
    // keeps whole seconds only are refused when they carry more.
    static std::optional<Instant> fromIso8601WholeSeconds(const QString &text);

    friend constexpr bool operator==(Instant, Instant) = default;
    friend constexpr auto operator<=>(Instant a, Instant b) { return a.secondsSince1970 <=> b.secondsSince1970; }
};

size_t qHash(Instant instant, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(Instant)
