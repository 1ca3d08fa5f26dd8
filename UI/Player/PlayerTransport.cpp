/*
 * Gives player controls one view of playback, whichever backend of a HybridPlaybackEngine is
 * active. State and time queries ask libvlc() first and platformPlayer() next; the two require
 * different backends, so at most one is non-null, and with neither the answer is false or 0. No
 * position or pause state is kept here: connectEngine turns the engines' signals into
 * stateChanged, timeChanged and tracksChanged, after which views read again. Track calls go
 * through trackEngine instead.
 */
#include "UI/Player/PlayerTransport.h"

#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "UI/Player/TrackMenuEntries.h"

#include <QMediaPlayer>

#include <cmath>

PlayerTransport::PlayerTransport(QObject *parent)
    : QObject(parent)
{ }

QString PlayerTransport::timeText(double seconds)
{
    // std::lround rounds halves away from zero.
    const long total = std::isfinite(seconds) ? std::lround(seconds) : 0;
    // For 3725 seconds this is 125, giving 2 minutes and 5 seconds after the hour: "1:02:05".
    // Rounding comes first, so 59.5 becomes 60 and shows as "1:00", not "0:60".
    const long minutesAndSeconds = total % 3600;
    if (total < 3600)
        return QString::asprintf("%ld:%02ld", minutesAndSeconds / 60, total % 60);
    return QString::asprintf("%ld:%02ld:%02ld", total / 3600, minutesAndSeconds / 60, total % 60);
}

void PlayerTransport::setEngine(PlaybackEngine *engine)
{
    if (engine == m_engine)
        return;
    m_engine = engine;
    // Connected before the signals go out, so a change that a listener causes in the new engine is
    // already heard.
    connectEngine();
    Q_EMIT engineChanged();
    Q_EMIT stateChanged();
    Q_EMIT timeChanged();
    Q_EMIT tracksChanged();
}

void PlayerTransport::setPlayingEngineTracks(bool playing)
{
    if (playing == m_playingEngineTracks)
        return;
    m_playingEngineTracks = playing;
    Q_EMIT engineChanged();
    Q_EMIT tracksChanged();
}

void PlayerTransport::connectEngine()
{
    // Without this the previous engine would go on triggering updates for the new one.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_engine)
        return;
    const auto state = [this] { Q_EMIT stateChanged(); };
    const auto time = [this] { Q_EMIT timeChanged(); };
    const auto tracks = [this] { Q_EMIT tracksChanged(); };
    m_connections << connect(m_engine, &PlaybackEngine::audioTracksChanged, this, tracks);
    m_connections << connect(m_engine, &PlaybackEngine::subtitleTracksChanged, this, tracks);
    // Any other kind of engine reports track changes only; its state and time queries stay at
    // false and 0.
    HybridPlaybackEngine *engine = hybrid();
    if (!engine)
        return;
    // Both backends are connected below whichever is active, so a switch needs no reconnecting,
    // only a fresh read of everything.
    m_connections << connect(engine, &HybridPlaybackEngine::backendChanged, this, [this] {
        Q_EMIT stateChanged();
        Q_EMIT timeChanged();
        Q_EMIT tracksChanged();
    });
    // The cast gives null for a fallback of another type, which is then left unconnected.
    if (auto *vlc = qobject_cast<VLCEngine *>(engine->fallback())) {
        m_connections << connect(vlc, &VLCEngine::isPausedChanged, this, state);
        m_connections << connect(vlc, &VLCEngine::isSeekableChanged, this, state);
        m_connections << connect(vlc, &VLCEngine::positionSecondsChanged, this, time);
        m_connections << connect(vlc, &VLCEngine::durationSecondsChanged, this, time);
        m_connections << connect(vlc, &VLCEngine::audioListChanged, this, tracks);
        m_connections << connect(vlc, &VLCEngine::subtitleListChanged, this, tracks);
        m_connections << connect(vlc, &VLCEngine::selectedAudioIndexChanged, this, tracks);
        m_connections << connect(vlc, &VLCEngine::selectedSubtitleIndexChanged, this, tracks);
    }
    if (QMediaPlayer *player = engine->player()) {
        m_connections << connect(player, &QMediaPlayer::playbackStateChanged, this, state);
        m_connections << connect(player, &QMediaPlayer::seekableChanged, this, state);
        m_connections << connect(player, &QMediaPlayer::positionChanged, this, time);
        m_connections << connect(player, &QMediaPlayer::durationChanged, this, time);
    }
}

HybridPlaybackEngine *PlayerTransport::hybrid() const
{
    return qobject_cast<HybridPlaybackEngine *>(m_engine.data());
}

VLCEngine *PlayerTransport::libvlc() const
{
    const HybridPlaybackEngine *engine = hybrid();
    // Null while the other backend plays, even though the fallback engine may exist; callers rely
    // on this to pick the backend.
    if (!engine || engine->backend() != HybridPlaybackEngine::Backend::fallback)
        return nullptr;
    return qobject_cast<VLCEngine *>(engine->fallback());
}

QMediaPlayer *PlayerTransport::platformPlayer() const
{
    const HybridPlaybackEngine *engine = hybrid();
    if (!engine || engine->backend() != HybridPlaybackEngine::Backend::avPlayer)
        return nullptr;
    return engine->player();
}

PlaybackEngine *PlayerTransport::trackEngine() const
{
    // The VLC engine answers for tracks only if asked for and active; otherwise the engine that
    // was set does, which may be null.
    if (m_playingEngineTracks) {
        if (VLCEngine *engine = libvlc())
            return engine;
    }
    return m_engine;
}

bool PlayerTransport::onFallback() const
{
    const HybridPlaybackEngine *engine = hybrid();
    // Checks the backend alone, so it can be true where libvlc() is null because the fallback is
    // no VLCEngine.
    return engine && engine->backend() == HybridPlaybackEngine::Backend::fallback;
}

bool PlayerTransport::isPaused() const
{
    if (const VLCEngine *engine = libvlc())
        return engine->isPaused();
    if (const QMediaPlayer *player = platformPlayer())
        return player->playbackState() == QMediaPlayer::PausedState;
    return false;
}

bool PlayerTransport::isSeekable() const
{
    if (const VLCEngine *engine = libvlc())
        return engine->isSeekable();
    if (const QMediaPlayer *player = platformPlayer())
        return player->isSeekable();
    return false;
}

double PlayerTransport::positionSeconds() const
{
    if (const VLCEngine *engine = libvlc())
        return engine->positionSeconds();
    // QMediaPlayer counts in milliseconds: 90500 becomes 90.5.
    if (const QMediaPlayer *player = platformPlayer())
        return double(player->position()) / 1000;
    return 0;
}

double PlayerTransport::durationSeconds() const
{
    if (const VLCEngine *engine = libvlc())
        return engine->durationSeconds();
    if (const QMediaPlayer *player = platformPlayer())
        return std::max(0.0, double(player->duration()) / 1000);
    return 0;
}

double PlayerTransport::fraction() const
{
    // The divisor is at least one second, so an unknown duration of 0 causes no division by zero.
    // Position 30 of 120 gives 0.25.
    return positionSeconds() / std::max(durationSeconds(), 1.0);
}

QList<MediaTrack> PlayerTransport::audioTracks() const
{
    const PlaybackEngine *engine = trackEngine();
    return engine ? engine->audioTracks() : QList<MediaTrack>();
}

QList<MediaTrack> PlayerTransport::subtitleTracks() const
{
    const PlaybackEngine *engine = trackEngine();
    return engine ? engine->subtitleTracks() : QList<MediaTrack>();
}

QVariantList PlayerTransport::audioMenu() const
{
    return TrackMenuEntries::toVariant(TrackMenuEntries::audioMenu(audioTracks()));
}

QVariantList PlayerTransport::subtitleMenu() const
{
    return TrackMenuEntries::toVariant(TrackMenuEntries::subtitleMenu(subtitleTracks()));
}

void PlayerTransport::togglePause()
{
    if (VLCEngine *engine = libvlc()) {
        engine->togglePause();
        return;
    }
    if (QMediaPlayer *player = platformPlayer()) {
        // A stopped player is left alone: the toggle works between playing and paused and does not
        // start playback.
        if (player->playbackState() == QMediaPlayer::PlayingState)
            player->pause();
        else if (player->playbackState() == QMediaPlayer::PausedState)
            player->play();
    }
}

void PlayerTransport::jump(int seconds)
{
    // Left to the hybrid engine whichever backend is active; other engines ignore jumps.
    if (HybridPlaybackEngine *engine = hybrid())
        engine->skip(seconds);
}

void PlayerTransport::seek(double fraction)
{
    if (VLCEngine *engine = libvlc()) {
        engine->seek(fraction);
        return;
    }
    QMediaPlayer *player = platformPlayer();
    // NaN has to be refused here because std::clamp would pass it on to the rounding, and without
    // a positive duration a fraction has no position to map to.
    if (!player || !player->isSeekable() || std::isnan(fraction) || player->duration() <= 0)
        return;
    // With a duration of 120000 ms, 0.25 seeks to 30000 ms, while 1.4 is clamped to 1 and seeks to
    // the end.
    player->setPosition(qint64(std::llround(std::clamp(fraction, 0.0, 1.0) * double(player->duration()))));
}

void PlayerTransport::selectAudio(int trackID)
{
    if (PlaybackEngine *engine = trackEngine())
        engine->selectAudio(trackID);
}

void PlayerTransport::selectSubtitle(int trackID)
{
    // A negative ID is handed on as no track; 0 is an ordinary ID.
    if (PlaybackEngine *engine = trackEngine())
        engine->selectSubtitle(trackID >= 0 ? std::optional<int>(trackID) : std::nullopt);
}
