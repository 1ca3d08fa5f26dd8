#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// The kind of source a profile was signed in to.
class ProfileKind
{
    Q_GADGET

public:
    enum Value : quint8 {
        xtream, // an Xtream player-API portal (server address, user name, password)
        m3u, // an M3U/M3U8 playlist, by address or local file
    };
    Q_ENUM(Value)

    constexpr ProfileKind() = default;
    constexpr ProfileKind(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    // Exactly "xtream" or "m3u", case-sensitive; anything else is none.
    static std::optional<ProfileKind> fromRawValue(QStringView rawValue);
    static QList<ProfileKind> allCases();

    friend constexpr bool operator==(ProfileKind, ProfileKind) = default;

private:
    Value m_value = xtream;
};

size_t qHash(ProfileKind kind, size_t seed = 0) noexcept;
