/*
 * Records plays and stops, and passes on events the test supplies, stamped with the generation of
 * a play. Settings and track lists signal only when their value really changes. The media's track
 * lists are held apart from the engine's own, and refreshTracks() copies the first over the
 * second.
 */
#include "tests/support/FakePlaybackEngine.h"

namespace {

// The list with only the track of id selected; nothing for an id that is not in it.
std::optional<QList<MediaTrack>> selecting(const QList<MediaTrack> &tracks, std::optional<int> id)
{
    // Without an id this check is skipped, and the loop below returns the list with nothing
    // selected, which is how subtitles are turned off.
    if (id && std::none_of(tracks.begin(), tracks.end(), [&](const MediaTrack &track) { return track.id() == *id; }))
        return std::nullopt;
    QList<MediaTrack> selected;
    for (const MediaTrack &track : tracks)
        selected.append(MediaTrack(track.id(), track.name(), id && track.id() == *id));
    return selected;
}

} // namespace

std::optional<double> FakePlaybackEngine::Play::appliedStartPosition() const
{
    // The comparison is strict, so a start exactly at the minimum counts as none; the recorded
    // startPosition still shows what was asked.
    if (startPosition && *startPosition > kMinimumStartPosition)
        return startPosition;
    return std::nullopt;
}

FakePlaybackEngine::FakePlaybackEngine(std::shared_ptr<Clock> clock, QObject *parent)
    : PlaybackEngine(parent)
    , m_clock(std::move(clock))
{ }

void FakePlaybackEngine::note(QString what)
{
    m_calls.append(Call { m_clock ? m_clock->uptime() : 0, std::move(what) });
}

void FakePlaybackEngine::setBufferDuration(double seconds)
{
    if (m_bufferDuration == seconds)
        return;
    m_bufferDuration = seconds;
    Q_EMIT bufferDurationChanged();
}

void FakePlaybackEngine::setMuted(bool muted)
{
    if (m_muted == muted)
        return;
    m_muted = muted;
    Q_EMIT mutedChanged();
}

void FakePlaybackEngine::setMaxBitRate(double bitsPerSecond)
{
    if (!m_canCapBitRate || m_maxBitRate == bitsPerSecond)
        return;
    m_maxBitRate = bitsPerSecond;
    Q_EMIT maxBitRateChanged();
}

QCoro::Task<> FakePlaybackEngine::refreshTracks()
{
    ++m_refreshCount;
    // The media's list replaces the engine's whole, selection included, so a choice made through
    // selectAudio() lasts only until a refresh unless the media's list carries it too.
    if (m_audioTracks != m_mediaAudioTracks) {
        m_audioTracks = m_mediaAudioTracks;
        Q_EMIT audioTracksChanged();
    }
    if (m_subtitleTracks != m_mediaSubtitleTracks) {
        m_subtitleTracks = m_mediaSubtitleTracks;
        Q_EMIT subtitleTracksChanged();
    }
    co_return;
}

void FakePlaybackEngine::selectAudio(int id)
{
    const auto selected = selecting(m_audioTracks, id);
    // Selecting the track that is already selected gives an equal list and so emits no signal.
    if (!selected || *selected == m_audioTracks)
        return;
    m_audioTracks = *selected;
    Q_EMIT audioTracksChanged();
}

void FakePlaybackEngine::selectSubtitle(std::optional<int> id)
{
    const auto selected = selecting(m_subtitleTracks, id);
    if (!selected || *selected == m_subtitleTracks)
        return;
    m_subtitleTracks = *selected;
    Q_EMIT subtitleTracksChanged();
}

void FakePlaybackEngine::play(const Url &url, std::optional<double> startPosition, quint64 generation)
{
    Play play;
    play.url = url;
    play.startPosition = startPosition;
    play.generation = generation;
    m_plays.append(play);
    m_current = play;
    // A position set for the previous media must not be read as the new one's.
    m_position.reset();
    QString what = QStringLiteral("play ") + url.text();
    // QString::number() keeps six significant digits, so 90.5 is noted as "90.5" but 12345.67 as
    // "12345.7"; plays() holds the exact value.
    if (startPosition)
        what += QStringLiteral(" from ") + QString::number(*startPosition);
    note(what);
}

void FakePlaybackEngine::stop()
{
    ++m_stopCount;
    m_current.reset();
    m_position.reset();
    note(QStringLiteral("stop"));
}

void FakePlaybackEngine::emitEvent(const PlaybackEvent &event)
{
    // Uses the play history, not the current play, so an event sent after stop() still carries the
    // last play's generation.
    report(event.withGeneration(m_plays.isEmpty() ? 0 : m_plays.last().generation));
}

void FakePlaybackEngine::emitEventOfPlay(qsizetype index, const PlaybackEvent &event)
{
    // The index counts from 0 in plays() and must be in range, since at() does not tolerate
    // another.
    report(event.withGeneration(m_plays.at(index).generation));
}

void FakePlaybackEngine::setMediaTracks(QList<MediaTrack> audio, QList<MediaTrack> subtitles)
{
    m_mediaAudioTracks = std::move(audio);
    m_mediaSubtitleTracks = std::move(subtitles);
}
