#pragma once

#include "Core/Runtime/Clock.h"
#include "Player/Contract/PlaybackEngine.h"

#include <QList>

#include <memory>
#include <optional>

// An engine without media: it notes what it is asked and reports what the test tells it to, as
// the media of a chosen play. Track lists are the media's, taken over by refreshTracks().
class FakePlaybackEngine : public PlaybackEngine
{
    Q_OBJECT

public:
    struct Play
    {
        Url url;
        std::optional<double> startPosition;
        quint64 generation = 0;

        // The start position an engine applies: above one second only.
        std::optional<double> appliedStartPosition() const;

        friend bool operator==(const Play &, const Play &) = default;
    };

    // One play or stop, with the clock's uptime when it came (0 without a clock).
    struct Call
    {
        double uptime = 0;
        // "play <address>", "play <address> from <seconds>" or "stop".
        QString what;

        friend bool operator==(const Call &, const Call &) = default;
    };

    explicit FakePlaybackEngine(std::shared_ptr<Clock> clock = nullptr, QObject *parent = nullptr);

    double bufferDuration() const override { return m_bufferDuration; }
    void setBufferDuration(double seconds) override;
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override;
    double maxBitRate() const override { return m_maxBitRate; }
    // Ignored, and reads 0, unless the engine is told that it can cap the bit rate.
    void setMaxBitRate(double bitsPerSecond) override;

    QList<MediaTrack> audioTracks() const override { return m_audioTracks; }
    QList<MediaTrack> subtitleTracks() const override { return m_subtitleTracks; }
    QCoro::Task<> refreshTracks() override;
    // An id that is not in the list changes nothing.
    void selectAudio(int id) override;
    void selectSubtitle(std::optional<int> id) override;

    void play(const Url &url, std::optional<double> startPosition, quint64 generation) override;
    void stop() override;
    // What the test set since the latest play; nothing after a play or a stop.
    std::optional<PlaybackPosition> currentPosition() const override { return m_position; }

    // Every play and stop, in order.
    const QList<Call> &calls() const { return m_calls; }
    // Every play, in order.
    const QList<Play> &plays() const { return m_plays; }
    int stopCount() const { return m_stopCount; }
    // The media that plays now: the latest play unless stopped since.
    std::optional<Play> current() const { return m_current; }

    // Reports as the media of the latest play (generation 0 before any).
    void emitEvent(const PlaybackEvent &event);
    // Reports as the media of play number index: a late report of an earlier stream.
    void emitEventOfPlay(qsizetype index, const PlaybackEvent &event);

    // Where the media stands from now on, as if it had played on since its last report.
    void setCurrentPosition(std::optional<PlaybackPosition> position) { m_position = position; }
    void setCanCapBitRate(bool canCap) { m_canCapBitRate = canCap; }
    // What the media offers; the engine's lists follow at the next refreshTracks().
    void setMediaTracks(QList<MediaTrack> audio, QList<MediaTrack> subtitles);
    int refreshCount() const { return m_refreshCount; }

private:
    void note(QString what);

    std::shared_ptr<Clock> m_clock;
    QList<Call> m_calls;
    double m_bufferDuration = 0;
    bool m_muted = false;
    double m_maxBitRate = 0;
    bool m_canCapBitRate = false;
    QList<MediaTrack> m_audioTracks;
    QList<MediaTrack> m_subtitleTracks;
    QList<MediaTrack> m_mediaAudioTracks;
    QList<MediaTrack> m_mediaSubtitleTracks;
    int m_refreshCount = 0;
    QList<Play> m_plays;
    std::optional<Play> m_current;
    std::optional<PlaybackPosition> m_position;
    int m_stopCount = 0;
};
