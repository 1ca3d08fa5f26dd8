/*
 * Hashes an episode and converts it to and from JSON. The key texts are spelled out separately in
 * the reader and the writer, so a renamed key has to be changed in both for written episodes to
 * stay readable.
 */
#include "Core/Records/Episode.h"

#include "Core/Runtime/RecordHasher.h"

size_t qHash(const Episode &episode, size_t seed) noexcept
{
    // Takes in the same fields the defaulted comparison looks at. A field that comparison ignored
    // must not be added, or equal episodes could land in different hash buckets.
    return RecordHasher(seed)
        .add(episode.id)
        .add(episode.seasonNumber)
        .add(episode.episodeNumber)
        .add(episode.title)
        .add(episode.plot)
        .add(episode.durationSeconds)
        .add(episode.imageURL)
        .add(episode.containerExtension)
        .add(episode.streamURL)
        .result();
}

namespace {

QString invalidUrlDescription()
{
    return QStringLiteral("Invalid URL string.");
}

// Turns an address into its text for the optional string setter and keeps an absent address
// absent, so that it is not confused with an empty text.
std::optional<QString> urlText(const std::optional<Url> &url)
{
    return url ? std::optional(url->text()) : std::nullopt;
}

} // namespace

Episode Episode::readJson(const Json::ObjectReader &json)
{
    // Designated initialisers must keep the declaration order of the struct. They are also
    // evaluated in that order, so with several bad keys the first one listed here decides which
    // error is reported.
    return Episode {
        .id = json.requiredInteger(QStringLiteral("id")),
        .seasonNumber = json.requiredInteger(QStringLiteral("seasonNumber")),
        .episodeNumber = json.requiredInteger(QStringLiteral("episodeNumber")),
        .title = json.requiredString(QStringLiteral("title")),
        .plot = json.optionalString(QStringLiteral("plot")),
        .durationSeconds = json.optionalInteger(QStringLiteral("durationSeconds")),
        .imageURL = json.optionalParsed(QStringLiteral("imageURL"), &Url::parse, invalidUrlDescription()),
        .containerExtension = json.requiredString(QStringLiteral("containerExtension")),
        .streamURL = json.optionalParsed(QStringLiteral("streamURL"), &Url::parse, invalidUrlDescription()),
    };
}

void Episode::writeJson(Json::ObjectWriter &json) const
{
    json.setInteger(QStringLiteral("id"), id)
        .setInteger(QStringLiteral("seasonNumber"), seasonNumber)
        .setInteger(QStringLiteral("episodeNumber"), episodeNumber)
        .setString(QStringLiteral("title"), title)
        .setOptionalString(QStringLiteral("plot"), plot)
        .setOptionalInteger(QStringLiteral("durationSeconds"), durationSeconds)
        .setOptionalString(QStringLiteral("imageURL"), urlText(imageURL))
        .setString(QStringLiteral("containerExtension"), containerExtension)
        .setOptionalString(QStringLiteral("streamURL"), urlText(streamURL));
}
