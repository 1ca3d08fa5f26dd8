#include "Player/VLC/VLCEngine.h"

#include "Player/Contract/TrackName.h"
#include "Player/VLC/VLCCommandThread.h"
#include "Player/VLC/VLCInstance.h"
#include "Player/VLC/VLCVideoBridge.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QPromise>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

namespace {

const QString kPlaybackError = QStringLiteral("Wiedergabefehler (VLC)");
const QString kStreamEnded = QStringLiteral("Stream beendet");

// Time changes of a new media at which the mute flag is given to the player again.
constexpr int kMuteRepeats = 8;

// The schemes the address builders hand out; a local file only ever comes from the user's own
// choice. Anything else (a playlist's "vlc://", "screen://", "lua" …) never reaches libvlc.
const QStringList kAcceptedSchemes { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
    QStringLiteral("rtmp"), QStringLiteral("rtmps"), QStringLiteral("rtp"), QStringLiteral("udp"),
    QStringLiteral("mms"), QStringLiteral("mmsh"), QStringLiteral("srt"), QStringLiteral("file") };

// Players handed over to be stopped and not released yet, in the whole process.
struct StoppingPlayers
{
    std::mutex mutex;
    std::condition_variable freed;
    int count = 0;
};

StoppingPlayers &stoppingPlayers()
{
    // Never destroyed: the program's exit waits for the last releases only after the statics
    // made later than the first command thread have gone, and a release ends by counting here.
    static auto *instance = new StoppingPlayers;
    return *instance;
}

// Stops and releases the player on a thread of its own; the bridge outlives every picture
// callback of it. Waits while as many players are stopping already. On a command thread.
void retire(std::shared_ptr<VLCMediaPlayer> player, std::shared_ptr<VLCVideoBridge> bridge)
{
    StoppingPlayers &stopping = stoppingPlayers();
    {
        std::unique_lock lock(stopping.mutex);
        stopping.freed.wait(lock, [&] { return stopping.count < VLCEngine::kStoppingAtOnce; });
        ++stopping.count;
    }
    // Counted like every command thread, so that the program's exit waits for the release.
    VLCCommandThread thread;
    thread.post([player = std::move(player), bridge = std::move(bridge), &stopping]() mutable {
        player->stop();
        player.reset();
        bridge.reset();
        {
            std::lock_guard lock(stopping.mutex);
            --stopping.count;
        }
        stopping.freed.notify_all();
    });
}

qint32 clampedMilliseconds(double seconds)
{
    const double milliseconds = std::trunc(seconds * 1000);
    if (!(milliseconds > double(std::numeric_limits<qint32>::min())))
        return std::numeric_limits<qint32>::min();
    if (milliseconds >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(milliseconds);
}

} // namespace

// The meeting point of libvlc's threads, the command thread and the engine's thread. Reports
// reach the engine only while it is open; the engine closes it first thing when it goes.
struct VLCEngine::Relay
{
    std::mutex mutex;
    VLCEngine *engine = nullptr;

    // The media the player has now, and what libvlc last said about it. Written on libvlc's
    // threads and by the command thread when it gives the player a new media.
    std::atomic<quint64> media { 0 };
    std::atomic<qint64> timeMs { 0 };
    std::atomic<qint64> lengthMs { 0 };
    std::atomic<bool> seekable { false };
    std::atomic<bool> playing { false };

    void startMedia(quint64 serial)
    {
        timeMs = 0;
        lengthMs = 0;
        seekable = false;
        playing = false;
        media = serial;
    }

    template <class F> void toEngine(F function)
    {
        std::lock_guard lock(mutex);
        if (engine)
            QMetaObject::invokeMethod(
                engine, [engine = engine, function = std::move(function)] { function(engine); }, Qt::QueuedConnection);
    }

    void close()
    {
        std::lock_guard lock(mutex);
        engine = nullptr;
    }

    void onReport(const VLCMediaPlayer::Report &report)
    {
        using Kind = VLCMediaPlayer::Report::Kind;
        switch (report.kind) {
        case Kind::lengthChanged:
            lengthMs = report.value;
            return;
        case Kind::seekableChanged:
            seekable = report.value != 0;
            return;
        case Kind::timeChanged:
            timeMs = report.value;
            break;
        case Kind::playing:
            playing = true;
            break;
        case Kind::opening:
        case Kind::paused:
        case Kind::stopped:
        case Kind::ended:
        case Kind::error:
            playing = false;
            break;
        case Kind::buffering:
        case Kind::tracksChanged:
            break;
        }
        const Snapshot snapshot { timeMs, lengthMs, seekable, playing };
        toEngine([serial = quint64(media), kind = report.kind, cache = report.cache, snapshot](
                     VLCEngine *engine) { engine->onReport(serial, kind, cache, snapshot); });
    }
};

VLCEngine::VLCEngine(QObject *parent)
    : VLCEngine(VLCInstance::shared(), Clock::system(), parent)
{ }

VLCEngine::VLCEngine(std::shared_ptr<VLCInstance> instance, std::shared_ptr<Clock> clock, QObject *parent)
    : PlaybackEngine(parent)
    , m_clock(std::move(clock))
    , m_instance(std::move(instance))
    , m_relay(std::make_shared<Relay>())
    , m_commands(std::make_unique<VLCCommandThread>())
{
    m_relay->engine = this;
    makePlayer();
}

int VLCEngine::stoppingPlayers()
{
    StoppingPlayers &stopping = ::stoppingPlayers();
    std::lock_guard lock(stopping.mutex);
    return stopping.count;
}

void VLCEngine::makePlayer()
{
    m_player = std::make_shared<VLCMediaPlayer>(m_instance);
    m_bridge = std::make_shared<VLCVideoBridge>();
    m_bridge->install(m_player->handle());
    m_bridge->setSink(m_sink);
    m_bridge->setCropRatio(m_cropRatio);
    m_player->setHandler([relay = m_relay](const VLCMediaPlayer::Report &report) { relay->onReport(report); });
    m_playerUsed = false;
}

void VLCEngine::replacePlayer()
{
    std::shared_ptr<VLCMediaPlayer> player = std::move(m_player);
    std::shared_ptr<VLCVideoBridge> bridge = std::move(m_bridge);
    // From here on nothing of the old stream reaches the engine or the sink: no report (the
    // handler is gone once this returns) and no picture, not even one already under way.
    player->setHandler({});
    bridge->setSink(nullptr);
    m_retiredFrames += bridge->deliveredFrames();
    makePlayer();
    // Behind whatever was posted for the old player; its sound ends at once, its stop runs
    // beside the next stream.
    m_commands->post([player = std::move(player), bridge = std::move(bridge)]() mutable {
        player->setMute(true);
        retire(std::move(player), std::move(bridge));
    });
}

VLCEngine::~VLCEngine()
{
    m_relay->close();
    // The last owner of the player and the bridge is this job: libvlc's release (which stops)
    // runs on the command thread, and the bridge outlives every picture callback.
    m_commands->post([player = std::move(m_player), bridge = std::move(m_bridge)]() mutable {
        player->setHandler({});
        player->stop();
        player.reset();
        bridge.reset();
    });
    m_commands->finish();
}

QStringList VLCEngine::mediaOptions(double bufferDuration)
{
    const qint64 caching = bufferDuration > 0 ? qint64(bufferDuration * 1000) : kDefaultNetworkCaching;
    return { QStringLiteral(":network-caching=%1").arg(caching), QStringLiteral(":http-reconnect") };
}

bool VLCEngine::isAcceptedAddress(const Url &url)
{
    const auto scheme = url.scheme();
    return scheme && kAcceptedSchemes.contains(scheme->toLower());
}

void VLCEngine::post(std::function<void(VLCMediaPlayer &)> job)
{
    m_commands->post([player = m_player, job = std::move(job)] { job(*player); });
}

void VLCEngine::yield(PlaybackEvent event)
{
    report(event.withGeneration(m_generation));
}

void VLCEngine::setBufferDuration(double seconds)
{
    if (m_bufferDuration == seconds)
        return;
    m_bufferDuration = seconds;
    Q_EMIT bufferDurationChanged();
}

void VLCEngine::setMuted(bool muted)
{
    if (m_isMuted != muted) {
        m_isMuted = muted;
        Q_EMIT mutedChanged();
    }
    post([muted](VLCMediaPlayer &player) { player.setMute(muted); });
}

namespace {

// The menus' tracks: the media's own, named as every engine names them. libvlc's "off" entry
// (a negative index) is no track of the media.
QList<MediaTrack> menuTracks(const QList<VLCTrack> &list, int selected)
{
    QList<MediaTrack> tracks;
    tracks.reserve(list.size());
    for (const VLCTrack &track : list) {
        if (track.index < 0)
            continue;
        const QString name = TrackName::of(TrackName::languageOfCode(track.language), track.title, int(tracks.size()));
        tracks.append(MediaTrack(track.index, name, track.index == selected));
    }
    return tracks;
}

} // namespace

QList<MediaTrack> VLCEngine::audioTracks() const
{
    return menuTracks(m_audioList, m_selectedAudioIndex);
}

QList<MediaTrack> VLCEngine::subtitleTracks() const
{
    return menuTracks(m_subtitleList, m_selectedSubtitleIndex);
}

VLCEngine::TrackState VLCEngine::readTracks(VLCMediaPlayer &player)
{
    TrackState state;
    state.audio = player.audioTracks();
    state.subtitles = player.subtitleTracks();
    state.audioIndex = player.audioTrack();
    state.subtitleIndex = player.subtitleTrack();
    return state;
}

QCoro::Task<> VLCEngine::refreshTracks()
{
    QPointer<VLCEngine> self(this);
    const quint64 media = m_media;
    auto promise = std::make_shared<QPromise<TrackState>>();
    QFuture<TrackState> future = promise->future();
    promise->start();
    post([promise](VLCMediaPlayer &player) {
        promise->addResult(readTracks(player));
        promise->finish();
    });
    co_await future;
    if (!self || self->m_media != media || future.resultCount() == 0)
        co_return;
    self->takeTracks(future.result());
}

void VLCEngine::reloadTracks()
{
    post([relay = m_relay, media = m_media](VLCMediaPlayer &player) {
        TrackState state = readTracks(player);
        relay->toEngine([media, state = std::move(state)](VLCEngine *engine) {
            if (engine->m_media == media)
                engine->takeTracks(state);
        });
    });
}

void VLCEngine::takeTracks(const TrackState &tracks)
{
    setAudioList(tracks.audio);
    setSubtitleList(tracks.subtitles);
    setSelectedAudio(tracks.audioIndex);
    setSelectedSubtitle(tracks.subtitleIndex);
}

void VLCEngine::selectAudio(int id)
{
    post([id](VLCMediaPlayer &player) { player.setAudioTrack(id); });
    setSelectedAudio(id);
}

void VLCEngine::selectSubtitle(std::optional<int> id)
{
    const int index = id.value_or(-1);
    post([index](VLCMediaPlayer &player) { player.setSubtitleTrack(index); });
    setSelectedSubtitle(index);
}

void VLCEngine::play(const Url &url, std::optional<double> startPosition, quint64 generation)
{
    const quint64 media = ++m_media;
    m_generation = generation;
    m_hasMedia = true;
    m_pendingStartPosition.reset();
    m_startPositionUnderway.reset();
    if (startPosition && *startPosition > kMinimumStartPosition)
        m_pendingStartPosition = startPosition;
    // A jump or seek of the earlier media is no reason to save a position of this one.
    m_checkpointPending = false;
    m_reportedPlaying = false;
    m_reportedBuffering = false;
    m_playerPlaying = false;
    m_playerSeekable = false;
    m_seekTarget = 0;
    m_muteRepeats = kMuteRepeats;
    setPosition(0);
    setDuration(0);
    setAudioList({});
    setSubtitleList({});
    if (m_playerUsed)
        replacePlayer();
    m_playerUsed = true;

    if (!isAcceptedAddress(url)) {
        // Refused before libvlc sees it; reported like any failure, after play() has returned.
        m_relay->toEngine([media](VLCEngine *engine) {
            if (engine->m_media == media)
                engine->yield(PlaybackEvent::failed(kPlaybackError));
        });
        post([relay = m_relay, media](VLCMediaPlayer &) { relay->startMedia(media); });
        return;
    }

    post([relay = m_relay, media, mrl = url.toQUrl().toString(QUrl::FullyEncoded),
             options = mediaOptions(m_bufferDuration), muted = m_isMuted](VLCMediaPlayer &player) {
        // A fresh player: the earlier media's goes on stopping elsewhere and reports nothing.
        relay->startMedia(media);
        if (!player.play(mrl, options)) {
            relay->toEngine([media](VLCEngine *engine) {
                if (engine->m_media == media)
                    engine->yield(PlaybackEvent::failed(kPlaybackError));
            });
            return;
        }
        player.setMute(muted);
    });
}

void VLCEngine::stop()
{
    const quint64 media = ++m_media;
    m_hasMedia = false;
    m_pendingStartPosition.reset();
    m_startPositionUnderway.reset();
    m_playerPlaying = false;
    if (m_playerUsed)
        replacePlayer();
    post([relay = m_relay, media](VLCMediaPlayer &) { relay->startMedia(media); });
    setPaused(false);
}

std::optional<PlaybackPosition> VLCEngine::currentPosition() const
{
    if (!m_hasMedia || m_pendingStartPosition || !(m_durationSeconds > 0) || !(m_positionSeconds > 0))
        return std::nullopt;
    if (m_startPositionUnderway && m_positionSeconds < *m_startPositionUnderway - kStartPositionSlack)
        return std::nullopt;
    return PlaybackPosition { m_positionSeconds, m_durationSeconds };
}

void VLCEngine::attach(QVideoSink *sink)
{
    m_sink = sink;
    m_bridge->setSink(sink);
}

quint64 VLCEngine::deliveredFrames() const
{
    return m_retiredFrames + m_bridge->deliveredFrames();
}

void VLCEngine::togglePause()
{
    if (m_playerPlaying) {
        m_playerPlaying = false;
        post([](VLCMediaPlayer &player) { player.pause(); });
        setPaused(true);
    } else {
        post([](VLCMediaPlayer &player) { player.resume(); });
        setPaused(false);
    }
}

void VLCEngine::jump(int seconds)
{
    if (!m_playerSeekable)
        return;
    const qint64 delta = qint64(seconds) * 1000;
    post([delta](VLCMediaPlayer &player) { player.setTime(std::max<qint64>(0, player.time() + delta)); });
    m_seekTarget = std::max(0.0, m_positionSeconds + seconds);
    m_checkpointPending = true;
}

void VLCEngine::seek(double fraction)
{
    if (!m_playerSeekable || std::isnan(fraction))
        return;
    const float clamped = float(std::clamp(fraction, 0.0, 1.0));
    post([clamped](VLCMediaPlayer &player) { player.setPosition(clamped); });
    m_seekTarget = double(clamped) * m_durationSeconds;
    m_checkpointPending = true;
}

QString VLCEngine::cropGeometry(PlayerAspect aspect, QSizeF viewSize)
{
    if (aspect == PlayerAspect::fit)
        return QString();
    return QStringLiteral("%1:%2").arg(qint64(viewSize.width())).arg(qint64(viewSize.height()));
}

void VLCEngine::applyAspect(PlayerAspect aspect, QSizeF viewSize)
{
    m_desiredAspect = aspect;
    m_viewSize = viewSize;
    if (!(viewSize.width() > 0) || !(viewSize.height() > 0))
        return;
    post([geometry = cropGeometry(aspect, viewSize)](VLCMediaPlayer &player) { player.setCropGeometry(geometry); });
    const double width = std::trunc(viewSize.width());
    const double height = std::trunc(viewSize.height());
    m_cropRatio = aspect == PlayerAspect::fill && width >= 1 && height >= 1 ? width / height : 0;
    m_bridge->setCropRatio(m_cropRatio);
}

void VLCEngine::onReport(quint64 media, VLCMediaPlayer::Report::Kind kind, float cache, Snapshot snapshot)
{
    if (media != m_media)
        return;
    m_playerPlaying = snapshot.playing;
    m_playerSeekable = snapshot.seekable;
    using Kind = VLCMediaPlayer::Report::Kind;
    switch (kind) {
    case Kind::opening:
        reportBuffering();
        break;
    case Kind::buffering:
        // libvlc reports the fill level as it rises; a full buffer is no longer a wait.
        if (cache < 100)
            reportBuffering();
        break;
    case Kind::playing:
        onPlaying(snapshot);
        break;
    case Kind::paused:
        setPaused(true);
        if (m_durationSeconds > 0 && m_positionSeconds > 0 && positionIsReportable())
            yield(PlaybackEvent::checkpoint(m_positionSeconds, m_durationSeconds));
        break;
    case Kind::ended:
        onEnded();
        break;
    case Kind::error:
        yield(PlaybackEvent::failed(kPlaybackError));
        break;
    case Kind::timeChanged:
        onTimeChanged(snapshot);
        break;
    case Kind::tracksChanged:
        reloadTracks();
        break;
    case Kind::stopped:
    case Kind::lengthChanged:
    case Kind::seekableChanged:
        break;
    }
}

void VLCEngine::reportBuffering()
{
    m_reportedPlaying = false;
    // A seek makes libvlc report every step of the refill, dozens within a second; the stream
    // keeps only the newest reports, so a flood of them would push out the checkpoint of the
    // seek. One report per wait says all there is.
    if (std::exchange(m_reportedBuffering, true))
        return;
    yield(PlaybackEvent::buffering());
}

void VLCEngine::onPlaying(const Snapshot &snapshot)
{
    m_reportedPlaying = true;
    m_reportedBuffering = false;
    setPaused(false);
    reloadTracks();
    // libvlc may open a new audio output for the new media; it must start as muted as we are.
    post([muted = m_isMuted](VLCMediaPlayer &player) { player.setMute(muted); });
    applyPendingStartPosition(snapshot.seekable);
    applyAspect(m_desiredAspect, m_viewSize);
    yield(PlaybackEvent::playing());
}

void VLCEngine::onEnded()
{
    if (!(m_durationSeconds > 0)) {
        yield(PlaybackEvent::failed(kStreamEnded));
        return;
    }
    // A dropped connection or a cut-off file also ends the input; only an end near the length
    // is the end of the film, or the controller would mark it watched instead of reconnecting.
    const double slack = std::max(kEarlyEndSeconds, m_durationSeconds * kEarlyEndShare);
    if (std::max(m_positionSeconds, m_seekTarget) < m_durationSeconds - slack)
        yield(PlaybackEvent::failed(kStreamEnded));
    else
        yield(PlaybackEvent::finished());
}

void VLCEngine::onTimeChanged(const Snapshot &snapshot)
{
    if (m_muteRepeats > 0) {
        --m_muteRepeats;
        post([muted = m_isMuted](VLCMediaPlayer &player) { player.setMute(muted); });
    }
    setPosition(double(snapshot.timeMs) / 1000);
    setDuration(snapshot.lengthMs > 0 ? double(snapshot.lengthMs) / 1000 : 0);
    setSeekable(snapshot.seekable);
    applyPendingStartPosition(snapshot.seekable);
    if (!m_reportedPlaying && snapshot.playing) {
        m_reportedPlaying = true;
        m_reportedBuffering = false;
        yield(PlaybackEvent::playing());
    }
    if (!positionIsReportable())
        return;
    const Instant now = m_clock->now();
    if (m_checkpointPending && m_durationSeconds > 0) {
        m_checkpointPending = false;
        m_lastProgressReport = now;
        yield(PlaybackEvent::checkpoint(m_positionSeconds, m_durationSeconds));
    } else if (m_durationSeconds > 0 && now.secondsSince(m_lastProgressReport) >= kProgressInterval) {
        m_lastProgressReport = now;
        yield(PlaybackEvent::progress(m_positionSeconds, m_durationSeconds));
    }
}

void VLCEngine::applyPendingStartPosition(bool seekable)
{
    if (!m_pendingStartPosition || !seekable)
        return;
    const qint32 milliseconds = clampedMilliseconds(*m_pendingStartPosition);
    m_startPositionUnderway = m_pendingStartPosition;
    m_pendingStartPosition.reset();
    post([milliseconds](VLCMediaPlayer &player) { player.setTime(milliseconds); });
}

bool VLCEngine::positionIsReportable()
{
    if (m_pendingStartPosition)
        return false;
    if (m_startPositionUnderway) {
        if (m_positionSeconds < *m_startPositionUnderway - kStartPositionSlack)
            return false;
        m_startPositionUnderway.reset();
    }
    return true;
}

void VLCEngine::setPaused(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    Q_EMIT isPausedChanged();
}

void VLCEngine::setSeekable(bool seekable)
{
    if (m_isSeekable == seekable)
        return;
    m_isSeekable = seekable;
    Q_EMIT isSeekableChanged();
}

void VLCEngine::setPosition(double seconds)
{
    if (m_positionSeconds == seconds)
        return;
    m_positionSeconds = seconds;
    Q_EMIT positionSecondsChanged();
}

void VLCEngine::setDuration(double seconds)
{
    if (m_durationSeconds == seconds)
        return;
    m_durationSeconds = seconds;
    Q_EMIT durationSecondsChanged();
}

void VLCEngine::setAudioList(QList<VLCTrack> list)
{
    m_audioList = std::move(list);
    Q_EMIT audioListChanged();
    Q_EMIT audioTracksChanged();
}

void VLCEngine::setSubtitleList(QList<VLCTrack> list)
{
    m_subtitleList = std::move(list);
    Q_EMIT subtitleListChanged();
    Q_EMIT subtitleTracksChanged();
}

void VLCEngine::setSelectedAudio(int index)
{
    if (m_selectedAudioIndex == index)
        return;
    m_selectedAudioIndex = index;
    Q_EMIT selectedAudioIndexChanged();
    Q_EMIT audioTracksChanged();
}

void VLCEngine::setSelectedSubtitle(int index)
{
    if (m_selectedSubtitleIndex == index)
        return;
    m_selectedSubtitleIndex = index;
    Q_EMIT selectedSubtitleIndexChanged();
    Q_EMIT subtitleTracksChanged();
}
