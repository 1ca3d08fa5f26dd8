#pragma once

#include "Player/Contract/PlaybackEngine.h"
#include "Player/Contract/PlayerAspect.h"

#include <QPointer>
#include <QSet>
#include <QVideoSink>

#include <memory>
#include <optional>

class QMediaPlayer;

// The engine the rest of the program holds. The platform player plays what it plays well (by
// the address's extension); libvlc plays the rest and whatever the platform player failed on.
// Only the events of the engine in use reach the one consumer; the settings go to both engines
// so that a switch keeps them.
//
// The switch after a platform-player failure needs nothing of its own: the controller plays the
// same address again after its reconnect wait, and that play finds the address marked.
class HybridPlaybackEngine : public PlaybackEngine
{
    Q_OBJECT
    Q_PROPERTY(Backend backend READ backend NOTIFY backendChanged)
    Q_PROPERTY(PlayerAspect aspect READ aspect WRITE setAspect NOTIFY aspectChanged)
    Q_PROPERTY(bool hasFallback READ hasFallback CONSTANT)

public:
    enum class Backend : quint8 {
        avPlayer, // the platform player plays
        fallback, // libvlc plays
    };
    Q_ENUM(Backend)

    // Lower-case path extensions the platform player is given.
    static const QSet<QString> &platformPlayerExtensions();
    static Backend chooseBackend(const Url &url, bool preferFallback, bool hasFallback);

    // The platform-player engine with libvlc as its fallback: what the program uses.
    explicit HybridPlaybackEngine(QObject *parent = nullptr);
    // Takes both engines. player is the primary's platform player, for the picture.
    HybridPlaybackEngine(std::unique_ptr<PlaybackEngine> primary, std::unique_ptr<PlaybackEngine> fallback,
        QMediaPlayer *player, QObject *parent = nullptr);
    ~HybridPlaybackEngine() override;

    Backend backend() const { return m_backend; }
    QMediaPlayer *player() const { return m_player; }
    PlaybackEngine *primary() const { return m_primary.get(); }
    PlaybackEngine *fallback() const { return m_fallback.get(); }
    bool hasFallback() const { return m_fallback != nullptr; }

    // The one picture outlet: whichever engine plays draws into this sink, and a change of engine
    // moves it. Nothing (or a sink that is destroyed) shows no picture; playback goes on.
    void setVideoSink(QVideoSink *sink);
    QVideoSink *videoSink() const { return m_videoSink; }

    PlayerAspect aspect() const { return m_aspect; }
    // Only for the surfaces; the engines never see it.
    void setAspect(PlayerAspect aspect);

    double bufferDuration() const override { return m_bufferDuration; }
    void setBufferDuration(double seconds) override;
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override;
    double maxBitRate() const override { return m_maxBitRate; }
    void setMaxBitRate(double bitsPerSecond) override;

    QList<MediaTrack> audioTracks() const override { return m_audioTracks; }
    QList<MediaTrack> subtitleTracks() const override { return m_subtitleTracks; }
    QCoro::Task<> refreshTracks() override;
    void selectAudio(int id) override;
    void selectSubtitle(std::optional<int> id) override;

    void play(const Url &url, std::optional<double> startPosition, quint64 generation) override;
    void stop() override;
    // The position of the engine in use.
    std::optional<PlaybackPosition> currentPosition() const override;

    // Relative seek for the player screens, within what the media lets seek; nothing for a live
    // stream without a time-shift window.
    void skip(int seconds);
    // Where a skip from current lands within the last seekable range [rangeStart, rangeEnd]:
    // never before its start, never within a second of its end; nothing when the range is a
    // second long or less.
    static std::optional<double> skipTarget(double current, int seconds, double rangeStart, double rangeEnd);

Q_SIGNALS:
    void backendChanged();
    void aspectChanged();
    void videoSinkChanged();

private:
    static QCoro::Task<> forward(
        QPointer<HybridPlaybackEngine> self, std::shared_ptr<PlaybackEventStream> events, Backend tag);
    static QCoro::Task<> refreshLater(QPointer<HybridPlaybackEngine> self);
    void onEngineEvent(const PlaybackEvent &event, Backend tag);
    // The engine in use; nothing when that is the fallback and there is none.
    PlaybackEngine *engineInUse() const;
    void setBackend(Backend backend);
    // Gives the sink to the engine in use and takes it from the other.
    void routeVideo();
    void setAudioTracks(QList<MediaTrack> tracks);
    void setSubtitleTracks(QList<MediaTrack> tracks);

    std::unique_ptr<PlaybackEngine> m_primary;
    std::unique_ptr<PlaybackEngine> m_fallback;
    QMediaPlayer *m_player;
    QPointer<QVideoSink> m_videoSink;
    QMetaObject::Connection m_sinkDestroyed;
    Backend m_backend = Backend::avPlayer;
    PlayerAspect m_aspect = PlayerAspect::fit;
    QList<MediaTrack> m_audioTracks;
    QList<MediaTrack> m_subtitleTracks;
    bool m_muted = false;
    double m_maxBitRate = 0;
    double m_bufferDuration = 0;
    bool m_preferFallback = false;
    std::optional<Url> m_lastURL;
    quint64 m_generation = 0;
};
