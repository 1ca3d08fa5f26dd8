#pragma once

#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Player/Contract/PlaybackEngine.h"
#include "Player/Contract/PlayerAspect.h"
#include "Player/VLC/VLCMediaPlayer.h"
#include "Player/VLC/VLCTrack.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QVideoSink>

#include <memory>
#include <optional>

class VLCCommandThread;
class VLCInstance;
class VLCVideoBridge;

// The fallback engine on libvlc, for the streams the platform player cannot play.
//
// libvlc reports on threads of its own and its stop blocks, so the engine keeps two roads: every
// call into the player runs on the engine's command thread, and every report of the player comes
// back to the engine's own (main) thread, where the state below lives. A report carries the
// player's time, length and seekable flag as they were when libvlc made it, and the media it
// belongs to: a late report of an earlier media is dropped.
//
// libvlc's stop waits for the whole input to wind down (most of a second for a live stream), so
// a player that has had a media never takes the next one: a fresh player and bridge take it, and
// the old pair is cut off from the engine and the sink at once and stopped and released on a
// thread of its own while the new stream starts.
class VLCEngine : public PlaybackEngine
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool isSeekable READ isSeekable NOTIFY isSeekableChanged)
    Q_PROPERTY(double positionSeconds READ positionSeconds NOTIFY positionSecondsChanged)
    Q_PROPERTY(double durationSeconds READ durationSeconds NOTIFY durationSecondsChanged)
    Q_PROPERTY(int selectedAudioIndex READ selectedAudioIndex NOTIFY selectedAudioIndexChanged)
    Q_PROPERTY(int selectedSubtitleIndex READ selectedSubtitleIndex NOTIFY selectedSubtitleIndexChanged)

public:
    // Network caching when bufferDuration is 0, in milliseconds.
    static constexpr int kDefaultNetworkCaching = 3000;
    // At most one progress report per this many seconds.
    static constexpr double kProgressInterval = 5;
    // An end this far short of the length (seconds, or this share of the length when that is
    // more) is a dropped stream, not the end of the film.
    static constexpr double kEarlyEndSeconds = 5;
    static constexpr double kEarlyEndShare = 0.05;
    // A start position counts as reached this close below it (seeks land on key frames).
    static constexpr double kStartPositionSlack = 5;

    // On the program's libvlc instance and the system clock.
    explicit VLCEngine(QObject *parent = nullptr);
    VLCEngine(std::shared_ptr<VLCInstance> instance, std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    // Never waits for libvlc: the player is stopped and released on the command thread, which
    // then ends by itself.
    ~VLCEngine() override;

    // Players that were let go and are still stopping, in the whole process; when this many
    // stop at once, the next media waits for one of them, so that fast zapping cannot pile up
    // streams that are still running.
    static constexpr int kStoppingAtOnce = 3;
    static int stoppingPlayers();

    // The two options every media gets, in libvlc's ":name=value" form.
    static QStringList mediaOptions(double bufferDuration);
    // Schemes that may reach libvlc; anything else fails without being opened.
    static bool isAcceptedAddress(const Url &url);
    // libvlc's crop for the aspect in a view of this size: none for fit, "W:H" for fill.
    static QString cropGeometry(PlayerAspect aspect, QSizeF viewSize);

    double bufferDuration() const override { return m_bufferDuration; }
    void setBufferDuration(double seconds) override;
    bool isMuted() const override { return m_isMuted; }
    void setMuted(bool muted) override;
    double maxBitRate() const override { return 0; }
    void setMaxBitRate(double) override { }
    QList<MediaTrack> audioTracks() const override;
    QList<MediaTrack> subtitleTracks() const override;
    QCoro::Task<> refreshTracks() override;
    void selectAudio(int id) override;
    void selectSubtitle(std::optional<int> id) override;
    void play(const Url &url, std::optional<double> startPosition, quint64 generation) override;
    void stop() override;
    std::optional<PlaybackPosition> currentPosition() const override;

    // The picture goes to this sink from now on; nothing drops it. A destroyed sink is let go.
    void attach(QVideoSink *sink);
    void togglePause();
    // Whole seconds; negative jumps backward.
    void jump(int seconds);
    // A fraction of the media, clamped to 0…1.
    void seek(double fraction);
    void applyAspect(PlayerAspect aspect, QSizeF viewSize);

    bool isPaused() const { return m_isPaused; }
    bool isSeekable() const { return m_isSeekable; }
    double positionSeconds() const { return m_positionSeconds; }
    double durationSeconds() const { return m_durationSeconds; }
    int selectedAudioIndex() const { return m_selectedAudioIndex; }
    int selectedSubtitleIndex() const { return m_selectedSubtitleIndex; }
    const QList<VLCTrack> &audioList() const { return m_audioList; }
    const QList<VLCTrack> &subtitleList() const { return m_subtitleList; }
    PlayerAspect desiredAspect() const { return m_desiredAspect; }
    QSizeF viewSize() const { return m_viewSize; }

    // The engine's current player: the one the next media goes to, or that plays now. Its calls
    // may block: never on the main thread.
    const std::shared_ptr<VLCMediaPlayer> &player() const { return m_player; }
    // Frames the video bridges of this engine have handed to a sink.
    quint64 deliveredFrames() const;

Q_SIGNALS:
    void isPausedChanged();
    void isSeekableChanged();
    void positionSecondsChanged();
    void durationSecondsChanged();
    void selectedAudioIndexChanged();
    void selectedSubtitleIndexChanged();
    void audioListChanged();
    void subtitleListChanged();

private:
    struct Relay;
    struct Snapshot
    {
        qint64 timeMs = 0;
        qint64 lengthMs = 0;
        bool seekable = false;
        bool playing = false;
    };
    struct TrackState
    {
        QList<VLCTrack> audio;
        QList<VLCTrack> subtitles;
        int audioIndex = -1;
        int subtitleIndex = -1;
    };

    static TrackState readTracks(VLCMediaPlayer &player);
    void onReport(quint64 media, VLCMediaPlayer::Report::Kind kind, float cache, Snapshot snapshot);
    void onTimeChanged(const Snapshot &snapshot);
    void onPlaying(const Snapshot &snapshot);
    void onEnded();
    void yield(PlaybackEvent event);
    void applyPendingStartPosition(bool seekable);
    // False while a start position is pending or not reached yet: no position is reported then.
    bool positionIsReportable();
    void reportBuffering();
    void reloadTracks();
    void takeTracks(const TrackState &tracks);
    void post(std::function<void(VLCMediaPlayer &)> job);
    // A new player and bridge; the sink, crop and reports go to them.
    void makePlayer();
    // Hands the current player over to be stopped elsewhere and makes a new one.
    void replacePlayer();

    void setPaused(bool paused);
    void setSeekable(bool seekable);
    void setPosition(double seconds);
    void setDuration(double seconds);
    void setAudioList(QList<VLCTrack> list);
    void setSubtitleList(QList<VLCTrack> list);
    void setSelectedAudio(int index);
    void setSelectedSubtitle(int index);

    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<VLCInstance> m_instance;
    std::shared_ptr<VLCMediaPlayer> m_player;
    std::shared_ptr<VLCVideoBridge> m_bridge;
    // The current player has been given a media: the next one goes to a new player.
    bool m_playerUsed = false;
    QPointer<QVideoSink> m_sink;
    double m_cropRatio = 0;
    // Frames the bridges let go so far had delivered.
    quint64 m_retiredFrames = 0;
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<VLCCommandThread> m_commands;

    bool m_isPaused = false;
    bool m_isSeekable = false;
    double m_positionSeconds = 0;
    double m_durationSeconds = 0;
    int m_selectedAudioIndex = -1;
    int m_selectedSubtitleIndex = -1;
    QList<VLCTrack> m_audioList;
    QList<VLCTrack> m_subtitleList;
    double m_bufferDuration = 0;
    bool m_isMuted = false;
    PlayerAspect m_desiredAspect = PlayerAspect::fit;
    QSizeF m_viewSize;
    std::optional<double> m_pendingStartPosition;
    // A start position handed to the player whose seek has not shown in a time change yet:
    // until it has, a position would be the start of the film and overwrite the saved one.
    std::optional<double> m_startPositionUnderway;
    Instant m_lastProgressReport = Instant(-1e18);
    bool m_checkpointPending = false;
    // Where the last seek or jump went, in seconds: an end right after a seek to the end is the
    // end of the film although no time change reported the new position.
    double m_seekTarget = 0;
    bool m_reportedPlaying = false;
    bool m_reportedBuffering = false;

    // The player as the newest report of the current media described it.
    bool m_playerPlaying = false;
    bool m_playerSeekable = false;
    // The audio output of a new media may come only after playback started: the mute flag is
    // given to the player again at the first time changes of every media.
    int m_muteRepeats = 0;
    // From play() to stop(): the position and length above belong to media that is there.
    bool m_hasMedia = false;
    // Counts every play and stop; reports of another count are of a media that is gone.
    quint64 m_media = 0;
    quint64 m_generation = 0;
};
