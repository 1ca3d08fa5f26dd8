#pragma once

#include "Player/Contract/PlaybackEngine.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class HybridPlaybackEngine;
class QMediaPlayer;
class VLCEngine;

// What the player's overlay controls and track menus read of an engine and what they ask of
// it, whichever engine plays: the pause state, position and length, whether it can seek, and
// the track menus. The program's players have no built-in controls, so the same overlay serves
// the platform player and libvlc.
//
// With `playingEngineTracks` the menus are the tracks of the engine that plays (libvlc's own
// lists, which follow a choice at once); without, the hybrid engine's copies. Main thread only.
class PlayerTransport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlaybackEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(bool playingEngineTracks READ playingEngineTracks WRITE setPlayingEngineTracks NOTIFY engineChanged)
    // True while libvlc plays (or would, the hybrid's fallback chosen).
    Q_PROPERTY(bool onFallback READ onFallback NOTIFY stateChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY stateChanged)
    Q_PROPERTY(bool isSeekable READ isSeekable NOTIFY stateChanged)
    Q_PROPERTY(double positionSeconds READ positionSeconds NOTIFY timeChanged)
    Q_PROPERTY(double durationSeconds READ durationSeconds NOTIFY timeChanged)
    // The scrub bar's place: the position over the length, the length taken as at least 1 s.
    Q_PROPERTY(double fraction READ fraction NOTIFY timeChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY timeChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY timeChanged)
    // Entries as TrackMenuEntries::toVariant gives them; empty when the menu is not shown.
    Q_PROPERTY(QVariantList audioMenu READ audioMenu NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleMenu READ subtitleMenu NOTIFY tracksChanged)

public:
    explicit PlayerTransport(QObject *parent = nullptr);

    // "m:ss" below an hour, "h:mm:ss" from it on, of the rounded whole seconds.
    static QString timeText(double seconds);

    PlaybackEngine *engine() const { return m_engine; }
    void setEngine(PlaybackEngine *engine);
    bool playingEngineTracks() const { return m_playingEngineTracks; }
    void setPlayingEngineTracks(bool playing);

    bool onFallback() const;
    bool isPaused() const;
    bool isSeekable() const;
    double positionSeconds() const;
    double durationSeconds() const;
    double fraction() const;
    QString positionText() const { return timeText(positionSeconds()); }
    QString durationText() const { return timeText(durationSeconds()); }
    QList<MediaTrack> audioTracks() const;
    QList<MediaTrack> subtitleTracks() const;
    QVariantList audioMenu() const;
    QVariantList subtitleMenu() const;

    Q_INVOKABLE void togglePause();
    // Whole seconds, negative backward; nothing where the media cannot seek.
    Q_INVOKABLE void jump(int seconds);
    // A share of the media, 0 to 1.
    Q_INVOKABLE void seek(double fraction);
    Q_INVOKABLE void selectAudio(int trackID);
    // A negative id switches subtitles off.
    Q_INVOKABLE void selectSubtitle(int trackID);

Q_SIGNALS:
    void engineChanged();
    void stateChanged();
    void timeChanged();
    void tracksChanged();

private:
    HybridPlaybackEngine *hybrid() const;
    // The libvlc engine while it is the one that plays.
    VLCEngine *libvlc() const;
    // The platform player while it is the one that plays.
    QMediaPlayer *platformPlayer() const;
    // The engine whose tracks the menus show and whose selection they change.
    PlaybackEngine *trackEngine() const;
    void connectEngine();

    QPointer<PlaybackEngine> m_engine;
    bool m_playingEngineTracks = false;
    QList<QMetaObject::Connection> m_connections;
};
