/*
 * Plays each address with one of two engines, the platform player or libvlc, and appears to its
 * user as a single engine. play picks the engine from the address and from an earlier failure,
 * stops the other one and moves the video sink before it starts. Both engines' events are read all
 * the time, but only those of the engine in use are reported on. Settings such as mute go to both,
 * so that a switch needs no catching up. m_backend decides where calls, events and video go, so it
 * changes only through setBackend, which also reroutes the video.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"

#include "Core/Runtime/SettlingScope.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"

#include <QMediaPlayer>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace {

// Doubles that are not both numbers count as different, so that a NaN always goes through.
bool sameDouble(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

// The dot must come after the last slash: "/film.MKV" gives "mkv", while "/v1.2/live" has no
// extension although a directory contains a dot.
QString pathExtension(const Url &url)
{
    const QString path = url.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(dot + 1).toLower();
}

} // namespace

const QSet<QString> &HybridPlaybackEngine::platformPlayerExtensions()
{
    static const QSet<QString> extensions {
        QStringLiteral("mp4"),
        QStringLiteral("m4v"),
        QStringLiteral("mov"),
        QStringLiteral("m3u8"),
        QStringLiteral("m3u"),
        QStringLiteral("mp3"),
        QStringLiteral("m4a"),
        QStringLiteral("aac"),
        QStringLiteral("wav"),
        QStringLiteral("caf"),
    };
    return extensions;
}

// The order of the checks matters: without a second engine even a marked address stays with the
// platform player. An address without an extension tells nothing about its format, so the platform
// player tries it first, as it does "m3u8"; "mkv" goes straight to the fallback.
HybridPlaybackEngine::Backend HybridPlaybackEngine::chooseBackend(const Url &url, bool preferFallback, bool hasFallback)
{
    if (!hasFallback)
        return Backend::avPlayer;
    if (preferFallback)
        return Backend::fallback;
    const QString extension = pathExtension(url);
    if (extension.isEmpty() || platformPlayerExtensions().contains(extension))
        return Backend::avPlayer;
    return Backend::fallback;
}

namespace {

std::unique_ptr<AVPlayerEngine> makePlatformEngine()
{
    return std::make_unique<AVPlayerEngine>();
}

} // namespace

HybridPlaybackEngine::HybridPlaybackEngine(QObject *parent)
    : HybridPlaybackEngine(makePlatformEngine(), std::make_unique<VLCEngine>(), nullptr, parent)
{
    // The cast relies on makePlatformEngine having just made the primary engine. The delegated
    // constructor gets a null player because the engine is already moved into m_primary when its
    // player is asked for.
    m_player = static_cast<AVPlayerEngine *>(m_primary.get())->player();
}

HybridPlaybackEngine::HybridPlaybackEngine(std::unique_ptr<PlaybackEngine> primary,
    std::unique_ptr<PlaybackEngine> fallback, QMediaPlayer *player, QObject *parent)
    : PlaybackEngine(parent)
    , m_primary(std::move(primary))
    , m_fallback(std::move(fallback))
    , m_player(player)
{
    // The tag travels with each event, since the event itself is not asked which engine sent it.
    forward(QPointer<HybridPlaybackEngine>(this), m_primary->events(), Backend::avPlayer);
    if (m_fallback)
        forward(QPointer<HybridPlaybackEngine>(this), m_fallback->events(), Backend::fallback);
}

// The forwarding tasks, which hold this engine only weakly, end here with what they forward
// dropped; then the engines go.
HybridPlaybackEngine::~HybridPlaybackEngine()
{
    {
        SettlingScope settling;
        // Closing the streams ends the waits in forward, and this must happen while the engines
        // that own the events still exist.
        m_primary->events()->close();
        if (m_fallback)
            m_fallback->events()->close();
    }
    m_fallback.reset();
    m_primary.reset();
}

QCoro::Task<> HybridPlaybackEngine::forward(
    QPointer<HybridPlaybackEngine> self, std::shared_ptr<PlaybackEventStream> events, Backend tag)
{
    while (true) {
        const std::optional<PlaybackEvent> event = co_await events->next();
        if (!event)
            co_return;
        if (self)
            self->onEngineEvent(*event, tag);
    }
}

// A failure of the platform player is marked first and then reported, so a play that answers the
// report already finds the mark. The switch itself happens only in that next play of the same
// address; nothing is restarted here.
void HybridPlaybackEngine::onEngineEvent(const PlaybackEvent &event, Backend tag)
{
    // Both engines are read at once, so late events of the one switched away from are dropped
    // here.
    if (tag != m_backend)
        return;
    // Only a failure of what plays now marks the address: a late failure of an earlier play must
    // not send a good address to libvlc.
    if (event.kind() == PlaybackEvent::Case::failed && tag == Backend::avPlayer && m_fallback
        && event.generation() == m_generation)
        m_preferFallback = true;
    // The tracks are read anew whenever playback begins or resumes; the report below does not wait
    // for the refresh to finish.
    if (event.kind() == PlaybackEvent::Case::playing)
        refreshLater(QPointer<HybridPlaybackEngine>(this));
    report(event);
}

QCoro::Task<> HybridPlaybackEngine::refreshLater(QPointer<HybridPlaybackEngine> self)
{
    if (self)
        co_await self->refreshTracks();
}

PlaybackEngine *HybridPlaybackEngine::engineInUse() const
{
    return m_backend == Backend::fallback ? m_fallback.get() : m_primary.get();
}

QCoro::Task<> HybridPlaybackEngine::refreshTracks()
{
    // Held weakly, because this object and its engines may be destroyed while the refresh is
    // awaited; both are checked again before the lists are copied.
    QPointer<PlaybackEngine> engine = engineInUse();
    if (!engine)
        co_return;
    QPointer<HybridPlaybackEngine> self(this);
    co_await engine->refreshTracks();
    if (!self || !engine)
        co_return;
    setAudioTracks(engine->audioTracks());
    setSubtitleTracks(engine->subtitleTracks());
}

void HybridPlaybackEngine::selectAudio(int id)
{
    PlaybackEngine *engine = engineInUse();
    if (!engine)
        return;
    engine->selectAudio(id);
    // The list is read back from the engine, so the menu follows what the engine reports and not
    // merely the requested id.
    setAudioTracks(engine->audioTracks());
}

void HybridPlaybackEngine::selectSubtitle(std::optional<int> id)
{
    PlaybackEngine *engine = engineInUse();
    if (!engine)
        return;
    engine->selectSubtitle(id);
    setSubtitleTracks(engine->subtitleTracks());
}

void HybridPlaybackEngine::play(const Url &url, std::optional<double> startPosition, quint64 generation)
{
    // The mark belongs to one address. After a failure of A, playing A again uses the fallback;
    // playing B clears the mark, and a later return to A starts with the usual choice.
    if (!m_lastURL || !(*m_lastURL == url))
        m_preferFallback = false;
    m_lastURL = url;
    // Stored before the engine starts, because onEngineEvent compares a failure's generation with
    // this one.
    m_generation = generation;
    const Backend target = chooseBackend(url, m_preferFallback, hasFallback());
    // The old engine must be stopped before setBackend, after which engineInUse already gives the
    // new one.
    if (target != m_backend) {
        if (PlaybackEngine *engine = engineInUse())
            engine->stop();
        setBackend(target);
    }
    if (PlaybackEngine *engine = engineInUse())
        engine->play(url, startPosition, generation);
}

// Stops both engines, whichever is in use. The last address and its mark stay, so playing the same
// address again still goes to the fallback.
void HybridPlaybackEngine::stop()
{
    m_primary->stop();
    if (m_fallback)
        m_fallback->stop();
    setAudioTracks({});
    setSubtitleTracks({});
}

std::optional<PlaybackPosition> HybridPlaybackEngine::currentPosition() const
{
    const PlaybackEngine *engine = engineInUse();
    return engine ? engine->currentPosition() : std::nullopt;
}

void HybridPlaybackEngine::skip(int seconds)
{
    if (m_backend == Backend::fallback) {
        // libvlc jumps only within media it can seek in.
        if (auto *vlc = qobject_cast<VLCEngine *>(m_fallback.get()))
            vlc->jump(seconds);
        return;
    }
    if (!m_player || m_player->source().isEmpty())
        return;
    // QMediaPlayer counts in milliseconds, skipTarget in seconds.
    const double current = double(m_player->position()) / 1000;
    // The platform player knows one seekable range: the whole media, once it can seek at all.
    if (!m_player->isSeekable())
        return;
    const auto target = skipTarget(current, seconds, 0, double(m_player->duration()) / 1000);
    if (target)
        m_player->setPosition(qint64(std::llround(*target * 1000)));
}

// Keeps a jump within the range and at least one second before its end, so that skipping forward
// does not end the media. In a range of 0 to 100, 95 plus 30 gives 99 and 5 minus 10 gives 0. A
// range of one second or less gives no target; the negated comparison also turns away NaN.
std::optional<double> HybridPlaybackEngine::skipTarget(double current, int seconds, double rangeStart, double rangeEnd)
{
    if (!(rangeEnd - rangeStart > 1))
        return std::nullopt;
    double target = current + seconds;
    if (target <= rangeStart)
        target = rangeStart;
    return std::min(target, rangeEnd - 1);
}

void HybridPlaybackEngine::setAspect(PlayerAspect aspect)
{
    if (aspect == m_aspect)
        return;
    m_aspect = aspect;
    Q_EMIT aspectChanged();
}

// Both engines get the value even when it is unchanged; only the signal depends on a change. The
// idle engine thus has the right setting before play switches to it.
void HybridPlaybackEngine::setMuted(bool muted)
{
    const bool changed = muted != m_muted;
    m_muted = muted;
    m_primary->setMuted(muted);
    if (m_fallback)
        m_fallback->setMuted(muted);
    if (changed)
        Q_EMIT mutedChanged();
}

void HybridPlaybackEngine::setMaxBitRate(double bitsPerSecond)
{
    const bool changed = !sameDouble(bitsPerSecond, m_maxBitRate);
    m_maxBitRate = bitsPerSecond;
    m_primary->setMaxBitRate(bitsPerSecond);
    if (m_fallback)
        m_fallback->setMaxBitRate(bitsPerSecond);
    if (changed)
        Q_EMIT maxBitRateChanged();
}

void HybridPlaybackEngine::setBufferDuration(double seconds)
{
    const bool changed = !sameDouble(seconds, m_bufferDuration);
    m_bufferDuration = seconds;
    m_primary->setBufferDuration(seconds);
    if (m_fallback)
        m_fallback->setBufferDuration(seconds);
    if (changed)
        Q_EMIT bufferDurationChanged();
}

void HybridPlaybackEngine::setBackend(Backend backend)
{
    if (backend == m_backend)
        return;
    // Set before routeVideo, which reads it to decide who gets the sink; listeners of the signal
    // then find the video already moved.
    m_backend = backend;
    routeVideo();
    Q_EMIT backendChanged();
}

void HybridPlaybackEngine::setVideoSink(QVideoSink *sink)
{
    if (sink == m_videoSink)
        return;
    // Without this, the destruction of a former sink would clear the one set after it.
    disconnect(m_sinkDestroyed);
    m_videoSink = sink;
    // A surface detaches before its sink goes; this is for a sink destroyed without that.
    if (sink)
        m_sinkDestroyed = connect(sink, &QObject::destroyed, this, [this] {
            // Rerouting with no sink takes the destroyed one away from the engine in use.
            m_videoSink = nullptr;
            routeVideo();
            Q_EMIT videoSinkChanged();
        });
    routeVideo();
    Q_EMIT videoSinkChanged();
}

void HybridPlaybackEngine::routeVideo()
{
    QVideoSink *sink = m_videoSink.data();
    // Null when there is no fallback or it is another kind of engine; the fallback then gets no
    // sink.
    auto *vlc = qobject_cast<VLCEngine *>(m_fallback.get());
    // Taken from the engine that stops drawing first, so that at no moment do two engines feed it.
    if (m_backend == Backend::fallback) {
        if (m_player)
            m_player->setVideoSink(nullptr);
        if (vlc)
            vlc->attach(sink);
    } else {
        if (vlc)
            vlc->attach(nullptr);
        if (m_player)
            m_player->setVideoSink(sink);
    }
}

void HybridPlaybackEngine::setAudioTracks(QList<MediaTrack> tracks)
{
    // A refresh that finds the same tracks sends no signal, so repeated playing events do not
    // disturb the menus.
    if (tracks == m_audioTracks)
        return;
    m_audioTracks = std::move(tracks);
    Q_EMIT audioTracksChanged();
}

void HybridPlaybackEngine::setSubtitleTracks(QList<MediaTrack> tracks)
{
    if (tracks == m_subtitleTracks)
        return;
    m_subtitleTracks = std::move(tracks);
    Q_EMIT subtitleTracksChanged();
}
