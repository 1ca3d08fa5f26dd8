#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// Whether a playback target is a movie or an episode; its raw value starts the target's key.
class PlaybackTargetKind
{
    Q_GADGET

public:
    enum Value : quint8 { movie, episode };
    Q_ENUM(Value)

    constexpr PlaybackTargetKind() = default;
    constexpr PlaybackTargetKind(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    // Exactly "movie" or "episode", case-sensitive; anything else is none.
    static std::optional<PlaybackTargetKind> fromRawValue(QStringView rawValue);
    static QList<PlaybackTargetKind> allCases();

    friend constexpr bool operator==(PlaybackTargetKind, PlaybackTargetKind) = default;

private:
    Value m_value = movie;
};

size_t qHash(PlaybackTargetKind kind, size_t seed = 0) noexcept;
