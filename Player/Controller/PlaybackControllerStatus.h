#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// What the player screens show of a controller.
class PlaybackControllerStatus
{
    Q_GADGET
    Q_PROPERTY(Case kind READ kind CONSTANT)
    Q_PROPERTY(int attempt READ attempt CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    enum class Case {
        // A reconnect is under way; attempt counts from 1.
        reconnecting,
        // Playback could not be kept alive; message is for the user.
        failed,
        idle,
        buffering,
        playing,
        finished,
    };
    Q_ENUM(Case)

    // A new controller's status.
    PlaybackControllerStatus() = default;

    static PlaybackControllerStatus reconnecting(int attempt);
    static PlaybackControllerStatus failed(QString message);
    static PlaybackControllerStatus idle() { return PlaybackControllerStatus(Case::idle); }
    static PlaybackControllerStatus buffering() { return PlaybackControllerStatus(Case::buffering); }
    static PlaybackControllerStatus playing() { return PlaybackControllerStatus(Case::playing); }
    static PlaybackControllerStatus finished() { return PlaybackControllerStatus(Case::finished); }

    Case kind() const { return m_case; }
    // The reconnect under way; 0 for every other case.
    int attempt() const { return m_attempt; }
    // The text for the user of failed; empty for every other case.
    const QString &message() const { return m_message; }

    friend bool operator==(const PlaybackControllerStatus &, const PlaybackControllerStatus &) = default;

private:
    explicit PlaybackControllerStatus(Case statusCase)
        : m_case(statusCase)
    { }

    Case m_case = Case::idle;
    int m_attempt = 0;
    QString m_message;
};

Q_DECLARE_METATYPE(PlaybackControllerStatus)
