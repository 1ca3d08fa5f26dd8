#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Player/Contract/PlaybackEngine.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QAudioOutput;

// The engine on the platform's media player (QMediaPlayer). It only turns what the player says
// into events: the hybrid engine decides which addresses come here and falls back to libvlc after
// a failure; the surfaces take player() and show its picture. Main thread only.
//
// QMediaPlayer has no single "time control" state; it is derived from the playback state and the
// media status (waiting, playing, paused) and acted on only when it changes, so a status that
// repeats itself reports nothing.
class AVPlayerEngine : public PlaybackEngine
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kProgressInterval { 5000 };
    // The player says it buffers whenever its buffer runs below full, though the picture still
    // plays from what is left (a live list between its segments): while the position moves on
    // at playing speed the media plays, and only this long without it is a wait.
    static constexpr std::chrono::milliseconds kRunningWindow { 1000 };
    // Beyond normal advance, a position that moved this much is a jump (a seek by anyone).
    static constexpr qint64 kJumpToleranceMs = 1000;
    // How long a track refresh waits for the player to learn the tracks of the media.
    static constexpr std::chrono::milliseconds kTracksWait { 5000 };
    static constexpr int kStartSeekAttempts = 5;

    // progressInterval only differs in tests, which must not wait five seconds per report.
    explicit AVPlayerEngine(std::chrono::milliseconds progressInterval = kProgressInterval, QObject *parent = nullptr);
    ~AVPlayerEngine() override;

    // The one player of this engine, for the picture; fixed for the engine's life.
    QMediaPlayer *player() const { return m_player; }

    double bufferDuration() const override { return m_bufferDuration; }
    // Kept for the next play; the platform player takes no buffer preference, so it has no effect.
    void setBufferDuration(double seconds) override;
    bool isMuted() const override;
    void setMuted(bool muted) override;
    double maxBitRate() const override { return m_maxBitRate; }
    // Kept; the platform player cannot cap the bit rate, so it has no effect.
    void setMaxBitRate(double bitsPerSecond) override;

    QList<MediaTrack> audioTracks() const override { return m_audioTracks; }
    QList<MediaTrack> subtitleTracks() const override { return m_subtitleTracks; }
    QCoro::Task<> refreshTracks() override;
    void selectAudio(int id) override;
    void selectSubtitle(std::optional<int> id) override;

    void play(const Url &url, std::optional<double> startPosition, quint64 generation) override;
    void stop() override;
    std::optional<PlaybackPosition> currentPosition() const override;

    // "Wiedergabefehler (Code <code>)": the player's error code only, never its error text,
    // which can hold the address.
    static QString failureText(int code);

private:
    enum class TimeControl { paused, waiting, playing };

    void endTracksWait();

    // Runs handler after the current call, unless the item changed meanwhile.
    void later(std::function<void()> handler);
    TimeControl currentTimeControl() const;
    void updateTimeControl();
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error);
    void onPositionChanged(qint64 positionMs);
    // Whether the position moved on at playing speed; keeps the media counted as running.
    void noteRunning(qint64 positionMs);
    void onProgressTick();
    void applyPendingStartPosition();
    void seekTo(double seconds);
    // at: the position a jump report gave; else the player's.
    void checkpoint(std::optional<double> at = std::nullopt);
    // Seconds; nothing while the duration is unknown, not positive or endless (live).
    std::optional<double> knownDuration() const;
    void setAudioTracks(QList<MediaTrack> tracks);
    void setSubtitleTracks(QList<MediaTrack> tracks);
    QList<MediaTrack> audioTrackList() const;
    QList<MediaTrack> subtitleTrackList() const;

    QMediaPlayer *m_player;
    QAudioOutput *m_audioOutput;
    QTimer m_progressTimer;
    double m_bufferDuration = 0;
    double m_maxBitRate = 0;
    QList<MediaTrack> m_audioTracks;
    QList<MediaTrack> m_subtitleTracks;
    // An item is loaded from play() to stop(); a report that comes while none is loaded (the
    // pause that stop() itself causes) saves nothing.
    bool m_hasItem = false;
    quint64 m_itemSerial = 0;
    bool m_tracksKnown = false;
    // Cancelled when the player learns the tracks, the item goes or the engine goes: it ends the
    // refreshes that wait for them (a cancel is handed on through a posted call, which a settling
    // scope can run when no event loop turns again).
    CancellationSource m_tracksWait;
    bool m_itemFailed = false;
    quint64 m_generation = 0;
    std::optional<double> m_pendingStartPosition;
    struct StartSeek
    {
        qint64 targetMs = 0;
        int attempts = 0;
    };
    // The start seek made and not yet seen to land.
    std::optional<StartSeek> m_startSeek;
    TimeControl m_timeControl = TimeControl::paused;
    QMediaPlayer::MediaStatus m_handledStatus = QMediaPlayer::NoMedia;
    // For telling a jump from normal advance: the last position and when it was seen.
    std::optional<qint64> m_lastPositionMs;
    QElapsedTimer m_sinceLastPosition;
    // Runs while the position moves on as playback does; its end lets the player's own word
    // (buffering) count again.
    QTimer m_running;
    std::optional<qint64> m_runningPositionMs;
    QElapsedTimer m_sinceRunningPosition;
};
