/*
 * Builds one flat playback record from either a catalogue item or an episode together with its
 * series, so that both carry the same fields and differ in which optionals are filled. The raw
 * text of the kind is the shared basis: key() puts it before the stream id, fromRawValue()
 * searches by it, and the kind's hash is taken from it. The record's own hash runs over the twelve
 * fields that both factories set.
 */
#include "Core/PlaybackTarget.h"

#include "Core/Episode.h"
#include "Core/RecordHasher.h"
#include "Core/VODItem.h"

QString PlaybackTarget::Kind::rawValue() const
{
    switch (m_value) {
    case movie:
        return QStringLiteral("movie");
    case episode:
        return QStringLiteral("episode");
    }
    // Both kinds return above, and arriving here is undefined behaviour, so a new kind needs its
    // own case.
    Q_UNREACHABLE();
    return QString();
}

std::optional<PlaybackTarget::Kind> PlaybackTarget::Kind::fromRawValue(QStringView rawValue)
{
    // The comparison is exact, so "Movie" finds nothing. A kind missing from allCases() could be
    // written but not read back.
    for (const Kind kind : allCases()) {
        if (kind.rawValue() == rawValue)
            return kind;
    }
    return std::nullopt;
}

QList<PlaybackTarget::Kind> PlaybackTarget::Kind::allCases()
{
    return { movie, episode };
}

QString PlaybackTarget::key() const
{
    // Stream 42 gives "movie-42" or "episode-42"; the prefix keeps a movie and an episode with the
    // same number apart.
    return kind.rawValue() + u'-' + QString::number(streamID);
}

std::optional<PlaybackTarget> PlaybackTarget::forMovie(const VODItem &item)
{
    // A series yields no target; its episodes go through forEpisode() one by one.
    if (item.kind == VODKind::series)
        return std::nullopt;
    return PlaybackTarget {
        .kind = Kind::movie,
        .streamID = item.sourceID,
        .containerExtension = item.containerExtension.value_or(defaultContainerExtension.toString()),
        .title = item.name,
        .subtitle = std::nullopt,
        .posterURL = item.posterURL,
        .seriesID = std::nullopt,
        .groupName = item.groupName,
        .seriesName = std::nullopt,
        .directURL = item.streamURL,
        .seasonNumber = std::nullopt,
        .episodeNumber = std::nullopt,
    };
}

PlaybackTarget PlaybackTarget::forEpisode(const Episode &episode, const VODItem &series)
{
    // Series "Name", season 1, episode 3 gives "Name · S1 E3"; the numbers are not padded.
    const QString subtitle = series.name + QStringLiteral(" \u00B7 S") + QString::number(episode.seasonNumber)
        + QStringLiteral(" E") + QString::number(episode.episodeNumber);
    // The stream id is the episode's, while seriesID and groupName come from the series. An
    // episode without an image of its own takes the series poster.
    return PlaybackTarget {
        .kind = Kind::episode,
        .streamID = episode.id,
        .containerExtension = episode.containerExtension,
        .title = episode.title,
        .subtitle = subtitle,
        .posterURL = episode.imageURL ? episode.imageURL : series.posterURL,
        .seriesID = series.sourceID,
        .groupName = series.groupName,
        .seriesName = series.name,
        .directURL = episode.streamURL,
        .seasonNumber = episode.seasonNumber,
        .episodeNumber = episode.episodeNumber,
    };
}

size_t qHash(PlaybackTarget::Kind kind, size_t seed) noexcept
{
    return qHash(kind.rawValue(), seed);
}

size_t qHash(const PlaybackTarget &target, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(target.kind)
        .add(target.streamID)
        .add(target.containerExtension)
        .add(target.title)
        .add(target.subtitle)
        .add(target.posterURL)
        .add(target.seriesID)
        .add(target.groupName)
        .add(target.seriesName)
        .add(target.directURL)
        .add(target.seasonNumber)
        .add(target.episodeNumber)
        .result();
}
