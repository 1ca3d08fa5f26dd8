/*
 * Builds playback targets from catalogue records and moves them to and from JSON. Both factories
 * copy what they need out of the movie, or out of the episode and its series, so a target stands
 * by itself afterwards. The key is worked out from kind and stream id at each call and is not
 * written to the JSON. Reader, writer and hash list the same twelve fields by hand: a field added
 * to the struct but not to reader and writer is lost on a round trip.
 */
#include "Core/Records/PlaybackTarget.h"

#include "Core/Records/Episode.h"
#include "Core/Records/VODItem.h"
#include "Core/Runtime/RecordHasher.h"

namespace {

QString invalidUrlDescription()
{
    return QStringLiteral("Invalid URL string.");
}

// Keeps an absent address absent, so that the writer receives no value instead of an empty text.
std::optional<QString> urlText(const std::optional<Url> &url)
{
    return url ? std::optional(url->text()) : std::nullopt;
}

} // namespace

// The kind in front keeps equal numbers apart: stream 1234 gives "movie-1234" for a movie and
// "episode-1234" for an episode. Title and addresses play no part, so two unequal targets can
// share a key.
QString PlaybackTarget::key() const
{
    return kind.rawValue() + u'-' + QString::number(streamID);
}

std::optional<PlaybackTarget> PlaybackTarget::forMovie(const VODItem &item)
{
    // A series is played through its episodes, which go through forEpisode; every other kind is
    // taken as a movie.
    if (item.kind == VODKind::series)
        return std::nullopt;
    // The default extension steps in only when the item has none; an extension that is present but
    // empty is kept as it is.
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
    // The numbers are not padded: season 2, episode 12 ends in "S2 E12".
    const QString subtitle = series.name + QStringLiteral(" \u00B7 S") + QString::number(episode.seasonNumber)
        + QStringLiteral(" E") + QString::number(episode.episodeNumber);
    // The stream id is the episode's own, while the series' source id goes into seriesID. Group
    // and series name come from the series, and so does the poster when the episode has no
    // picture.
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

PlaybackTarget PlaybackTarget::readJson(const Json::ObjectReader &json)
{
    // The initialisers run in the order written, so with several bad fields the first one decides
    // the error.
    return PlaybackTarget {
        .kind = json.requiredParsed(QStringLiteral("kind"), &Kind::fromRawValue),
        .streamID = json.requiredInteger(QStringLiteral("streamID")),
        .containerExtension = json.requiredString(QStringLiteral("containerExtension")),
        .title = json.requiredString(QStringLiteral("title")),
        .subtitle = json.optionalString(QStringLiteral("subtitle")),
        .posterURL = json.optionalParsed(QStringLiteral("posterURL"), &Url::parse, invalidUrlDescription()),
        .seriesID = json.optionalInteger(QStringLiteral("seriesID")),
        .groupName = json.optionalString(QStringLiteral("groupName")),
        .seriesName = json.optionalString(QStringLiteral("seriesName")),
        .directURL = json.optionalParsed(QStringLiteral("directURL"), &Url::parse, invalidUrlDescription()),
        .seasonNumber = json.optionalInteger(QStringLiteral("seasonNumber")),
        .episodeNumber = json.optionalInteger(QStringLiteral("episodeNumber")),
    };
}

void PlaybackTarget::writeJson(Json::ObjectWriter &json) const
{
    json.setString(QStringLiteral("kind"), kind.rawValue())
        .setInteger(QStringLiteral("streamID"), streamID)
        .setString(QStringLiteral("containerExtension"), containerExtension)
        .setString(QStringLiteral("title"), title)
        .setOptionalString(QStringLiteral("subtitle"), subtitle)
        .setOptionalString(QStringLiteral("posterURL"), urlText(posterURL))
        .setOptionalInteger(QStringLiteral("seriesID"), seriesID)
        .setOptionalString(QStringLiteral("groupName"), groupName)
        .setOptionalString(QStringLiteral("seriesName"), seriesName)
        .setOptionalString(QStringLiteral("directURL"), urlText(directURL))
        .setOptionalInteger(QStringLiteral("seasonNumber"), seasonNumber)
        .setOptionalInteger(QStringLiteral("episodeNumber"), episodeNumber);
}

size_t qHash(const PlaybackTarget &target, size_t seed) noexcept
{
    // Covers all the fields that equality compares, not just the key. A hash container therefore
    // holds two targets with one key but different titles as separate entries; look up by key()
    // where identity is meant.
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
