#pragma once

#include "Core/Runtime/Url.h"
#include "Player/Contract/MediaTrack.h"
#include "Player/Contract/PlaybackEventStream.h"
#include "Player/Contract/PlaybackPosition.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

// The one contract of every engine. The controller drives an engine only through it and is the
// only reader of its event stream; the surfaces and track menus read the properties. Everything
// is used on the main thread; an engine's media player may report from threads of its own, which
// the event stream takes.
//
// play() and stop() report nothing themselves: every event comes from the media afterwards, and
// each carries the generation of the play() it belongs to. A failure does not stop the engine;
// recovery is the controller's business.
class PlaybackEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double bufferDuration READ bufferDuration WRITE setBufferDuration NOTIFY bufferDurationChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(double maxBitRate READ maxBitRate WRITE setMaxBitRate NOTIFY maxBitRateChanged)
    Q_PROPERTY(QList<MediaTrack> audioTracks READ audioTracks NOTIFY audioTracksChanged)
    Q_PROPERTY(QList<MediaTrack> subtitleTracks READ subtitleTracks NOTIFY subtitleTracksChanged)

public:
    // A start position of this many seconds or less is dropped: starting a second in is
    // starting from the beginning.
    static constexpr double kMinimumStartPosition = 1;

    explicit PlaybackEngine(QObject *parent = nullptr);
    // Ends the event stream; its consumer sees the end after the events pushed before.
    ~PlaybackEngine() override;

    // Made once with the engine; every call gives the same stream.
    std::shared_ptr<PlaybackEventStream> events() const { return m_events; }

    // Preferred forward buffer in seconds; 0 lets the engine choose. Applies to later plays.
    virtual double bufferDuration() const = 0;
    virtual void setBufferDuration(double seconds) = 0;

    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;

    // Peak bit rate in bits per second; 0 is no cap. An engine that cannot cap either keeps the
    // value without effect or ignores the write and reads 0.
    virtual double maxBitRate() const = 0;
    virtual void setMaxBitRate(double bitsPerSecond) = 0;

    // As of the last refresh or selection; empty before the first.
    virtual QList<MediaTrack> audioTracks() const = 0;
    virtual QList<MediaTrack> subtitleTracks() const = 0;
    // Re-reads both lists from the current media; completes on the main thread.
    virtual QCoro::Task<> refreshTracks() = 0;
    // id from the current audioTracks.
    virtual void selectAudio(int id) = 0;
    // id from the current subtitleTracks; nothing switches subtitles off.
    virtual void selectSubtitle(std::optional<int> id) = 0;

    // Starts the address in place of whatever played; no stop needed first. A start position is
    // applied once, when the media is ready or seekable, and only above kMinimumStartPosition.
    // Every event about this media carries generation.
    virtual void play(const Url &url, std::optional<double> startPosition, quint64 generation) = 0;
    // Drops the current media and a pending start position; the engine can play again at once.
    virtual void stop() = 0;

    // Where the current media stands now, as a progress report would give it at this moment:
    // reports come only every few seconds, and what was watched after the last one would be
    // lost. Nothing without media, while its length is unknown or not positive (live), before
    // the first position beyond the start, and while a start position is on its way (the
    // position would be the beginning, not where the user is).
    virtual std::optional<PlaybackPosition> currentPosition() const = 0;

Q_SIGNALS:
    void bufferDurationChanged();
    void mutedChanged();
    void maxBitRateChanged();
    void audioTracksChanged();
    void subtitleTracksChanged();

protected:
    // For the engine's media callbacks; safe from any thread and never waits.
    void report(PlaybackEvent event) { m_events->push(std::move(event)); }

private:
    const std::shared_ptr<PlaybackEventStream> m_events;
};
