/*
 * Converts a guide channel to and from JSON and hashes it, with the key constants shared by reader
 * and writer.
 */
#include "Core/Records/EPGChannel.h"

#include "Core/Runtime/RecordHasher.h"

namespace {

const QString kId = QStringLiteral("id");
const QString kDisplayName = QStringLiteral("displayName");
const QString kIconURL = QStringLiteral("iconURL");

} // namespace

EPGChannel EPGChannel::readJson(const Json::ObjectReader &json)
{
    // The values are matched to the fields by position, so they must follow the declaration order;
    // swapped id and display name would still compile.
    return EPGChannel {
        json.requiredString(kId),
        json.requiredString(kDisplayName),
        json.optionalParsed(kIconURL, &Url::parse, QStringLiteral("Invalid URL string.")),
    };
}

void EPGChannel::writeJson(Json::ObjectWriter &json) const
{
    json.setString(kId, id).setString(kDisplayName, displayName);
    if (iconURL)
        json.setString(kIconURL, iconURL->text());
}

size_t qHash(const EPGChannel &channel, size_t seed) noexcept
{
    return RecordHasher(seed).add(channel.id).add(channel.displayName).add(channel.iconURL).result();
}
