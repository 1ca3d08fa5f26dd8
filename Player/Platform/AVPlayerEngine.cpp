#include "Player/Platform/AVPlayerEngine.h"

#include "Core/Runtime/Clock.h"
#include "Core/Runtime/SettlingScope.h"
#include "Player/Contract/TrackName.h"
#include "Player/Platform/GStreamerLog.h"
#include "Player/Platform/PictureMemory.h"
#include "Player/Platform/SoundLibraryLog.h"

#include <QAudioOutput>
#include <QLocale>
#include <QMediaMetaData>
#include <QPointer>

#include <cmath>

namespace {

// Before the first player opens a sound output or makes a picture.
QObject *quietSoundLibraries(QObject *parent)
{
    SoundLibraryLog::install();
    PictureMemory::returnLargeBlocks();
    return parent;
}

} // namespace

AVPlayerEngine::AVPlayerEngine(std::chrono::milliseconds progressInterval, QObject *parent)
    : PlaybackEngine(quietSoundLibraries(parent))
    , m_player(new QMediaPlayer(this))
    , m_audioOutput(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_audioOutput);
    // The player has started its media framework by now.
    GStreamerLog::install();
    // The player tells some of its state changes from inside setSource() and play(); they are
    // handled after the call, so that play() itself reports nothing, and only while the item
    // they were told about is still the current one.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this] { later([this] { updateTimeControl(); }); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
        [this](QMediaPlayer::MediaStatus status) { later([this, status] { onMediaStatus(status); }); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error error, const QString &) { later([this, error] { onError(error); }); });
    connect(m_player, &QMediaPlayer::tracksChanged, this, [this] {
        if (m_hasItem)
            m_tracksKnown = true;
        endTracksWait();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &AVPlayerEngine::onPositionChanged);
    connect(m_audioOutput, &QAudioOutput::mutedChanged, this, &PlaybackEngine::mutedChanged);
    m_progressTimer.setInterval(progressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &AVPlayerEngine::onProgressTick);
    m_progressTimer.start();
    m_running.setSingleShot(true);
    m_running.setInterval(kRunningWindow);
    connect(&m_running, &QTimer::timeout, this, [this] { updateTimeControl(); });
}

AVPlayerEngine::~AVPlayerEngine()
{
    // Nothing the player still says while it goes may reach the stream.
    m_player->disconnect(this);
    m_audioOutput->disconnect(this);
    m_hasItem = false;
    // A refresh still waiting for the tracks ends now, while everything it touches is still here,
    // and finds no item.
    SettlingScope settling;
    endTracksWait();
}

void AVPlayerEngine::endTracksWait()
{
    m_tracksWait.cancel();
    m_tracksWait = CancellationSource();
}

void AVPlayerEngine::setBufferDuration(double seconds)
{
    if (m_bufferDuration == seconds)
        return;
    m_bufferDuration = seconds;
    Q_EMIT bufferDurationChanged();
}

bool AVPlayerEngine::isMuted() const
{
    return m_audioOutput->isMuted();
}

void AVPlayerEngine::setMuted(bool muted)
{
    m_audioOutput->setMuted(muted);
}

void AVPlayerEngine::setMaxBitRate(double bitsPerSecond)
{
    if (m_maxBitRate == bitsPerSecond)
        return;
    m_maxBitRate = bitsPerSecond;
    Q_EMIT maxBitRateChanged();
}

QString AVPlayerEngine::failureText(int code)
{
    return QStringLiteral("Wiedergabefehler (Code %1)").arg(code);
}

void AVPlayerEngine::later(std::function<void()> handler)
{
    if (!m_hasItem)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, item = m_itemSerial, handler = std::move(handler)] {
            if (m_hasItem && item == m_itemSerial)
                handler();
        },
        Qt::QueuedConnection);
}

void AVPlayerEngine::play(const Url &url, std::optional<double> startPosition, quint64 generation)
{
    m_generation = generation;
    m_pendingStartPosition = startPosition && *startPosition > kMinimumStartPosition ? startPosition : std::nullopt;
    m_itemFailed = false;
    m_startSeek.reset();
    m_lastPositionMs.reset();
    m_running.stop();
    m_runningPositionMs.reset();
    // Replacing the source stops the player; that stop belongs to the old item and saves nothing.
    m_hasItem = false;
    m_player->setSource(url.toQUrl());
    ++m_itemSerial;
    m_tracksKnown = false;
    m_handledStatus = QMediaPlayer::LoadingMedia;
    m_hasItem = true;
    // The time control starts over with the new item, so that its first wait is reported even
    // when the previous item was waiting too.
    m_timeControl = TimeControl::paused;
    m_player->play();
}

void AVPlayerEngine::stop()
{
    setAudioTracks({});
    setSubtitleTracks({});
    m_hasItem = false;
    ++m_itemSerial;
    m_tracksKnown = false;
    endTracksWait();
    m_pendingStartPosition.reset();
    m_startSeek.reset();
    m_lastPositionMs.reset();
    m_running.stop();
    m_runningPositionMs.reset();
    m_player->pause();
    m_player->setSource(QUrl());
    m_timeControl = TimeControl::paused;
}

std::optional<PlaybackPosition> AVPlayerEngine::currentPosition() const
{
    if (!m_hasItem || m_pendingStartPosition || m_startSeek)
        return std::nullopt;
    const auto duration = knownDuration();
    if (!duration)
        return std::nullopt;
    const double position = double(m_player->position()) / 1000;
    if (!std::isfinite(position) || position <= 0)
        return std::nullopt;
    return PlaybackPosition { position, *duration };
}

AVPlayerEngine::TimeControl AVPlayerEngine::currentTimeControl() const
{
    switch (m_player->playbackState()) {
    case QMediaPlayer::PausedState:
        return TimeControl::paused;
    case QMediaPlayer::StoppedState:
        // The player stops by itself at the end and on a failure; the status that says which
        // follows, and the end is reported before the pause it causes. So this goes by the
        // status handled so far, not the one the player has already moved on to.
        switch (m_handledStatus) {
        case QMediaPlayer::EndOfMedia:
        case QMediaPlayer::InvalidMedia:
        case QMediaPlayer::NoMedia:
            return TimeControl::paused;
        default:
            return m_timeControl;
        }
    case QMediaPlayer::PlayingState:
        break;
    }
    if (m_running.isActive())
        return TimeControl::playing;
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::BufferedMedia:
        return TimeControl::playing;
    case QMediaPlayer::LoadedMedia:
        // The player passes through "loaded" again after it started; that says nothing about
        // whether it plays.
        return m_timeControl == TimeControl::paused ? TimeControl::waiting : m_timeControl;
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::StalledMedia:
        return TimeControl::waiting;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia:
        break;
    }
    return TimeControl::paused;
}

void AVPlayerEngine::updateTimeControl()
{
    const TimeControl now = currentTimeControl();
    if (now == m_timeControl)
        return;
    m_timeControl = now;
    if (!m_hasItem)
        return;
    switch (now) {
    case TimeControl::waiting:
        report(PlaybackEvent::buffering(m_generation));
        break;
    case TimeControl::playing:
        report(PlaybackEvent::playing(m_generation));
        break;
    case TimeControl::paused:
        checkpoint();
        break;
    }
}

void AVPlayerEngine::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    m_handledStatus = status;
    if (m_hasItem) {
        switch (status) {
        case QMediaPlayer::StalledMedia:
            report(PlaybackEvent::buffering(m_generation));
            break;
        case QMediaPlayer::EndOfMedia:
            report(PlaybackEvent::finished(m_generation));
            break;
        default:
            break;
        }
    }
    updateTimeControl();
}

void AVPlayerEngine::onError(QMediaPlayer::Error error)
{
    // One failure per item: the player follows its first error with the ones it causes.
    if (!m_hasItem || m_itemFailed || error == QMediaPlayer::NoError)
        return;
    m_itemFailed = true;
    report(PlaybackEvent::failed(failureText(int(error)), m_generation));
}

void AVPlayerEngine::applyPendingStartPosition()
{
    // The player loses a seek made before the media runs and its length is known, though it
    // says it can seek already; the start position waits for both.
    if (!m_pendingStartPosition || !m_hasItem || !m_player->isSeekable()
        || m_player->mediaStatus() != QMediaPlayer::BufferedMedia || m_player->duration() <= 0)
        return;
    const double seconds = *m_pendingStartPosition;
    m_pendingStartPosition.reset();
    m_startSeek = StartSeek { qint64(std::llround(seconds * 1000)), 1 };
    seekTo(seconds);
}

void AVPlayerEngine::seekTo(double seconds)
{
    m_player->setPosition(qint64(std::llround(seconds * 1000)));
}

void AVPlayerEngine::noteRunning(qint64 positionMs)
{
    const qint64 advance = m_runningPositionMs ? positionMs - *m_runningPositionMs : 0;
    const qint64 elapsed = m_runningPositionMs ? m_sinceRunningPosition.elapsed() : 0;
    m_runningPositionMs = positionMs;
    m_sinceRunningPosition.start();
    // A seek moves the position too, by far more than the time that passed.
    if (advance <= 0 || advance > elapsed + kJumpToleranceMs || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    m_running.start();
    updateTimeControl();
}

void AVPlayerEngine::onPositionChanged(qint64 positionMs)
{
    if (!m_hasItem)
        return;
    noteRunning(positionMs);
    if (m_pendingStartPosition && positionMs > 0) {
        applyPendingStartPosition();
        if (!m_pendingStartPosition)
            return;
    }
    if (m_startSeek) {
        // The player can drop the start seek and go on from the beginning (it does so when busy);
        // it is made again a few times, and only its landing counts as the jump.
        m_lastPositionMs = positionMs;
        m_sinceLastPosition.start();
        if (std::abs(positionMs - m_startSeek->targetMs) <= kJumpToleranceMs) {
            m_startSeek.reset();
            checkpoint(double(positionMs) / 1000);
        } else if (m_startSeek->attempts < kStartSeekAttempts) {
            ++m_startSeek->attempts;
            seekTo(double(m_startSeek->targetMs) / 1000);
        } else {
            m_startSeek.reset();
        }
        return;
    }
    bool jumped = false;
    if (m_lastPositionMs) {
        const qint64 advance
            = m_player->playbackState() == QMediaPlayer::PlayingState ? m_sinceLastPosition.elapsed() : 0;
        jumped = std::abs(positionMs - (*m_lastPositionMs + advance)) > kJumpToleranceMs;
    } else {
        // The first position of an item: anything far from the start is the start-position seek.
        jumped = positionMs > kJumpToleranceMs;
    }
    m_lastPositionMs = positionMs;
    m_sinceLastPosition.start();
    if (jumped)
        checkpoint(double(positionMs) / 1000);
}

void AVPlayerEngine::onProgressTick()
{
    if (!m_hasItem || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    const auto duration = knownDuration();
    if (!duration)
        return;
    const double position = double(m_player->position()) / 1000;
    if (!std::isfinite(position))
        return;
    report(PlaybackEvent::progress(position, *duration, m_generation));
}

void AVPlayerEngine::checkpoint(std::optional<double> at)
{
    if (!m_hasItem)
        return;
    const auto duration = knownDuration();
    if (!duration)
        return;
    const double position = at ? *at : double(m_player->position()) / 1000;
    if (!std::isfinite(position) || position <= 0)
        return;
    report(PlaybackEvent::checkpoint(position, *duration, m_generation));
}

std::optional<double> AVPlayerEngine::knownDuration() const
{
    const qint64 ms = m_player->duration();
    if (ms <= 0)
        return std::nullopt;
    return double(ms) / 1000;
}

namespace {

QString trackName(const QMediaMetaData &data, int index)
{
    QLocale::Language language = QLocale::AnyLanguage;
    const QVariant value = data.value(QMediaMetaData::Language);
    if (value.isValid())
        language = value.value<QLocale::Language>();
    return TrackName::of(language, data.stringValue(QMediaMetaData::Title), index);
}

QList<MediaTrack> trackList(const QList<QMediaMetaData> &tracks, int active)
{
    QList<MediaTrack> list;
    list.reserve(tracks.size());
    for (int i = 0; i < tracks.size(); ++i)
        list.append(MediaTrack(i, trackName(tracks.at(i), i), i == active));
    return list;
}

} // namespace

QList<MediaTrack> AVPlayerEngine::audioTrackList() const
{
    return trackList(m_player->audioTracks(), m_player->activeAudioTrack());
}

QList<MediaTrack> AVPlayerEngine::subtitleTrackList() const
{
    return trackList(m_player->subtitleTracks(), m_player->activeSubtitleTrack());
}

QCoro::Task<> AVPlayerEngine::refreshTracks()
{
    QPointer<AVPlayerEngine> self(this);
    // The player knows the tracks a little after the media started to play; until it has said
    // so, the lists would be empty.
    if (m_hasItem && !m_tracksKnown && m_player->mediaStatus() != QMediaPlayer::InvalidMedia) {
        co_await Clock::system()->sleepsThrough(
            std::chrono::duration<double>(kTracksWait).count(), m_tracksWait.token());
        if (!self)
            co_return;
    }
    if (!m_hasItem) {
        setAudioTracks({});
        setSubtitleTracks({});
        co_return;
    }
    setAudioTracks(audioTrackList());
    setSubtitleTracks(subtitleTrackList());
}

void AVPlayerEngine::selectAudio(int id)
{
    if (!m_hasItem || id < 0 || id >= m_player->audioTracks().size())
        return;
    m_player->setActiveAudioTrack(id);
    setAudioTracks(audioTrackList());
}

void AVPlayerEngine::selectSubtitle(std::optional<int> id)
{
    const qsizetype count = m_player->subtitleTracks().size();
    if (!m_hasItem || count == 0)
        return;
    m_player->setActiveSubtitleTrack(id && *id >= 0 && *id < count ? *id : -1);
    setSubtitleTracks(subtitleTrackList());
}

void AVPlayerEngine::setAudioTracks(QList<MediaTrack> tracks)
{
    if (tracks == m_audioTracks)
        return;
    m_audioTracks = std::move(tracks);
    Q_EMIT audioTracksChanged();
}

void AVPlayerEngine::setSubtitleTracks(QList<MediaTrack> tracks)
{
    if (tracks == m_subtitleTracks)
        return;
    m_subtitleTracks = std::move(tracks);
    Q_EMIT subtitleTracksChanged();
}
